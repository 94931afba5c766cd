// The choice between presenting on the second thread and one stage after the other, fed with a
// made-up clock: each case is a machine (what a frame costs on each path) and the frames at which
// the chosen path changes, worked out by hand from the trial and hold lengths.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "host/sdl/present_chooser.h"

namespace host {
namespace {

constexpr PresentPath T = PresentPath::thread;
constexpr PresentPath S = PresentPath::sequential;
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kUs = 1'000;

struct Change {
    int frame;
    PresentPath path;
    bool operator==(const Change&) const = default;
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << "{" << c.frame << ", " << (c.path == T ? "thread" : "sequential") << "}";
}

// What the frame costs (the time to the next frame) from its number, its path and the path of
// the frame before.
using Machine = std::function<std::int64_t(int frame, PresentPath path, PresentPath before)>;

struct Case {
    const char* name;
    Machine machine;
    int frames;
    std::vector<Change> changes;
    PresentPath kept_at_end;
};

std::int64_t idle(int, PresentPath path, PresentPath) {
    return path == T ? 1000 * kUs : 1600 * kUs;
}

const Case kCases[] = {
    // The thread faster: one trial window of 16 frames one after the other per trial, the holds
    // between trials 512, 1024, then 2048 frames.
    {"Idle", idle, 2000, {{0, T}, {16, S}, {32, T}, {576, S}, {592, T}, {1648, S}, {1664, T}}, T},
    // Another program on the second processor: the thread slower, kept only in its trials.
    {"Busy",
     [](int, PresentPath path, PresentPath) { return path == T ? 2000 * kUs : 1200 * kUs; },
     2000,
     {{0, T}, {16, S}, {32, T}, {48, S}, {576, T}, {592, S}, {1648, T}, {1664, S}},
     S},
    // Work arrives at frame 1000, in the hold of 1024 frames: the window of frames 992-1007 is
    // 2 ms a frame against the 1 ms measured, so a trial starts at once and the frames go one
    // after the other from frame 1056.
    {"LoadArrives",
     [](int frame, PresentPath path, PresentPath) {
         if (path == S) return 1600 * kUs;
         return frame < 1000 ? 1000 * kUs : 3000 * kUs;
     },
     2000,
     {{0, T},
      {16, S},
      {32, T},
      {576, S},
      {592, T},
      {1024, S},
      {1040, T},
      {1056, S},
      {1584, T},
      {1600, S}},
     S},
    // A dialog holds frame 40 for 200 ms in the middle of the first trial: a pause, not a slow
    // thread.
    {"PauseInATrial",
     [](int frame, PresentPath path, PresentPath before) {
         return frame == 40 ? 200 * kMs : idle(frame, path, before);
     },
     600,
     {{0, T}, {16, S}, {32, T}, {576, S}, {592, T}},
     T},
    // The first thread frame after frames one after the other wakes the thread (30 ms here):
    // that frame pays for the change, not for the thread.
    {"ChangeCostsOneFrame",
     [](int frame, PresentPath path, PresentPath before) {
         return path == T && before == S ? 30 * kMs : idle(frame, path, before);
     },
     600,
     {{0, T}, {16, S}, {32, T}, {576, S}, {592, T}},
     T},
    // Frames too far apart to measure anything: the thread stays.
    {"NothingMeasured",
     [](int, PresentPath, PresentPath) { return 60 * kMs; },
     600,
     {{0, T}, {16, S}, {32, T}, {576, S}, {592, T}},
     T},
};

class PresentChooserCase : public ::testing::TestWithParam<Case> {};

TEST_P(PresentChooserCase, ChangesPathWhereMeasured) {
    const Case& c = GetParam();
    PresentChooser chooser;
    std::vector<Change> changes;
    std::int64_t now = 123 * kMs;
    PresentPath before = T;
    for (int frame = 0; frame < c.frames; ++frame) {
        const PresentPath path = chooser.next(now);
        if (changes.empty() || changes.back().path != path) changes.push_back({frame, path});
        now += c.machine(frame, path, before);
        before = path;
    }
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(chooser.kept(), c.kept_at_end);
}

INSTANTIATE_TEST_SUITE_P(Machines, PresentChooserCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
