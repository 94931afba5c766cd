// The title and benchmark scene: logo, blinds wipe, start prompt, then measurement passes of
// 6000 ms that count title frames and report the score.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/surface.h"

struct TitleAnimation {
    std::int32_t picture = 0;    // title picture being dissolved into the work image
    std::int32_t step = 0;       // next dissolve step, 0-8
    std::int32_t hold = 0;       // frames to wait before the next step
    std::int32_t direction = 1;  // how picture changes after step 8
};

struct ScreenState {
    TitleAnimation title;
    // Where the game's title menu would take its clicks; stored before the start prompt and,
    // since the scene never reaches the menu, never called.
    void (*menu_click)(int) = nullptr;
};

extern ScreenState g_screen_state;

inline constexpr std::uint32_t kMeasurePassMs = 6000;
inline constexpr std::uint32_t kRequiredFrames = 120;

int run_title_scene(int);
// The measured pass: title frames drawn and presented until `pass_ms` have gone by, each one
// counted before it is drawn; every counted frame is on the window when this returns. 0, or -1
// when the program was told to quit meanwhile.
int measure_frames(std::uint32_t pass_ms, std::uint32_t* count);
// Allocates the title work image, fills it with the first title picture and starts the
// cross-fade at its first step (the state the measured frames begin from). 0, or -1.
[[nodiscard]] int start_title_animation();
void draw_title_frame();

// Where the title frames stand: the animation's state and the work picture it dissolves into.
struct TitleSnapshot {
    TitleAnimation animation;
    std::vector<std::uint16_t> work;  // 800 x 600; empty when there was no work picture
};
TitleSnapshot snapshot_title();
// Draws into `target` (800 x 600) the frame that the `frames`-th draw_title_frame after `from`
// drew, from the title pictures: only the dissolve steps since the last whole picture, since
// nine steps copy every pixel once. The animation itself is left as it is. 0, or -1 (no
// pictures, or out of memory).
int redraw_title_frame(const TitleSnapshot& from, std::uint32_t frames, const Surface& target);
int set_up_screen_state(bool allocate);
// Formats the score message for a frame count into `out` (Shift-JIS); returns its length.
int format_score_text(std::uint32_t count, char* out, std::size_t size);
// The ratio to the required speed cut to two decimals, as whole and hundredths.
void score_ratio(std::uint32_t count, int* whole, int* hundredths);
