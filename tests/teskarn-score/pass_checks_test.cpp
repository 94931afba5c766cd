// The checks after a pass on small literal pictures and figures: a window that shows a shifted
// picture, a frame drawn wrong, a clock that jumps, a busy machine; and what the user is told.
#include "pass_checks.h"

#include "host/system_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A 4 x 2 RGB555 picture and the same as a display shows it (channels widened its own way:
// here by shifting only, as GDI does).
const std::vector<std::uint16_t> kDrawn = {0x7C00, 0x03E0, 0x001F, 0x7FFF,
                                           0x0000, 0x4210, 0x0421, 0x5294};
const std::vector<std::uint32_t> kShown = {0xFFF80000, 0xFF00F800, 0xFF0000F8, 0xFFF8F8F8,
                                           0xFF000000, 0xFF808080, 0xFF080808, 0xFFA0A0A0};

TEST(CompareShown, AcceptsThePictureHoweverTheDisplayWidensItsChannels) {
    PictureDifference d = compare_shown(kDrawn.data(), 4, 2, kShown.data(), 4, 2);
    EXPECT_EQ(d.compared, 8u);
    EXPECT_EQ(d.differing, 0u);
    // Widened by repeating the top bits instead, as the SDL path does.
    const std::vector<std::uint32_t> repeated = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                                 0xFF000000, 0xFF848484, 0xFF080808, 0xFFA5A5A5};
    d = compare_shown(kDrawn.data(), 4, 2, repeated.data(), 4, 2);
    EXPECT_EQ(d.differing, 0u);
}

TEST(CompareShown, FindsAShiftedPictureAndAWrongPixel) {
    // The backend showed the picture one pixel to the right: black came in at the left.
    const std::vector<std::uint32_t> shifted = {0xFF000000, 0xFFF80000, 0xFF00F800, 0xFF0000F8,
                                                0xFF000000, 0xFF000000, 0xFF808080, 0xFF080808};
    PictureDifference d = compare_shown(kDrawn.data(), 4, 2, shifted.data(), 4, 2);
    EXPECT_EQ(d.differing, 7u);
    EXPECT_EQ(d.first_x, 0);
    EXPECT_EQ(d.first_y, 0);
    // One channel one step off, in the last pixel.
    std::vector<std::uint32_t> one = kShown;
    one[7] = 0xFFA0A098;
    d = compare_shown(kDrawn.data(), 4, 2, one.data(), 4, 2);
    EXPECT_EQ(d.differing, 1u);
    EXPECT_EQ(d.first_x, 3);
    EXPECT_EQ(d.first_y, 1);
    // Red and blue swapped.
    std::vector<std::uint32_t> swapped = kShown;
    swapped[0] = 0xFF0000F8;
    EXPECT_EQ(compare_shown(kDrawn.data(), 4, 2, swapped.data(), 4, 2).differing, 1u);
    // A window of another size is all wrong.
    EXPECT_EQ(compare_shown(kDrawn.data(), 4, 2, kShown.data(), 2, 4).differing, 8u);
}

TEST(CompareDrawn, IgnoresOnlyTheUnusedTopBit) {
    std::vector<std::uint16_t> again = kDrawn;
    again[2] |= 0x8000;
    EXPECT_EQ(compare_drawn(kDrawn.data(), again.data(), 4, 2).differing, 0u);
    again[5] = 0x4211;
    const PictureDifference d = compare_drawn(kDrawn.data(), again.data(), 4, 2);
    EXPECT_EQ(d.differing, 1u);
    EXPECT_EQ(d.first_x, 1);
    EXPECT_EQ(d.first_y, 1);
}

TEST(ClockHeld, AllowsOnePercentAndTheFrameClocksStep) {
    struct Case {
        std::uint64_t frame_ms;
        std::uint64_t monotonic_ns;
        bool held;
    };
    const Case cases[] = {
        {6000, 6000000000, true},  {6000, 6060000000, true},   // 1 % + 1 ms: 61 ms apart
        {6061, 6000000000, true},  {6062, 6000000000, false},  // a clock that ran ahead
        {6000, 6062000000, false}, {6000, 5941000000, true},
        {6000, 5900000000, false}, {200, 203000000, true},     // 3 ms: 2 % of a short pass
        {200, 203100000, false},   {7000, 6000000000, false},  // a jump of a second
    };
    for (const Case& c : cases)
        EXPECT_EQ(clock_held(c.frame_ms, c.monotonic_ns), c.held)
            << c.frame_ms << " ms against " << c.monotonic_ns << " ns";
}

PassFindings all_well() {
    PassFindings f;
    f.shown_read = true;
    f.shown.compared = 480000;
    f.drawn_redrawn = true;
    f.drawn.compared = 480000;
    f.frame_clock_ms = 6000;
    f.monotonic_ns = 6000400000;
    f.others_share = 0.02;
    f.shown_ms = 14.24;
    f.drawn_ms = 3.5;
    f.load_ms = 0.12;
    return f;
}

TEST(JudgePass, AWellRunPassIsValidAndNotBusy) {
    const PassValidity v = judge_pass(all_well());
    EXPECT_TRUE(v.valid);
    EXPECT_TRUE(v.reasons.empty());
    EXPECT_FALSE(v.busy);
    EXPECT_DOUBLE_EQ(v.others_share, 0.02);
    EXPECT_EQ(invalid_line(v), "");
    EXPECT_EQ(busy_line(v), "");
    EXPECT_EQ(check_costs_text(v), "shown 14.2 ms, drawn 3.5 ms, clock 0.0 ms, load 0.1 ms");
}

TEST(JudgePass, EachFailedCheckMakesThePassInvalidAndSaysWhy) {
    PassFindings shifted = all_well();
    shifted.shown.differing = 1199;
    shifted.shown.first_x = 0;
    shifted.shown.first_y = 0;
    PassFindings faulty = all_well();
    faulty.drawn.differing = 600;
    faulty.drawn.first_x = 799;
    faulty.drawn.first_y = 0;
    PassFindings jumped = all_well();
    jumped.frame_clock_ms = 6000;
    jumped.monotonic_ns = 5000000000;
    struct Case {
        PassFindings findings;
        const char* line;
    };
    const Case cases[] = {
        {shifted,
         "This pass does not count: the window did not show the picture that was drawn (1199 of "
         "480000 pixels differ, the first at (0, 0))."},
        {faulty,
         "This pass does not count: the last frame was drawn wrong: drawn again by the plain "
         "routines, 600 of 480000 pixels differ, the first at (799, 0)."},
        {jumped,
         "This pass does not count: the clock did not hold: the pass took 6000 ms by the frame "
         "clock, 5000.0 ms by the monotonic clock, more than 1 % apart."},
    };
    for (const Case& c : cases) {
        const PassValidity v = judge_pass(c.findings);
        EXPECT_FALSE(v.valid);
        EXPECT_EQ(v.reasons.size(), 1u);
        EXPECT_EQ(invalid_line(v), c.line);
    }
    PassFindings both = shifted;
    both.monotonic_ns = 5000000000;
    const PassValidity v = judge_pass(both);
    EXPECT_EQ(v.reasons.size(), 2u);
    EXPECT_EQ(v.checks[0].state, CheckState::failed);
    EXPECT_EQ(v.checks[1].state, CheckState::passed);
    EXPECT_EQ(v.checks[2].state, CheckState::failed);
}

TEST(JudgePass, ABusyMachineIsAWarningNotAFault) {
    PassFindings f = all_well();
    f.others_share = 0.47;
    PassValidity v = judge_pass(f);
    EXPECT_TRUE(v.valid);
    EXPECT_TRUE(v.busy);
    EXPECT_EQ(busy_line(v),
              "Busy machine: other programs used 47.0 % of the processors during this pass, so "
              "its count is likely lower than this machine can do.");
    f.others_share = 0.25;  // a quarter exactly is not more than a quarter
    EXPECT_FALSE(judge_pass(f).busy);
    f.others_share = -1;
    v = judge_pass(f);
    EXPECT_FALSE(v.busy);
    EXPECT_EQ(v.checks[3].state, CheckState::not_run);
}

// The verdict from the system's counters around a pass of 3 s on two processors (6 s in all):
// the display server copying our frames is not a load, spinning processes are.
TEST(JudgePass, TheDisplayServerWorkingForUsIsNoLoadButSpinningProcessesAre) {
    struct Case {
        const char* what;
        double own_s, server_s, others_s;  // processor time each took during the pass
        bool server_known;
        bool busy;
        const char* detail;
    };
    const Case cases[] = {
        {"idle: the server put our frames", 3.0, 2.0, 0.0, true, false,
         "other programs used 0.0 % of the processors; the display server, working for this "
         "program's frames, 33.3 %"},
        {"one spinning process", 2.4, 1.2, 2.4, true, true,
         "other programs used 40.0 % of the processors; the display server, working for this "
         "program's frames, 20.0 %"},
        {"two spinning processes", 1.5, 0.5, 4.0, true, true,
         "other programs used 66.7 % of the processors; the display server, working for this "
         "program's frames, 8.3 %"},
        {"idle, the server not known: its work stays among others'", 3.0, 2.0, 0.0, false, true,
         "other programs used 33.3 % of the processors"},
    };
    const std::uint64_t s = 1000000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const host::CpuTimes before{true, 1000 * s, 300 * s, 10 * s, c.server_known, 50 * s};
        host::CpuTimes after = before;
        after.total_ns += 6 * s;
        const auto ns = [](double seconds) { return static_cast<std::uint64_t>(seconds * 1e9); };
        after.busy_ns += ns(c.own_s + c.server_s + c.others_s);
        after.own_ns += ns(c.own_s);
        after.server_ns += ns(c.server_s);
        PassFindings f = all_well();
        f.others_share = host::others_share(before, after);
        f.display_server_share = host::display_server_share(before, after);
        const PassValidity v = judge_pass(f);
        EXPECT_EQ(v.busy, c.busy);
        EXPECT_EQ(v.checks[3].detail, c.detail);
    }
}

TEST(JudgePass, AWindowThatCannotBeReadBackIsNotCheckedRatherThanWrong) {
    PassFindings f = all_well();
    f.shown_read = false;
    f.shown_error = "the wayland display does not let a program read its windows back";
    const PassValidity v = judge_pass(f);
    EXPECT_TRUE(v.valid);
    EXPECT_EQ(v.checks[0].state, CheckState::not_run);
    EXPECT_EQ(v.checks[0].detail,
              "the window could not be read back: the wayland display does not let a program read "
              "its windows back");
}

// A window as wide as the picture but taller (its first rows the picture itself) is another
// window: the picture was not shown as drawn.
TEST(CompareShown, AWindowOfTheRightWidthButAnotherHeightDiffersEverywhere) {
    const std::vector<std::uint16_t> drawn(4 * 3, 0x7FFF);
    const std::vector<std::uint32_t> shown(4 * 4, 0xFFFFFFFF);
    const PictureDifference taller = compare_shown(drawn.data(), 4, 3, shown.data(), 4, 4);
    EXPECT_EQ(taller.compared, 12u);
    EXPECT_EQ(taller.differing, 12u);
    const PictureDifference same = compare_shown(drawn.data(), 4, 3, shown.data(), 4, 3);
    EXPECT_EQ(same.differing, 0u);
}

// A load of exactly 0 % was measured: the load check ran and says so.
TEST(JudgePass, NoLoadAtAllIsAKnownLoad) {
    PassFindings f = all_well();
    f.others_share = 0;
    const PassValidity v = judge_pass(f);
    EXPECT_EQ(v.checks[3].state, CheckState::passed);
    EXPECT_EQ(v.checks[3].detail, "other programs used 0.0 % of the processors");
    EXPECT_EQ(v.others_share, 0);
    EXPECT_EQ(share_text(0), "0.0");
    EXPECT_EQ(share_text(-1), "");
}

}  // namespace
