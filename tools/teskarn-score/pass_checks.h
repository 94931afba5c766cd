// The checks after each pass that say whether its count stands: the window showed the frames,
// the frames were drawn right, the clock held, and whether other programs were busy meanwhile.
// Each is run after the pass, never inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "results/figures.h"

struct PictureDifference {
    std::size_t compared = 0;   // pixels compared
    std::size_t differing = 0;  // pixels that differ
    int first_x = -1;           // the first differing pixel in reading order
    int first_y = -1;
};

// The window's pixels (0xAARRGGBB, `shown_width` x `shown_height`) against the RGB555 picture
// that was drawn (`width` x `height`), on each channel's top five bits: how the display widens
// five bits to eight is its own affair. A window of another size differs everywhere.
PictureDifference compare_shown(const std::uint16_t* drawn, int width, int height,
                                const std::uint32_t* shown, int shown_width, int shown_height);
// Two RGB555 pictures of `width` x `height`, ignoring the unused top bit.
PictureDifference compare_drawn(const std::uint16_t* a, const std::uint16_t* b, int width,
                                int height);

// The pass's length by the frame clock (whole ms) and by the monotonic high-resolution clock
// agree within 1 %, give or take the frame clock's 1 ms step.
inline constexpr double kClockTolerance = 0.01;
inline constexpr double kFrameClockStepMs = 1.0;
bool clock_held(std::uint64_t frame_clock_ms, std::uint64_t monotonic_ns);

// Other programs' share of the processors above which a pass is marked busy.
inline constexpr double kBusyShare = results::kBusyPercent / 100;

enum class CheckState { passed, failed, not_run };

struct PassCheck {
    std::string name;  // "shown", "drawn", "clock", "load"
    CheckState state = CheckState::not_run;
    std::string detail;  // what was found, in words
    double cost_ms = 0;  // what the check took after the pass
};

// Whether one pass counts, and why not.
struct PassValidity {
    bool valid = true;
    std::vector<std::string> reasons;  // one sentence per failed check
    bool busy = false;                 // others took more than kBusyShare: a warning only
    double others_share = -1;          // 0..1; negative when unknown
    // The display server's, counted as the frames' and not among others': 0..1; negative when
    // it cannot be told (then its work is inside others_share).
    double display_server_share = -1;
    std::vector<PassCheck> checks;  // every check, in the order above
};

// What the checks found, before judging.
struct PassFindings {
    bool shown_read = false;  // the window could be read back
    std::string shown_error;  // why not
    PictureDifference shown;
    double shown_ms = 0;
    bool drawn_redrawn = false;  // the frame could be drawn again
    std::string drawn_error;
    PictureDifference drawn;
    double drawn_ms = 0;
    std::uint64_t frame_clock_ms = 0;
    std::uint64_t monotonic_ns = 0;
    double others_share = -1;
    double display_server_share = -1;
    double load_ms = 0;
};

PassValidity judge_pass(const PassFindings& f);

// The line shown first after a pass that does not count; empty for one that does.
std::string invalid_line(const PassValidity& v);
// The warning shown after a busy pass; empty for one that was not.
std::string busy_line(const PassValidity& v);
// The reasons as one field ("; " between them).
std::string reasons_text(const PassValidity& v);
// Each check's cost, "shown 12.3 ms, drawn 4.1 ms, clock 0.0 ms, load 0.2 ms".
std::string check_costs_text(const PassValidity& v);
// Others' share in percent with one decimal; empty when unknown.
std::string share_text(double share);
