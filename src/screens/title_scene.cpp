#include "screens/title_scene.h"

#include <cstdio>
#include <string>

#include "app/frame_services.h"
#include "app/input.h"
#include "app/result_record.h"
#include "core/status.h"
#include "data/assets.h"
#include "data/save_data.h"
#include "host/host.h"
#include "host/sjis.h"
#include "host/system_info.h"
#include "render/back_buffer.h"
#include "render/blit.h"
#include "render/dissolve.h"
#include "render/rect_ops.h"
#include "render/scene_images.h"
#include "screens/message_window.h"
#include "screens/transitions.h"
#include "sound/sound_service.h"
#include "text/bitmap_font.h"
#include "window/cwind_main.h"

ScreenState g_screen_state;

namespace {

constexpr int kTitleWorkSlot = 3;
constexpr std::uint16_t kLogoPeriod = 40;
constexpr std::uint16_t kBlindsPeriod = 50;
constexpr float kBlindsWeight = 0.25f;
constexpr int kLogoLift = 30;
// With bit 0 of the settings word the scene asks for its music and gives it this long to start.
constexpr std::uint32_t kMusicStartMs = 100;
// The logo stays this long (a click or Enter shortens it) before it fades out.
constexpr std::uint32_t kLogoPauseMs = 1800;
// The first title frame stays this long before the start prompt.
constexpr std::uint32_t kTitleBeforePromptMs = 300;
constexpr std::size_t kScreenPixels = std::size_t{kScreenWidth} * kScreenHeight;
constexpr std::uint32_t kScreenPitch = 2u * kScreenWidth;

const char* start_prompt() {
    return host::sjis(
        "テスカーン公式ベンチマークテストを開始します！\nよろしいですか？\n（測定には、６秒程かかり"
        "ます）");
}

const char* again_prompt() {
    return host::sjis("もう一度測定しますか？\n（常駐ソフト等の影響で若干差がでます）");
}

// The scene only ever returns -1, so the title menu is never reached; these stand where the
// game's menu would be installed.
int title_menu_frame(int) {
    return 0;
}
void title_menu_click(int) {}

void draw_logo(const Surface& target) {
    const CV12HF& logo = g_scene_image;
    if (!logo.loaded() || logo.frame_count() == 0) return;
    V12Frame f = logo.frame(0);
    int x = (kScreenWidth - f.width) / 2;
    int y = (kScreenHeight - f.height) / 2 - kLogoLift;
    draw_frame(logo, 0, target, target, x, y);
}

}  // namespace

void score_ratio(std::uint32_t count, int* whole, int* hundredths) {
    std::uint32_t r = count * 100u / kRequiredFrames;
    *whole = static_cast<int>(r / 100);
    *hundredths = static_cast<int>(r % 100);
}

int format_score_text(std::uint32_t count, char* out, std::size_t size) {
    int whole, hundredths;
    score_ratio(count, &whole, &hundredths);
    return std::snprintf(
        out, size,
        host::sjis("測定スコア＝%u\nあなたのパソコンは、必要スペックの %d.%02d倍 "
                   "の性能です！\n\nつまり、%d個のテスカーンを同時に遊べるかもしれません"),
        count, whole, hundredths, whole);
}

int set_up_screen_state(bool allocate) {
    g_screen_state = ScreenState{};
    g_screen_state.title.direction = 0;
    if (!allocate) return 0;
    if (allocate_raw_image(g_screen_work_image, kScreenWidth, kScreenHeight) == -1) return -1;
    if (allocate_raw_image(g_message_work_surface, kMessageCanvasWidth, kMessageCanvasHeight) == -1)
        return -1;
    return 0;
}

int start_title_animation() {
    g_screen_state.title = TitleAnimation{0, 0, 0, 1};
    RawImage& work = g_scene_raw_images[kTitleWorkSlot];
    if (allocate_raw_image(work, kScreenWidth, kScreenHeight) == -1) return -1;
    clear_raw_image(work);
    copy_raw_image_in(work, g_scene_raw_images[0].pixels);
    return 0;
}

namespace {

// One frame's move of the animation: the dissolve step it draws, or -1 for a frame that holds.
struct DissolveMove {
    int step = -1;
    int picture = 0;
};

DissolveMove advance_title_animation(TitleAnimation& a) {
    DissolveMove move;
    if (a.hold > 0) {
        --a.hold;
        return move;
    }
    move.step = a.step;
    move.picture = a.picture;
    if (a.step < kLastDissolveStep) {
        ++a.step;
        a.hold = 1;
    } else {
        a.step = 0;
        a.picture += a.direction;
        if (a.picture > 1) {
            a.picture = 0;
            a.direction = -1;
            a.hold = 1;
        } else if (a.picture < 0) {
            a.picture = 1;
            a.direction = 1;
            a.hold = 1;
        }
    }
    return move;
}

}  // namespace

void draw_title_frame() {
    TitleAnimation& a = g_screen_state.title;
    RawImage& work = g_scene_raw_images[kTitleWorkSlot];
    const DissolveMove move = advance_title_animation(a);
    if (move.step >= 0) {
        dissolve_step(move.step, surface_of_raw_image(g_scene_raw_images[move.picture]),
                      surface_of_raw_image(work));
    }
    copy_raw_image_to_surface(work, g_back_buffer_surface);
    draw_large_line();
}

TitleSnapshot snapshot_title() {
    TitleSnapshot s;
    s.animation = g_screen_state.title;
    const RawImage& work = g_scene_raw_images[kTitleWorkSlot];
    if (work.pixels != nullptr && work.width == kScreenWidth && work.height == kScreenHeight &&
        work.pitch == kScreenPitch)
        s.work.assign(work.pixels, work.pixels + kScreenPixels);
    return s;
}

int redraw_title_frame(const TitleSnapshot& from, std::uint32_t frames, const Surface& target) {
    if (from.work.size() != kScreenPixels || target.pixels == nullptr ||
        target.width != kScreenWidth || target.height != kScreenHeight)
        return -1;
    // The state machine alone, up to the frame: which picture was last whole in the work
    // picture, and the steps drawn over it since.
    TitleAnimation a = from.animation;
    int whole = -1;  // -1: the snapshot's work picture
    std::vector<DissolveMove> since;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const DissolveMove move = advance_title_animation(a);
        if (move.step < 0) continue;
        since.push_back(move);
        if (move.step == kLastDissolveStep) {
            whole = move.picture;
            since.clear();
        }
    }
    RawImage work;
    if (allocate_raw_image(work, kScreenWidth, kScreenHeight) == -1) return -1;
    if (whole < 0) {
        copy_raw_image_in(work, from.work.data());
    } else {
        const RawImage& picture = g_scene_raw_images[whole];
        if (picture.pixels == nullptr) return -1;
        copy_raw_image_in(work, picture.pixels);
    }
    for (const DissolveMove& move : since) {
        dissolve_step(move.step, surface_of_raw_image(g_scene_raw_images[move.picture]),
                      surface_of_raw_image(work));
    }
    // The headline is drawn where the frames draw it: into the back buffer's surface.
    const Surface saved = g_back_buffer_surface;
    g_back_buffer_surface = target;
    copy_raw_image_to_surface(work, g_back_buffer_surface);
    draw_large_line();
    g_back_buffer_surface = saved;
    return 0;
}

int measure_frames(std::uint32_t pass_ms, std::uint32_t* count) {
    std::uint32_t t = host::time_get_time();
    std::uint32_t deadline = t + pass_ms;
    if (deadline < t) return -1;  // the clock would wrap within the pass
    *count = 0;
    // Every frame repaints the whole back buffer, so each is drawn while the one before is
    // still being presented; the last one is on the window before the count is shown.
    while (host::time_get_time() < deadline) {
        ++*count;
        draw_title_frame();
        if (present_full_frame(1) == -1) return -1;
    }
    end_full_frames();
    return 0;
}

int run_title_scene(int) {
    if (set_up_screen_state(true) == -1) return -1;
    clear_game_data();
    if (load_game_data() != 0) {
        if (set_up_screen_state(false) == -1) return -1;
        clear_game_data();
    }
    if (load_title_assets() == -1) return -1;

    BackBuffer& bb = g_main_window.back_buffer;
    clear_input();
    clear_back_buffer(bb);
    if (present_frame(1) == -1) return -1;
    if (g_settings.word & 1) {
        if (start_music(0) == -1) return -1;
        if (wait_ms(kMusicStartMs) == -1) return -1;
    }
    clear_input();
    play_effect(kEffectLogo, 0);
    clear_back_buffer(bb);

    clear_raw_image(g_screen_work_image);
    draw_logo(surface_of_raw_image(g_screen_work_image));
    if (fade_in_raw_image(g_screen_work_image, kLogoPeriod) == -1) return -1;
    draw_logo(g_back_buffer_surface);
    if (present_frame(1) == -1) return -1;

    clear_input();
    if (wait_ms(kLogoPauseMs) == -1) return -1;
    if (fade_out_to_black(kLogoPeriod) == -1) return -1;

    play_effect(kEffectTitlePicture, 0);
    copy_raw_image_to_surface(g_scene_raw_images[0], surface_of_raw_image(g_screen_work_image));
    if (blinds_in(surface_of_raw_image(g_screen_work_image), kBlindsWeight, kBlindsPeriod) == -1)
        return -1;

    clear_input();
    if (start_title_animation() == -1) return -1;

    take_input_snapshot();
    draw_title_frame();
    if (present_frame(1) == -1) return -1;
    if (wait_ms(kTitleBeforePromptMs) == -1) return -1;
    clear_input();

    set_frame_callback(title_menu_frame);
    g_screen_state.menu_click = title_menu_click;
    int answer = show_message_window(0, start_prompt(), kMessageTwoButtons, kEffectConfirm);
    if (answer == -1 || answer == 1) return -1;

    for (;;) {
        std::uint32_t count = 0;
        // Read once either side of the pass, never inside it.
        const host::CpuTimes before = host::cpu_times();
        if (measure_frames(kMeasurePassMs, &count) == -1) return -1;
        const double others = host::others_share(before, host::cpu_times());
        char text[1024];
        format_score_text(count, text, sizeof text);
        host::backend().note("score", std::to_string(count));
        // Kept once the pass is over: nothing of it runs while frames are counted.
        keep_title_score(count, kMeasurePassMs, others);
        if (show_message_window(0, text, kMessageOneButton, kEffectConfirm) == -1) return -1;
        clear_input();
        answer = show_message_window(0, again_prompt(), kMessageTwoButtons, kEffectConfirm);
        if (answer == -1 || answer == 1) return -1;
    }
}
