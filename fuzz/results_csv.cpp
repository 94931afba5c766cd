// Reads arbitrary bytes as the CSV of --results-file, of any version, and through the one loader
// of every form: every check must hold its ground.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "results/csv_form.h"
#include "results/load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const results::Expected<results::Run> run = results::parse_csv(bytes, "fuzz.csv");
    if (run && (run->passes.empty() || run->pass_ms == 0)) std::abort();
    const results::Expected<results::Run> any = results::load_run_text(bytes, "fuzz");
    if (any && any->passes.empty()) std::abort();
    return 0;
}
