#include "app/hotkeys.h"

#include <cstdio>
#include <string>

#include "app/input.h"
#include "core/message_box.h"
#include "core/status.h"
#include "data/paths.h"
#include "data/save_data.h"
#include "host/edition.h"
#include "host/host.h"
#include "host/sjis.h"
#include "render/screenshot.h"
#include "window/cwind_main.h"

namespace {

constexpr int kVkV = 'V';
constexpr int kVkT = 'T';
constexpr std::uint16_t kF8Only = 0x80;

// The credit lines below the version: the edition, then where its source is.
// Followed by the edition's own guide.
constexpr const char* kSource = "Source: the teskarn-bench repository";

}  // namespace

int check_hotkeys() {
    if (g_input.buttons & kInputCtrl) {
        if (key_held(kVkV)) {
            char text[1024];
            std::snprintf(text, sizeof text, "Game Version : %s\n\n%s\n%s (%s)", kGameVersion,
                          host::edition_name(), kSource, host::edition_readme());
            show_message_box(kBoxOk, text, window_title());
            clear_input();
            return 0;
        }
        if (play_time() != 0 && key_held(kVkT)) {
            show_play_time();
            return 0;
        }
    }
    if (g_main_window.function_keys == kF8Only) {
        // The first folder that takes the whole picture keeps it; a failed try leaves nothing.
        for (const std::string& path : user_file_paths("scr_shot.bmp")) {
            if (save_screenshot(g_main_window.back_buffer, path.c_str()) == 0) break;
        }
        clear_input();
    }
    return 0;
}

void show_play_time() {
    update_play_time();
    std::uint32_t s = play_time();
    std::uint32_t minutes_total = s / 60;
    show_formatted_message(host::sjis("プレイ時間 ＝ %d時間%02d分%02d秒"),
                           static_cast<int>(s / 3600), static_cast<int>(minutes_total % 60),
                           static_cast<int>(s % 60));
    clear_input();
}
