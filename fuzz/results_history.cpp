// Reads arbitrary bytes as a result file of the history (a shared results folder holds files from
// other machines): a file that is accepted must read back the same once written again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "results/history_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const results::Expected<results::Run> run = results::parse_run(bytes, "fuzz.json");
    if (!run) {
        if (results::error_text(run.error()).empty()) std::abort();  // a refusal says why
        return 0;
    }
    const results::Expected<results::Run> again =
        results::parse_run(results::run_json(*run), "again.json");
    if (!again) std::abort();
    // The reader takes UTF-8 text only, so what it took is written back unchanged.
    if (!(*again == *run)) std::abort();
    return 0;
}
