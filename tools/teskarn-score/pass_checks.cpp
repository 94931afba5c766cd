/*
 * Turns what was measured after a pass into a verdict, and into the words printed about it.
 * compare_shown and compare_drawn count differing pixels into a PictureDifference, and clock_held
 * compares the two clock readings. judge_pass then turns the findings into four checks in a fixed
 * order (shown, drawn, clock, load), and any one of them can clear valid. The text helpers read
 * only the resulting PassValidity; a pass marked busy still counts.
 */
#include "pass_checks.h"

#include <cmath>
#include <cstdio>

namespace {

// Formats with printf's %.*f, so the C library does the rounding: fixed(12.34, 1) gives "12.3".
std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Counts one differing pixel and keeps the position of the first. Callers scan rows top to bottom
// and left to right, so the first kept is the first in reading order. The post-increment test is
// true only on the first call for a given d.
void note_difference(PictureDifference& d, int x, int y) {
    if (d.differing++ == 0) {
        d.first_x = x;
        d.first_y = y;
    }
}

// Meaningful only when differing > 0, which is the only case where judge_pass calls it; otherwise
// first_x and first_y are still -1.
std::string where(const PictureDifference& d) {
    return std::to_string(d.differing) + " of " + std::to_string(d.compared) +
           " pixels differ, the first at (" + std::to_string(d.first_x) + ", " +
           std::to_string(d.first_y) + ")";
}

}  // namespace

PictureDifference compare_shown(const std::uint16_t* drawn, int width, int height,
                                const std::uint32_t* shown, int shown_width, int shown_height) {
    PictureDifference d;
    d.compared = static_cast<std::size_t>(width) * height;
    // A missing window picture, or one of another size, counts every drawn pixel as differing,
    // with the first at the origin. The check then fails whenever there is anything to compare.
    if (shown == nullptr || shown_width != width || shown_height != height) {
        d.differing = d.compared;
        d.first_x = d.first_y = 0;
        return d;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const std::uint32_t p = drawn[i];
            const std::uint32_t s = shown[i];
            // Compares the top five bits of each 8-bit channel of 0xAARRGGBB against the five-bit
            // fields of RGB555, ignoring alpha and the low three bits. For red, (s >> 19) & 31
            // takes bits 19..23, the top of the red byte, and (p >> 10) & 31 takes bits 10..14. So
            // shown 0xFFF80000 gives 31 and matches drawn 0x7C00.
            const bool same = ((s >> 19) & 31) == ((p >> 10) & 31) &&
                              ((s >> 11) & 31) == ((p >> 5) & 31) && ((s >> 3) & 31) == (p & 31);
            if (!same) note_difference(d, x, y);
        }
    }
    return d;
}

PictureDifference compare_drawn(const std::uint16_t* a, const std::uint16_t* b, int width,
                                int height) {
    PictureDifference d;
    d.compared = static_cast<std::size_t>(width) * height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            // The XOR sets a bit wherever the two pixels differ. The 0x7FFF mask drops bit 15, so
            // pictures that differ only there count as equal.
            if (((a[i] ^ b[i]) & 0x7FFF) != 0) note_difference(d, x, y);
        }
    }
    return d;
}

// The allowed gap grows with the pass. A 10 s pass (1e10 ns, 10000 ms) allows 0.01 × 10000 + 1 =
// 101 ms, so a frame clock of 10100 ms holds and 10102 ms does not.
bool clock_held(std::uint64_t frame_clock_ms, std::uint64_t monotonic_ns) {
    const double monotonic_ms = static_cast<double>(monotonic_ns) / 1e6;
    const double gap = std::fabs(static_cast<double>(frame_clock_ms) - monotonic_ms);
    return gap <= kClockTolerance * monotonic_ms + kFrameClockStepMs;
}

PassValidity judge_pass(const PassFindings& f) {
    PassValidity v;
    // Every failed check clears valid and adds its sentence to reasons, in check order. A check
    // that could not run is marked not_run and leaves valid untouched.
    auto fail = [&v](PassCheck& check, const std::string& reason) {
        check.state = CheckState::failed;
        check.detail = reason;
        v.valid = false;
        v.reasons.push_back(reason);
    };

    PassCheck shown{"shown", CheckState::passed, {}, f.shown_ms};
    if (!f.shown_read) {
        shown.state = CheckState::not_run;
        shown.detail = "the window could not be read back: " + f.shown_error;
    } else if (f.shown.differing > 0) {
        fail(shown, "the window did not show the picture that was drawn (" + where(f.shown) + ")");
    } else {
        shown.detail = "the window showed the last frame";
    }
    v.checks.push_back(shown);

    PassCheck drawn{"drawn", CheckState::passed, {}, f.drawn_ms};
    if (!f.drawn_redrawn) {
        drawn.state = CheckState::not_run;
        drawn.detail = "the last frame could not be drawn again: " + f.drawn_error;
    } else if (f.drawn.differing > 0) {
        fail(drawn, "the last frame was drawn wrong: drawn again by the plain routines, " +
                        where(f.drawn));
    } else {
        drawn.detail = "the plain routines drew the same last frame";
    }
    v.checks.push_back(drawn);

    // The clock check does no work of its own after the pass, so it reports a cost of 0.
    PassCheck clock{"clock", CheckState::passed, {}, 0};
    const std::string lengths = std::to_string(f.frame_clock_ms) + " ms by the frame clock, " +
                                fixed(static_cast<double>(f.monotonic_ns) / 1e6, 1) +
                                " ms by the monotonic clock";
    if (!clock_held(f.frame_clock_ms, f.monotonic_ns)) {
        fail(clock, "the clock did not hold: the pass took " + lengths + ", more than 1 % apart");
    } else {
        clock.detail = "the pass took " + lengths;
    }
    v.checks.push_back(clock);

    PassCheck load{"load", CheckState::passed, {}, f.load_ms};
    v.others_share = f.others_share;
    v.display_server_share = f.display_server_share;
    // A negative share means unknown: the load check is then not_run and busy stays false. In
    // every case busy is only a warning and never touches valid.
    if (f.others_share < 0) {
        load.state = CheckState::not_run;
        load.detail = "the system did not say how busy its processors were";
    } else {
        load.detail = "other programs used " + share_text(f.others_share) + " % of the processors";
        if (f.display_server_share >= 0) {
            load.detail += "; the display server, working for this program's frames, " +
                           share_text(f.display_server_share) + " %";
        }
        v.busy = f.others_share > kBusyShare;
    }
    v.checks.push_back(load);
    return v;
}

std::string reasons_text(const PassValidity& v) {
    std::string text;
    // Puts "; " between reasons and none before the first; a valid pass gives an empty string.
    for (const std::string& r : v.reasons) text += (text.empty() ? "" : "; ") + r;
    return text;
}

std::string invalid_line(const PassValidity& v) {
    if (v.valid) return {};
    return "This pass does not count: " + reasons_text(v) + ".";
}

std::string busy_line(const PassValidity& v) {
    if (!v.busy) return {};
    return "Busy machine: other programs used " + share_text(v.others_share) +
           " % of the processors during this pass, so its count is likely lower than this "
           "machine can do.";
}

std::string check_costs_text(const PassValidity& v) {
    std::string text;
    for (const PassCheck& c : v.checks)
        text += (text.empty() ? "" : ", ") + c.name + " " + fixed(c.cost_ms, 1) + " ms";
    return text;
}

std::string share_text(double share) {
    // A share of 0.123 gives "12.3". An unknown (negative) share gives an empty string, which
    // busy_line never meets because busy is set only from a known share.
    return share < 0 ? std::string() : fixed(100 * share, 1);
}
