// The submission reader on its own: which bodies are runs the database can keep, and the status
// and reason of each that is not.
#include <gtest/gtest.h>

#include "server_fixture.h"
#include "submission.h"

namespace server_test {
namespace {

using results_server::read_submission;
using results_server::SubmittedRun;

std::string body_with_label(const std::string& label) {
    return result_json_with_raw_label(
        sample_run("a1b2c3d4", "2026-12-01T00:00:00Z", label, {100, 101, 99}), label);
}

TEST(SubmissionReader, TakesRunsAndRefusesWhatTheDatabaseCouldNotKeep) {
    struct Case {
        const char* what;
        std::string key;
        std::string body;
        int status;  // 0: accepted
    };
    // A 41-character id that is accepted. The other cases change only the id or the body.
    const std::string key = "20261201T000000-a1b2c3d4-0123456789abcdef";
    // Only the plain label and the four-byte characters are accepted. Every malformed label, the
    // slash or 97-character id and a body of another format must give 400.
    const std::vector<Case> cases = {
        {"a plain run", key, body_with_label("plain"), 0},
        {"four-byte characters", key, body_with_label("ok \xF0\x9F\x8E\xAE"), 0},
        {"an overlong slash", key, body_with_label("a\xC0\xAF"), 400},
        {"an overlong three-byte form", key, body_with_label("a\xE0\x80\xAF"), 400},
        {"a surrogate", key, body_with_label("a\xED\xA0\x80"), 400},
        {"past U+10FFFF", key, body_with_label("a\xF4\x90\x80\x80"), 400},
        {"a lone continuation byte", key, body_with_label("a\x80"), 400},
        {"a NUL in the label", key, body_with_label(std::string("a\0b", 3)), 400},
        {"a label past the limit", key, body_with_label(std::string(5000, 'x')), 400},
        {"a run id with a slash", "a/b", body_with_label("plain"), 400},
        {"a run id too long", std::string(97, 'a'), body_with_label("plain"), 400},
        {"not a run", key, "{\"format\":\"something else\"}", 400},
    };
    for (const Case& c : cases) {
        SubmittedRun run;
        const results_server::SubmissionVerdict v = read_submission(c.key, c.body, run);
        // An accepted verdict counts as status 0, so one comparison covers both outcomes. Refusals
        // must also give a reason on one line.
        EXPECT_EQ(v.accepted() ? 0 : v.status, c.status) << c.what << ": " << v.reason;
        if (!v.accepted()) {
            EXPECT_EQ(v.reason.find('\n'), std::string::npos) << c.what;
        }
    }
}

TEST(SubmissionReader, AcceptedRunsCarryTheirFigures) {
    SubmittedRun run;
    // Four valid passes and two invalid busy ones of 10 frames. Only the valid ones count. Sorted
    // as 98, 100, 104, 200, they give a median of (100 + 104) / 2 = 102 and a mean of 502 / 4 =
    // 125.5. The +01:00 offset is taken off the date.
    results::Run r =
        sample_run("a1b2c3d4", "2026-12-01T01:00:00+01:00", "x", {100, 104, 98, 200}, 2);
    // An extra entry after cpu and os leaves processor and system as they were.
    r.description.push_back({"note", {"second"}});
    ASSERT_TRUE(read_submission("k", result_json(r), run).accepted());
    EXPECT_EQ(run.valid_passes, 4u);
    EXPECT_EQ(run.busy_passes, 2u);
    EXPECT_DOUBLE_EQ(run.median_valid, 102);
    EXPECT_DOUBLE_EQ(run.mean_valid, 125.5);
    EXPECT_EQ(run.processor, "Test CPU 3000");
    EXPECT_EQ(run.system, "Debian GNU/Linux 12");
    EXPECT_EQ(run.machine_seconds, 1796083200);  // 2026-12-01T00:00:00Z
    // 64 characters is the hex length of a SHA-256 digest.
    EXPECT_EQ(run.body_sha256.size(), 64u);
}

}  // namespace
}  // namespace server_test
