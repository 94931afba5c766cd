// The scripted backend: a virtual clock, input events released at their virtual times,
// dialog answers from a script, and a record of what the program showed and wrote. The whole
// program runs on it in tests, without a display.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/backend.h"

namespace host {

// One scripted input event, in client coordinates of the main window where it has a position.
struct ScriptedEvent {
    enum class Type {
        key_down,      // a = virtual key
        key_up,        // a = virtual key
        sys_key_down,  // a = virtual key (with Alt)
        sys_key_up,
        mouse_move,   // a, b = client x, y
        button_down,  // a = 1 left, 2 right, 3 middle; at the last mouse position
        button_up,
        focus_lost,
        focus_gained,
        minimise,
        restore,
        close,         // the user closes the window
        display_depth  // a = bits per pixel
    };
    std::uint32_t time = 0;
    Type type = Type::key_down;
    int a = 0;
    int b = 0;
};

struct PresentRecord {
    std::uint32_t time = 0;
    std::uint64_t hash = 0;  // FNV-1a of the 800 x 600 pixels
};

class HeadlessBackend : public Backend {
  public:
    HeadlessBackend();

    // Script
    void set_clock(std::uint32_t ms) { clock_ = ms; }
    void advance(std::uint32_t ms);
    void set_present_cost(std::uint32_t ms) { present_cost_ = ms; }
    void add_event(const ScriptedEvent& e);  // kept in time order
    void add_dialog_answer(int answer) { answers_.push_back(answer); }
    void set_metrics(const ScreenMetrics& m) { metrics_ = m; }
    void set_free_disk_bytes(std::uint64_t b) { free_disk_ = b; }
    void set_executable_path(const std::string& p) { exe_path_ = p; }
    void set_lock_folder(const std::string& p) { lock_folder_ = p; }
    void set_buttons_swapped(bool s) { swapped_ = s; }
    void set_audio_fails(bool f) { audio_fails_ = f; }
    // Virtual time after which a program still waiting is stopped (the script is exhausted).
    void set_time_limit(std::uint32_t ms) { time_limit_ = ms; }
    // Called on every present with the pixels (tests look at frames).
    std::function<void(const std::uint16_t*, int, int)> on_present;
    // Called when a dialog is shown, before it is answered.
    std::function<void(const DialogRequest&)> on_dialog;
    // Called on every note, as it is made.
    std::function<void(const std::string&, const std::string&)> on_note;
    // Called after every step of the virtual clock with the time elapsed since the start.
    std::function<void(std::uint64_t)> on_advance;
    // Off: notes and present records are only passed to the callbacks, not kept, so that a
    // long run holds no growing record of its own.
    void set_keep_records(bool keep) { keep_records_ = keep; }
    // Schedules an event relative to the time elapsed so far (for reactions to the program).
    void add_event_after(std::uint32_t delay_ms, ScriptedEvent e);

    // Record
    const std::vector<DialogRequest>& dialogs() const { return dialogs_; }
    const std::vector<std::string>& files_written() const { return files_; }
    const std::vector<PresentRecord>& presents() const { return presents_; }
    std::uint64_t present_count() const { return presents_total_; }
    const std::vector<std::uint16_t>& last_frame() const { return last_frame_; }
    bool timed_out() const { return timed_out_; }
    int windows_created() const { return windows_created_; }
    // The icon resource the main window was given, 0 for none.
    int main_window_icon() const { return main_window_icon_; }
    // The native window the main window was made as: its client rectangle on the desktop and
    // its styles.
    struct NativeFrame {
        int x = 0, y = 0, width = 0, height = 0;
        std::uint32_t style = 0, ex_style = 0;
    };
    const NativeFrame& main_window_frame() const { return main_window_frame_; }
    // Scripted events taken from the script so far, and those of them that found the window.
    std::uint64_t events_released() const { return events_released_; }
    std::uint64_t events_delivered() const { return events_delivered_; }
    std::uint64_t elapsed_ms() const { return elapsed_; }
    bool audio_open() const { return audio_open_; }

    // Backend
    std::uint32_t now_ms() override;
    void sleep_ms(std::uint32_t ms) override;
    bool create_native_window(HWND hwnd, const char* title, int x, int y, int width, int height,
                              std::uint32_t style, std::uint32_t ex_style) override;
    void destroy_native_window(HWND hwnd) override;
    void show_native_window(HWND hwnd) override;
    void raise_native_window(HWND) override {}
    void set_native_enabled(HWND, bool) override {}
    void set_native_icon(HWND hwnd, int resource) override;
    void pump_events() override;
    void wait_events() override;
    void present(HWND hwnd, const std::uint16_t* pixels, int width, int height) override;
    int show_dialog(HWND owner, const DialogRequest& request) override;
    ScreenMetrics screen_metrics() override { return metrics_; }
    POINT cursor_position() override;
    POINT client_origin(HWND hwnd) override;
    void set_cursor_visible(HWND, bool) override {}
    void capture_mouse(HWND, bool) override {}
    void stop_text_input(HWND) override {}
    std::uint64_t free_disk_bytes() override { return free_disk_; }
    std::string executable_path() override { return exe_path_; }
    bool swap_mouse_buttons(bool swap) override;
    bool open_audio() override;
    void close_audio() override { audio_open_ = false; }
    void file_written(const std::string& path) override { files_.push_back(path); }
    void note(const std::string& what, const std::string& detail) override;
    const std::vector<std::string>& notes() const { return notes_; }
    std::string lock_folder() override { return lock_folder_; }

  private:
    void release_due_events();
    void deliver(const ScriptedEvent& e);
    void check_time_limit();

    std::uint32_t clock_ = 0;
    std::uint32_t bare_clock_reads_ = 0;  // clock reads since the clock last moved
    bool keep_records_ = true;
    std::uint64_t events_released_ = 0;
    std::uint64_t events_delivered_ = 0;
    std::uint64_t elapsed_ = 0;  // virtual time since the start, for the limit
    std::uint32_t present_cost_ = 1;
    std::uint32_t time_limit_ = 3600000;
    std::deque<ScriptedEvent> events_;
    std::deque<int> answers_;
    ScreenMetrics metrics_;
    std::uint64_t free_disk_ = 1ull << 34;
    std::string exe_path_ = "/tmp/teskarn-headless/teskarn-bench";
    std::string lock_folder_ = "/tmp";
    bool swapped_ = false;
    bool audio_fails_ = false;
    bool audio_open_ = false;
    bool timed_out_ = false;
    int windows_created_ = 0;
    int main_window_icon_ = 0;
    NativeFrame main_window_frame_;
    HWND main_window_ = nullptr;
    POINT window_origin_;
    POINT mouse_;  // client coordinates
    bool buttons_down_[3] = {false, false, false};
    std::vector<DialogRequest> dialogs_;
    std::vector<std::string> files_;
    std::vector<std::string> notes_;
    std::vector<PresentRecord> presents_;
    std::uint64_t presents_total_ = 0;
    std::vector<std::uint16_t> last_frame_;
};

}  // namespace host
