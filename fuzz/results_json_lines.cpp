// Reads arbitrary bytes as the JSON lines of --json: every check must hold its ground, and an
// accepted run has passes of one length.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "results/json_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const results::Expected<results::Run> run = results::parse_json_lines(bytes, "fuzz.json");
    if (!run) return 0;
    if (run->passes.empty() || run->pass_ms == 0) std::abort();
    for (const results::Pass& p : run->passes)
        if (!p.histogram.empty() && p.histogram.size() != results::kHistogramBins) std::abort();
    return 0;
}
