// Reads arbitrary bytes as a run sent to the results server: every refusal has a status and a
// reason, and a run that is accepted is one the database can keep.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "submission.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    results_server::SubmittedRun run;
    const results_server::SubmissionVerdict v =
        results_server::read_submission("20261201T000000-fuzz-0000000000000000", body, run);
    if (!v.accepted()) {
        if (v.status < 400 || v.status > 499 || v.reason.find('\n') != std::string::npos)
            std::abort();
        return 0;
    }
    if (run.record.passes.empty() || run.record.passes.size() > results_server::kMaxPasses ||
        run.valid_passes > run.record.passes.size() || run.body_sha256.size() != 64 ||
        run.record.label.find('\0') != std::string::npos)
        std::abort();
    return 0;
}
