// The choice between presenting on the second thread and one stage after the other, fed with a
// made-up clock: each case is a machine (what a frame costs on each path) and the frames at which
// the chosen path changes, worked out by hand from the trial and hold lengths.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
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

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::int64_t idle(int, PresentPath path, PresentPath) {
    return path == T ? 1000 * kUs : 1600 * kUs;
}

// A window is 30 ms of counted frames; the first frame after a change of path is not counted.
const Case kCases[] = {
    // The thread faster. Trial: 30 thread frames, 19 one after the other (1 + 19 counted), the
    // thread again (1 + 30); holds of 17 windows (510 ms), then 34 (1020 ms).
    {"Idle", idle, 2000, {{0, T}, {30, S}, {50, T}, {621, S}, {641, T}, {1722, S}, {1742, T}}, T},
    // Another program on the second processor: the thread slower (windows of 15 frames, the
    // others of 25), kept only in its trials. The hold after the change starts one frame later:
    // its first frame is not counted.
    {"Busy",
     [](int, PresentPath path, PresentPath) { return path == T ? 2000 * kUs : 1200 * kUs; },
     2000,
     {{0, T}, {15, S}, {41, T}, {57, S}, {508, T}, {524, S}, {1425, T}, {1441, S}},
     S},
    // Work arrives at frame 1000, in the hold of 1020 ms that began at frame 672: the window of
    // frames 972-1001 is still 1.07 ms a frame, that of frames 1001-1010 3 ms, slower than the
    // 1.6 ms measured one after the other, so a trial starts at frame 1011 and from frame 1052
    // the frames go one after the other.
    {"LoadArrives",
     [](int frame, PresentPath path, PresentPath) {
         if (path == S) return 1600 * kUs;
         return frame < 1000 ? 1000 * kUs : 3000 * kUs;
     },
     2000,
     {{0, T},
      {30, S},
      {50, T},
      {621, S},
      {641, T},
      {1021, S},
      {1041, T},
      {1052, S},
      {1395, T},
      {1406, S}},
     S},
    // A dialog holds frame 60 for 200 ms in the last window of the first trial: a pause, not a
    // slow thread (that window ends one frame later).
    {"PauseInATrial",
     [](int frame, PresentPath path, PresentPath before) {
         return frame == 60 ? 200 * kMs : idle(frame, path, before);
     },
     700,
     {{0, T}, {30, S}, {50, T}, {622, S}, {642, T}},
     T},
    // The first thread frame after frames one after the other wakes the thread (30 ms here):
    // that frame pays for the change, not for the thread.
    {"ChangeCostsOneFrame",
     [](int frame, PresentPath path, PresentPath before) {
         return path == T && before == S ? 30 * kMs : idle(frame, path, before);
     },
     700,
     {{0, T}, {30, S}, {50, T}, {621, S}, {641, T}},
     T},
    // The thread confirmed trial after trial: the holds between trials double from 510 ms to
    // 1020 ms and 2010 ms (67 windows), then stay there (trials at 3813, 5904, 7995, 2091
    // frames apart).
    {"HoldStopsGrowingAtTwoSeconds",
     idle,
     8100,
     {{0, T},
      {30, S},
      {50, T},
      {621, S},
      {641, T},
      {1722, S},
      {1742, T},
      {3813, S},
      {3833, T},
      {5904, S},
      {5924, T},
      {7995, S},
      {8015, T}},
     T},
    // The thread slower (2 ms against 1.2 ms): frames go one after the other from frame 57.
    // From frame 100 they take 1.5 ms, slower than before but still faster than the thread
    // was: no trial before the hold is over (frames 427, 1164, 2561).
    {"AfterASwitchTheOldPathIsTheMeasure",
     [](int frame, PresentPath path, PresentPath) {
         if (path == T) return 2000 * kUs;
         return frame < 100 ? 1200 * kUs : 1500 * kUs;
     },
     3000,
     {{0, T},
      {15, S},
      {41, T},
      {57, S},
      {427, T},
      {443, S},
      {1164, T},
      {1180, S},
      {2561, T},
      {2577, S}},
     S},
    // Frames too far apart to measure anything: the thread stays.
    {"NothingMeasured", [](int, PresentPath, PresentPath) { return 60 * kMs; }, 700, {{0, T}}, T},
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
    EXPECT_EQ(chooser.frames(T) + chooser.frames(S), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Machines, PresentChooserCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same idle machine, where timing alone keeps the thread, with the processors other programs
// leave free as the chooser asks for them (from the time into the run): at the first frame, then
// at the first window's end 250 ms or more after the last asking.
TEST(PresentChooser, FollowsTheProcessorsOtherProgramsLeaveFree) {
    const std::vector<Change> timing_alone = {{0, T},   {30, S},   {50, T},  {621, S},
                                              {641, T}, {1722, S}, {1742, T}};
    const struct {
        const char* name;
        std::function<double(std::int64_t)> free;
        std::vector<Change> changes;
        PresentPath kept_at_end;
        int frames = 2000;
    } cases[] = {
        // Two processors, one taken by another program: not one frame on the thread.
        {"OneOfTwoTaken", [](std::int64_t) { return 0.9; }, {{0, S}}, S},
        // Just enough left free.
        {"EnoughFree", [](std::int64_t) { return PresentChooser::kThreadNeedsFree; }, timing_alone,
         T},
        // The counters cannot be read: timing alone decides.
        {"Unknown", [](std::int64_t) { return -1.0; }, timing_alone, T},
        // Free after 1 s: asked at 0, 274, 547 and 821 ms (busy; windows of 19 frames one after
        // the other), at 1094 ms (frame 684) free: a trial one after the other first, which the
        // thread wins; its first hold of 17 windows ends at frame 1265 with the next trial.
        {"FreedAfterASecond",
         [](std::int64_t t) { return t < 1000 * kMs ? 0.5 : 2.0; },
         {{0, S}, {703, T}, {734, S}, {754, T}, {1295, S}, {1315, T}},
         T},
        // Busy from 1 s: asked at 0, 273, 543 and 816 ms (free; the second trial at frame 621
        // as by timing alone), at 1086 ms (frame 1062, in the second hold) busy.
        {"BusyAfterASecond",
         [](std::int64_t t) { return t < 1000 * kMs ? 2.0 : 0.5; },
         {{0, T}, {30, S}, {50, T}, {621, S}, {641, T}, {1062, S}},
         S},
        // Busy from 4 s to 5 s, after the holds grew to 2 s: asked at 4062 ms (frame 4014) busy,
        // at 5188 ms (frame 4718) free. The trial then is followed by the first, shortest hold
        // (the next trial at frame 5310, 0.5 s on), then 1 s and 2 s again.
        {"BusySpellAfterLongHolds",
         [](std::int64_t t) { return t < 4000 * kMs || t >= 5000 * kMs ? 2.0 : 0.5; },
         {{0, T},
          {30, S},
          {50, T},
          {621, S},
          {641, T},
          {1722, S},
          {1742, T},
          {3813, S},
          {3833, T},
          {4014, S},
          {4718, T},
          {4749, S},
          {4769, T},
          {5310, S},
          {5330, T},
          {6411, S},
          {6431, T},
          {8502, S},
          {8522, T}},
         T,
         9000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t start = 123 * kMs;
        std::int64_t now = start;
        PresentChooser chooser([&] { return c.free(now - start); });
        std::vector<Change> changes;
        for (int frame = 0; frame < c.frames; ++frame) {
            const PresentPath path = chooser.next(now);
            if (changes.empty() || changes.back().path != path) changes.push_back({frame, path});
            now += idle(frame, path, path);
        }
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(chooser.kept(), c.kept_at_end);
    }
}

// The system's counters as the chooser asks for them: the processors less the share others
// took since the last asking that said something.
TEST(FreeProcessorsFromCounters, AreTheProcessorsLessOthersShare) {
    constexpr std::uint64_t s = 1'000'000'000;
    struct Case {
        const char* name;
        int processors;
        std::vector<CpuTimes> readings;  // the first when made, then one per asking
        std::vector<double> free;
    };
    const Case cases[] = {
        // Two processors for a second each: others took half a second (a quarter of all), we
        // took a second; then others took everything.
        {"two processors",
         2,
         {{true, 100 * s, 10 * s, 1 * s},
          {true, 102 * s, 11 * s + s / 2, 2 * s},
          {true, 104 * s, 13 * s + s / 2, 2 * s}},
         {1.5, 0.0}},
        {"four processors, idle", 4, {{true, 0, 0, 0}, {true, 4 * s, 0, 0}}, {4.0}},
        // 50 ms on each of two processors says nothing yet; the asking after it counts from
        // the first reading.
        {"too short a span",
         2,
         {{true, 100 * s, 10 * s, 0},
          {true, 100 * s + s / 10, 10 * s, 0},
          {true, 102 * s, 11 * s, 0}},
         {-1.0, 1.0}},
        {"counters that cannot be read", 2, {{false, 0, 0, 0}, {false, 0, 0, 0}}, {-1.0}},
        // No count of processors: at least the one this runs on.
        {"no processor count", 0, {{true, 0, 0, 0}, {true, 2 * s, s / 2, 0}}, {0.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t next = 0;
        FreeProcessors free =
            free_processors_from([&] { return c.readings.at(next++); }, c.processors);
        for (const double expected : c.free) EXPECT_DOUBLE_EQ(free(), expected);
        EXPECT_EQ(next, c.readings.size());
    }
}

// Holds grown to 2 s on an idle machine, a busy spell from 4 s to 5 s (asked busy at 4062 ms,
// frame 3983; free at 5188 ms, frame 4687), and from then on a thread that costs 2 ms, slower
// than the 1.6 ms one after the other: the trial then keeps the frames one after the other and
// holds them from the first, shortest hold again (the next trial at 5799 ms), then 1 s and 2 s.
TEST(PresentChooser, AfterABusySpellTheHoldsStartAgainFromTheShortest) {
    const std::int64_t start = 123 * kMs;
    std::int64_t now = start;
    PresentChooser chooser([&] {
        const std::int64_t t = now - start;
        return t < 4000 * kMs || t >= 5000 * kMs ? 2.0 : 0.5;
    });
    std::vector<Change> changes;
    for (int frame = 0; frame < 8500; ++frame) {
        const PresentPath path = chooser.next(now);
        if (changes.empty() || changes.back().path != path) changes.push_back({frame, path});
        const bool slow_thread = now - start >= 4000 * kMs;
        now += path == S ? 1600 * kUs : (slow_thread ? 2000 * kUs : 1000 * kUs);
    }
    EXPECT_EQ(changes,
              (std::vector<Change>{{0, T},    {30, S},   {50, T},   {621, S},  {641, T},
                                   {1722, S}, {1742, T}, {3813, S}, {3833, T}, {3983, S},
                                   {4687, T}, {4703, S}, {5065, T}, {5081, S}, {5747, T},
                                   {5763, S}, {7056, T}, {7072, S}, {8365, T}, {8381, S}}));
    EXPECT_EQ(chooser.kept(), S);
}

// A caller that stops handing frames over while the machine is busy (its frames go one after
// the other without the chooser) and only asks whether it still is: the machine is asked every
// 250 ms of that (at 0, 251, 502, 754 and 1005 ms); free at frame 628, a trial one after the
// other first, which the thread wins, then its first hold of 17 windows and the next trial.
TEST(PresentChooser, CallerThatStopsWhileBusyIsToldWhenTheMachineIsFree) {
    const std::int64_t start = 123 * kMs;
    std::int64_t now = start;
    int askings = 0;
    PresentChooser chooser([&] {
        ++askings;
        return now - start < 1000 * kMs ? 0.5 : 2.0;
    });
    std::vector<Change> changes;
    bool handing_over = true;
    for (int frame = 0; frame < 2000; ++frame) {
        if (!handing_over) handing_over = !chooser.still_busy(now);
        const PresentPath path = handing_over ? chooser.next(now) : S;
        if (chooser.machine_busy()) handing_over = false;
        if (changes.empty() || changes.back().path != path) changes.push_back({frame, path});
        now += idle(frame, path, path);
    }
    EXPECT_EQ(changes,
              (std::vector<Change>{{0, S}, {647, T}, {678, S}, {698, T}, {1239, S}, {1259, T}}));
    // Then at the first window's end 250 ms after each asking: frames 879, 1149, 1410, 1680 and
    // 1950 (1279 to 2350 ms).
    EXPECT_EQ(askings, 5 + 5);
}

}  // namespace
}  // namespace host
