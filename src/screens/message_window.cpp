/*
 * Shows a modal question box over the current screen and returns which of its one or two buttons
 * was chosen. show_message_window draws the shadowed box, button plates, labels and text once into
 * the screen work image and sets up both Button entries. It then runs message_frame each step.
 * Every frame restores the back buffer from that work image, so only the highlight from
 * message_button_painter is drawn anew. decide_message_answer merges a finished click with the key
 * choice and plays the matching effect.
 */
#include "screens/message_window.h"

#include "app/frame_services.h"
#include "app/hotkeys.h"
#include "app/input.h"
#include "host/host.h"
#include "host/sjis.h"
#include "render/back_buffer.h"
#include "render/blit.h"
#include "render/pixel_math.h"
#include "render/rect_ops.h"
#include "render/scene_images.h"
#include "screens/transitions.h"
#include "sound/sound_service.h"
#include "text/system_text.h"

MessageWindowState g_message_window;

namespace {

constexpr int kButtonWidth = 94;
constexpr int kButtonHeight = 24;
constexpr int kButtonTop = 138;
constexpr int kLeftButtonX = 106;
constexpr int kRightButtonX = 236;
constexpr int kSingleButtonX = 169;
constexpr int kTextX = 40;
constexpr int kTextY = 50;
constexpr std::uint16_t kMessagePeriod = 33;

enum MessageFrame : std::uint32_t {
    kFrameBox = 0,
    kFramePlate = 1,
    kFrameLabelOk = 2,
    kFrameLabelYes = 4,
    kFrameLabelNo = 5,
};

void no_hover(Button*, int) {}

bool two_buttons() {
    return g_message_window.kind == kMessageTwoButtons;
}

}  // namespace

// A triangle wave over 32 frames: t 0 gives 0.085 and t 16 peaks at 0.425; t 20 gives d 10, folded
// to 6, so 0.34.
float hover_opacity(std::uint32_t frame_counter) {
    int t = static_cast<int>(static_cast<std::int32_t>(frame_counter) % 32);
    float d = static_cast<float>(t) / 2.0f;
    if (d >= 8.0f) d = 16.0f - d;
    return (d + 2.0f) * 0.0425f;
}

// Idle and disabled buttons draw nothing, leaving the plate already in the work image. The
// highlight is a fill inset by 2 pixels plus two frames one pixel apart.
void message_button_painter(const Surface& target, Button& b, std::uint32_t frame_counter) {
    float opacity;
    switch (b.state) {
        case kButtonHover:
            opacity = hover_opacity(frame_counter);
            break;
        case kButtonPressed:
        case kButtonClicked:
            opacity = 0.34f;
            break;
        default:
            return;
    }
    fill_rect_blend(target, b.x + 2, b.y + 2, b.width - 4, b.height - 4, 230, 254, 128, opacity);
    frame_rect_blend(target, b.x, b.y, b.width, b.height, 200, 210, 138, 0.9f);
    frame_rect_blend(target, b.x + 1, b.y + 1, b.width - 2, b.height - 2, 180, 200, 100, 0.5f);
}

int decide_message_answer(int choice, const Surface& target) {
    MessageWindowState& mw = g_message_window;
    // With choice 0 and no finished click the answer is 0 and the buttons keep their hover or
    // press state.
    update_buttons(target, mw.buttons, 2, (g_input.buttons & kInputLeft) != 0);
    int index;
    if (g_button_manager.press_phase == kPressClicked) {
        index = g_button_manager.hot_index;  // a completed click wins over a key
    } else if (choice == 1 || choice == 2) {
        index = choice - 1;
    } else {
        return 0;
    }
    // Clearing the manager drops the click, which update_buttons would otherwise keep reporting.
    reset_buttons(mw.buttons);
    if (index == 0) {
        if (mw.confirm_effect >= 0) play_effect(mw.confirm_effect, 0);
        return 1;
    }
    // In a one-button box the second choice still answers 2 but plays the confirm effect, since
    // there is no cancel button.
    play_effect(two_buttons() ? mw.cancel_effect : mw.confirm_effect, 0);
    return 2;
}

int message_frame(int) {
    take_input_snapshot();
    ++g_frame_counter;
    // Restoring the back buffer each frame keeps the blended highlight from piling up over earlier
    // frames.
    copy_raw_image_out(g_screen_work_image, g_back_buffer_surface.pixels);
    // With two buttons the right mouse button is ignored, so only Escape picks the second one.
    if (two_buttons()) g_input.buttons &= ~kInputRight;
    int choice = 0;
    if (g_input.buttons & (kInputRight | kInputEscape)) {
        choice = 2;
    } else if (g_input.buttons & (kInputSpace | kInputEnter)) {
        choice = 1;
    }
    int answer = decide_message_answer(choice, g_back_buffer_surface);
    draw_cursor();
    check_hotkeys();
    return answer;
}

int show_message_window(int offset_y, const char* text, int kind, int confirm_effect) {
    RawImage& work = g_screen_work_image;
    // Without a work image nothing is shown and 0 is returned, the same value as a first-button
    // answer.
    if (work.pixels == nullptr) return 0;
    MessageWindowState& mw = g_message_window;
    mw.kind = kind;
    mw.confirm_effect = confirm_effect;
    mw.cancel_effect = kEffectCancel;
    host::backend().note("message", host::cp932_to_utf8(text ? text : ""));

    const CV12HF& box = g_message_box_image;
    int w = 0, h = 0;
    if (box.loaded() && box.frame_count() > 0) {
        V12Frame f = box.frame(kFrameBox);
        w = f.width;
        h = f.height;
    }
    // A missing box frame leaves w and h at 0, so the anchor is the screen centre. A 400 x 200 box
    // lands at 200, 200 plus offset_y.
    mw.x = (800 - w) / 2;
    mw.y = (600 - h) / 2 + offset_y;
    int x = mw.x, y = mw.y;

    copy_raw_image_in(work, g_back_buffer_surface.pixels);
    Surface ws = surface_of_raw_image(work);
    const std::uint16_t* shadow = brightness_table(7);
    // Two shaded copies offset by 3 and 4 pixels form the shadow, and the box is drawn over them.
    shade_frame(box, ws, ws, x + 3, y + 3, shadow);
    shade_frame(box, ws, ws, x + 4, y + 4, shadow);
    draw_frame(box, kFrameBox, ws, ws, x, y);

    // Clears whatever button the previous box left hot before the states are rewritten.
    reset_buttons(mw.buttons);
    Button& first = mw.buttons[0];
    Button& second = mw.buttons[1];
    first.state = kButtonIdle;
    second.state = two_buttons() ? kButtonIdle : kButtonDisabled;
    first.y = second.y = y + kButtonTop;
    second.x = x + kRightButtonX;
    first.x = x + (two_buttons() ? kLeftButtonX : kSingleButtonX);
    for (Button& b : mw.buttons) {
        b.width = kButtonWidth;
        b.height = kButtonHeight;
        b.painter = message_button_painter;
    }
    if (two_buttons()) {
        draw_frame(box, kFramePlate, ws, ws, x + kLeftButtonX, y + kButtonTop);
        draw_frame_smooth(box, kFrameLabelYes, ws, ws, x + kLeftButtonX, y + kButtonTop);
        draw_frame(box, kFramePlate, ws, ws, x + kRightButtonX, y + kButtonTop);
        draw_frame_smooth(box, kFrameLabelNo, ws, ws, x + kRightButtonX, y + kButtonTop);
    } else {
        draw_frame(box, kFramePlate, ws, ws, x + kSingleButtonX, y + kButtonTop);
        draw_frame_smooth(box, kFrameLabelOk, ws, ws, x + kSingleButtonX, y + kButtonTop);
    }
    draw_message_text(ws, text, x + kTextX, y + kTextY);

    // A pointer already resting on a button starts it in the hover state, without a hover sound.
    HoverCallback previous = set_hover_callback(no_hover);
    // This pass records last_hover_index, so the first frame calls no hover callback for a button
    // already under the pointer.
    decide_message_answer(0, g_back_buffer_surface);
    set_hover_callback(previous);

    // The finished box replaces the back buffer, covering what the pass above painted.
    copy_raw_image_out(work, g_back_buffer_surface.pixels);
    clear_input();
    int rc = run_step_animation(message_frame, kMessagePeriod);
    if (rc == -1) return -1;
    if (present_frame(1) == -1) return -1;
    if (wait_ms(10) == -1) return -1;
    clear_input();
    if (two_buttons()) stop_voice_slots();
    // An rc of 1 or 2 from the frames becomes 0 or 1. Voice slots stop only after a two-button
    // question.
    return rc - 1;
}
