#include "program/entry.h"

#include <cstdio>
#include <cstring>

#include "app/background_submit.h"
#include "app/input.h"
#include "core/message_box.h"
#include "core/status.h"
#include "data/assets.h"
#include "data/file_handle.h"
#include "data/le7_archive.h"
#include "data/paths.h"
#include "data/save_data.h"
#include "host/host.h"
#include "host/instance_lock.h"
#include "host/sjis.h"
#include "program/main_loop.h"
#include "render/back_buffer.h"
#include "screens/buttons.h"
#include "sound/sound_service.h"
#include "text/bitmap_font.h"
#include "text/system_text.h"
#include "window/cwind.h"
#include "window/cwind_main.h"

namespace {

constexpr int kProgramIcon = 110;
constexpr std::uint32_t kLowDiskMiB = 10;

const char* memory_text() {
    return host::sjis(
        "メモリが確保できませんでした。\nこれ以上ゲームを続けるのは危険ですので\n強制的に終了します"
        "。");
}

void show_already_running() {
    host::DialogRequest request;
    request.kind = host::DialogRequest::Kind::already_running;
    request.caption = "TESKARN";
    request.text =
        host::sjis("\r\n\r\nゲームを2つ起動する事はできません！\r\n\r\n起動処理を中断します");
    host::backend().show_dialog(nullptr, request);
}

}  // namespace

bool installed_under_program_files(std::string_view folder) {
    return folder.size() >= 16 && folder.substr(3, 13) == "Program Files";
}

void main_window_position(int screen_width, int screen_height, int* x, int* y) {
    *x = screen_width / 2 - 400;
    *y = screen_height / 2 - 300;
    if (*y >= 8) *y -= 8;
}

int prepare_back_buffer() {
    BackBuffer& bb = g_main_window.back_buffer;
    if (create_back_buffer(bb) == -1) return -1;
    clear_back_buffer(bb);
    g_back_buffer_surface = Surface{bb.pixels, 0, 0, kScreenWidth, kScreenHeight, 0};
    return 0;
}

host::WNDCLASSEX main_window_class() {
    host::WNDCLASSEX window_class;
    window_class.hIcon = kProgramIcon;
    window_class.hbrBackground = host::kBlackBrush;
    window_class.lpszClassName = window_title();
    return window_class;
}

int open_main_window(host::WNDCLASSEX& window_class, const char* title) {
    int x, y;
    main_window_position(host::get_system_metrics(host::SM_CXSCREEN),
                         host::get_system_metrics(host::SM_CYSCREEN), &x, &y);
    if (g_main_window.CreateMain(window_class, title, x, y, kScreenWidth, kScreenHeight, 0) == -1) {
        return -1;
    }
    g_main_window_handle = g_main_window.window;
    return 0;
}

int create_main_window(host::WNDCLASSEX& window_class) {
    if (create_fonts() == -1) {
        show_message_box(kBoxErrorIcon,
                         host::sjis("フォントが作成できませんでした。\n強制的に終了します。"),
                         window_title());
        return -1;
    }
    if (prepare_back_buffer() == -1) return -1;
    if (load_startup_assets() == -1) return -1;
    return open_main_window(window_class, window_title());
}

void reset_program_state() {
    reset_window_framework();
    g_main_window.reset();
    g_back_buffer_surface = Surface{};  // it described the buffer just freed
    g_main_window_handle = nullptr;
    reset_main_loop_state();
    reset_input_state();
    reset_button_manager();
}

int initialise_runtime() {
    g_frame_counter = 0;
    flush_key_states();
    start_play_time();
    open_sound(g_main_window_handle);
    reset_music_state();
    if (measure_glyph_widths() == -1) return -1;
    prerender_text_table();
    g_scene_state = kSceneStart;
    return 0;
}

namespace {

// Another instance holds the lock: it is told, and this one ends.
bool another_instance_runs(host::Backend& backend, host::InstanceLock& lock) {
    if (lock.acquire(backend.lock_folder(), kMutexName) !=
        host::InstanceLockResult::already_running)
        return false;
    show_already_running();
    clear_input();
    return true;
}

void warn_when_disk_is_low(host::Backend& backend) {
    auto free_mib = static_cast<std::uint32_t>(backend.free_disk_bytes() >> 20);
    if (free_mib >= kLowDiskMiB) return;
    char text[1024];
    std::snprintf(text, sizeof text,
                  host::sjis("ハードディスクの容量が足りません！\n又はＣＤから起動している為、"
                             "セーブを行えません！\n\n[ now free space = %dMB ]"),
                  static_cast<int>(free_mib));
    show_message_box(kBoxWarningIcon, text, window_title());
}

// Keeps the user's button swap as it was, and remembers it for the input snapshot.
void note_mouse_button_swap() {
    if (host::swap_mouse_button(false)) {
        g_buttons_swapped = 1;
        host::swap_mouse_button(true);
    }
}

void locate_program_folder(host::Backend& backend) {
    std::string exe = backend.executable_path();
    int folder_length = set_program_folder(exe.c_str());
    if (folder_length >= 16 && installed_under_program_files(program_folder())) {
        show_message_box(
            kBoxOk,
            host::sjis("＜警告＞\nProgram "
                       "Files内にインストールされている為、ゲームが正常に動作しない可能性があります"
                       "。\nゲームが動作しない場合は、別のフォルダへインストールしてみてください。"
                       "\n\n※又は、管理者権限で起動することで、正常に動作させることができます。"),
            window_title());
    }
}

// The archive is in the program folder and the display shows more than 256 colours; otherwise
// the user is told why the program ends.
bool can_run_here() {
    const char* archive_path = make_data_path("data.le7");
    if (!data_path_fits(archive_path)) {
        // Any shorter path would name a file in another folder.
        show_archive_not_found(archive_path);
        return false;
    }
    if (file_exists(archive_path) == 0) {
        show_message_box(kBoxOk,
                         host::sjis("ゲームデータが見つかりません！\nこのゲームの元があるフォルダへ"
                                    "コピーしてから、実行してください"),
                         window_title());
        return false;
    }
    if (host::display_bits_per_pixel() == 8) {
        show_message_box(kBoxOk, host::sjis("このゲームは、画面が256色モードでは動作しません。"),
                         window_title());
        return false;
    }
    return true;
}

// The main window with everything it shows from its first frame; false after the message.
bool open_program_window() {
    static host::WNDCLASSEX window_class;
    window_class = main_window_class();
    if (create_main_window(window_class) == 0) return true;
    show_message_box(kBoxErrorIcon,
                     out_of_memory() ? memory_text()
                                     : host::sjis("ウインドウを作成できませんでした。\n又はデー"
                                                  "タファイルのバージョンが違います。"),
                     window_title());
    return false;
}

// Input, play time, sound and text; a failure, or a quit already waiting, closes the window so
// that the main loop ends at once.
void start_runtime() {
    if (drain_messages() == -1) {
        g_main_window.post_close();
    } else if (initialise_runtime() == -1) {
        // Only measuring the fonts can fail here: out of memory, or a font entry too damaged
        // to be measured, which is reported like every other damaged entry.
        if (out_of_memory()) {
            show_message_box(kBoxErrorIcon, memory_text(), window_title());
        } else {
            show_load_failure();
        }
        g_main_window.post_close();
    }
}

}  // namespace

int run_program(host::Backend& backend) {
    host::set_backend(&backend);
    host::InstanceLock lock;
    if (another_instance_runs(backend, lock)) return 0;
    warn_when_disk_is_low(backend);
    note_mouse_button_swap();
    locate_program_folder(backend);
    if (!can_run_here() || !open_program_window()) return 0;
    backend.stop_text_input(g_main_window_handle);
    start_runtime();
    reset_settings();
    silence_sound();
    int exit_code = main_loop();
    // Scores still on their way to the results server get a moment; the rest stay pending.
    finish_background_submit(kExitSubmitGrace);
    // The device goes with the backend, which outlives this call but not static destruction.
    release_sounds();
    return exit_code;
}
