/*
 * Implements the backend for tests on a virtual clock that moves only through advance, which
 * sleeps, presents, waits and spinning clock reads call. Scripted events are kept in time order
 * and released once the elapsed virtual time reaches them, then posted as window messages to the
 * main window. Presents, dialogs, notes and written files are recorded for tests to inspect.
 * clock_ is what the program reads and may start anywhere, while elapsed_ counts only advances and
 * drives both the event times and the time limit, which closes the main window once.
 */
#include "host/headless/headless_backend.h"

#include <algorithm>

#include "host/host.h"

namespace host {
namespace {

// Eight bytes at a time are combined into a little-endian word, then any leftover bytes are hashed
// one by one; 800 x 600 pixels are 960000 bytes, exactly 120000 words, with no leftover.
std::uint64_t hash_frame(const std::uint16_t* pixels, std::size_t count) {
    // FNV-1a over 64-bit words: cheap enough to run on every present of a measurement pass.
    std::uint64_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(pixels);
    std::size_t n = count * 2;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w = 0;
        for (int k = 0; k < 8; ++k) w |= static_cast<std::uint64_t>(bytes[i + k]) << (8 * k);
        h = (h ^ w) * 1099511628211ull;
    }
    for (; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// Indices are logical buttons: 0 left, 1 right, 2 middle.
WPARAM mouse_flags(const bool down[3]) {
    WPARAM w = 0;
    if (down[0]) w |= MK_LBUTTON;
    if (down[1]) w |= MK_RBUTTON;
    if (down[2]) w |= MK_MBUTTON;
    return w;
}

// Caps presents_ only; present_count goes on counting every present.
constexpr std::size_t kMaxPresentRecords = 100000;
// Clock reads in a row without the clock moving before the reader counts as spinning. Every
// paced path sleeps or presents long before this.
constexpr std::uint32_t kSpinReads = 64;

}  // namespace

HeadlessBackend::HeadlessBackend() = default;

// The limit is checked before on_advance, so the callback already sees any WM_CLOSE posted for
// this step.
void HeadlessBackend::advance(std::uint32_t ms) {
    clock_ += ms;
    elapsed_ += ms;
    bare_clock_reads_ = 0;
    check_time_limit();
    if (on_advance) on_advance(elapsed_);
}

// Reads 1 to 64 are free; read 65 advances by the present cost (1 ms if that is 0), and since the
// counter is then held at 64 every further read advances too, until something resets it.
std::uint32_t HeadlessBackend::now_ms() {
    // A loop that only reads the clock (a measurement pass while minimised neither presents
    // nor pumps) would never see virtual time pass: charge it a frame's time once it clearly
    // spins.
    if (++bare_clock_reads_ > kSpinReads) {
        advance(present_cost_ > 0 ? present_cost_ : 1);
        bare_clock_reads_ = kSpinReads;  // every further bare read costs the same
    }
    return clock_;
}

// on_note always runs; the text is kept only while records are on.
void HeadlessBackend::note(const std::string& what, const std::string& detail) {
    if (on_note) on_note(what, detail);
    if (keep_records_) notes_.push_back(what + " " + detail);
}

void HeadlessBackend::add_event_after(std::uint32_t delay_ms, ScriptedEvent e) {
    // Based on elapsed_ rather than clock_, because release compares event times with elapsed_.
    e.time = static_cast<std::uint32_t>(elapsed_) + delay_ms;
    add_event(e);
}

void HeadlessBackend::check_time_limit() {
    // Fires once, and only when elapsed time is strictly past the limit.
    if (timed_out_ || elapsed_ <= time_limit_) return;
    // The script is over and the program still runs: close it the way a user would.
    timed_out_ = true;
    if (is_window(main_window_)) post_message(main_window_, WM_CLOSE, 0, 0);
}

void HeadlessBackend::add_event(const ScriptedEvent& e) {
    // upper_bound places a new event after those with the same time, so equal-time events keep the
    // order they were added in.
    auto it = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](std::uint32_t t, const ScriptedEvent& x) { return t < x.time; });
    events_.insert(it, e);
}

void HeadlessBackend::sleep_ms(std::uint32_t ms) {
    advance(ms);
}

// Only the first window, or one made after the main window is gone, becomes the main window;
// others are only counted.
bool HeadlessBackend::create_native_window(HWND hwnd, const char*, int x, int y, int width,
                                           int height, std::uint32_t style,
                                           std::uint32_t ex_style) {
    ++windows_created_;
    if (main_window_ == nullptr || !is_window(main_window_)) {
        main_window_ = hwnd;
        main_window_icon_ = 0;
        window_origin_ = {x, y};
        main_window_frame_ = {x, y, width, height, style, ex_style};
    }
    return true;
}

void HeadlessBackend::set_native_icon(HWND hwnd, int resource) {
    if (hwnd == main_window_) main_window_icon_ = resource;
}

void HeadlessBackend::destroy_native_window(HWND hwnd) {
    if (hwnd == main_window_) main_window_ = nullptr;
}

void HeadlessBackend::show_native_window(HWND hwnd) {
    // A desktop makes a newly shown window the foreground one.
    if (hwnd == main_window_) {
        post_message(hwnd, WM_ACTIVATEAPP, 1, 0);
        post_message(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    }
}

void HeadlessBackend::release_due_events() {
    // Events due while no main window exists are still taken and applied to input state; only
    // events_delivered skips them.
    while (!events_.empty() && events_.front().time <= elapsed_) {
        ScriptedEvent e = events_.front();
        events_.pop_front();
        ++events_released_;
        if (is_window(main_window_)) ++events_delivered_;
        deliver(e);
        bare_clock_reads_ = 0;  // posting stamps each message with the time
    }
}

void HeadlessBackend::deliver(const ScriptedEvent& e) {
    // Without a window the input state, mouse position, buttons and display depth still change;
    // only the messages are dropped.
    HWND w = is_window(main_window_) ? main_window_ : nullptr;
    auto post = [&](std::uint32_t m, WPARAM wp, LPARAM lp) {
        if (w != nullptr) post_message(w, m, wp, lp);
    };
    // Button messages are posted only while the last mouse position lies in the 800 x 600 client
    // area; moves are posted anywhere.
    bool inside = mouse_.x >= 0 && mouse_.y >= 0 && mouse_.x < 800 && mouse_.y < 600;
    switch (e.type) {
        case ScriptedEvent::Type::key_down:
        case ScriptedEvent::Type::sys_key_down:
            input_key_state(e.a, true);
            post(e.type == ScriptedEvent::Type::key_down ? WM_KEYDOWN : WM_SYSKEYDOWN,
                 static_cast<WPARAM>(e.a), 1);
            break;
        case ScriptedEvent::Type::key_up:
        case ScriptedEvent::Type::sys_key_up:
            input_key_state(e.a, false);
            post(e.type == ScriptedEvent::Type::key_up ? WM_KEYUP : WM_SYSKEYUP,
                 static_cast<WPARAM>(e.a), static_cast<LPARAM>(0xC0000001u));
            break;
        case ScriptedEvent::Type::mouse_move:
            mouse_ = {e.a, e.b};
            post(WM_MOUSEMOVE, mouse_flags(buttons_down_), make_lparam(e.a, e.b));
            break;
        case ScriptedEvent::Type::button_down:
        case ScriptedEvent::Type::button_up: {
            // Buttons outside 1 to 3 are ignored entirely.
            if (e.a < 1 || e.a > 3) break;
            bool down = e.type == ScriptedEvent::Type::button_down;
            static constexpr int kVk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
            static constexpr std::uint32_t kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN,
                                                       WM_MBUTTONDOWN};
            static constexpr std::uint32_t kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
            // Scripted buttons are physical: the asynchronous state reports them as they are,
            // messages carry the logical button after the user's swap.
            int physical = e.a - 1;
            // With buttons swapped, a physical left press sets VK_LBUTTON but posts
            // WM_RBUTTONDOWN; the middle button is never swapped.
            int logical = (swapped_ && physical < 2) ? 1 - physical : physical;
            buttons_down_[logical] = down;
            input_key_state(kVk[physical], down);
            if (inside) {
                post(down ? kDown[logical] : kUp[logical], mouse_flags(buttons_down_),
                     make_lparam(mouse_.x, mouse_.y));
            }
            break;
        }
        case ScriptedEvent::Type::focus_lost:
            post(WM_ACTIVATE, WA_INACTIVE, 0);
            post(WM_ACTIVATEAPP, 0, 0);
            break;
        case ScriptedEvent::Type::focus_gained:
            post(WM_ACTIVATEAPP, 1, 0);
            post(WM_ACTIVATE, WA_ACTIVE, 0);
            break;
        case ScriptedEvent::Type::minimise:
            post(WM_SIZE, SIZE_MINIMIZED, 0);
            post(WM_ACTIVATE, WA_INACTIVE | (1u << 16), 0);
            post(WM_ACTIVATEAPP, 0, 0);
            break;
        case ScriptedEvent::Type::restore:
            post(WM_SIZE, SIZE_RESTORED, make_lparam(800, 600));
            post(WM_ACTIVATEAPP, 1, 0);
            post(WM_ACTIVATE, WA_ACTIVE, 0);
            break;
        case ScriptedEvent::Type::close:
            // Sent as the system close command rather than WM_CLOSE, so the program's own handling
            // of that command runs first.
            post(WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case ScriptedEvent::Type::display_depth:
            // Updated before posting, so a handler that reads screen_metrics sees the new depth.
            metrics_.bits_per_pixel = e.a;
            post(WM_DISPLAYCHANGE, static_cast<WPARAM>(e.a),
                 make_lparam(metrics_.width, metrics_.height));
            break;
    }
}

// Pumping is not a bare spin, so the counter is reset; the clock itself is not moved here.
void HeadlessBackend::pump_events() {
    bare_clock_reads_ = 0;
    release_due_events();
}

void HeadlessBackend::wait_events() {
    // Nothing is pending: jump the clock to the next scripted event, or creep forward until the
    // time limit closes the program.
    if (!events_.empty() && events_.front().time > elapsed_) {
        // With elapsed time 500 and the next event at 1200, the clock jumps 700; an event already
        // due causes no jump.
        advance(static_cast<std::uint32_t>(events_.front().time - elapsed_));
    } else if (events_.empty()) {
        advance(1000);
    }
    release_due_events();
}

// The record is stamped before the present cost is charged, so it holds the time the frame was
// shown.
void HeadlessBackend::present(HWND, const std::uint16_t* pixels, int width, int height) {
    ++presents_total_;
    std::size_t count = static_cast<std::size_t>(width) * height;
    if (on_present) on_present(pixels, width, height);
    if (keep_records_ && presents_.size() < kMaxPresentRecords)
        presents_.push_back({clock_, hash_frame(pixels, count)});
    last_frame_.assign(pixels, pixels + count);
    advance(present_cost_);
}

// Scripted answers are used in order; once they run out, yes/no dialogs get IDYES and every other
// type IDOK, e.g. MB_OKCANCEL gives IDOK.
int HeadlessBackend::show_dialog(HWND, const DialogRequest& request) {
    dialogs_.push_back(request);
    if (on_dialog) on_dialog(request);
    if (!answers_.empty()) {
        int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    std::uint32_t type = request.type & MB_TYPEMASK;
    return (type == MB_YESNO || type == MB_YESNOCANCEL) ? IDYES : IDOK;
}

POINT HeadlessBackend::cursor_position() {
    // Uses the origin given when the main window was made; it is not updated afterwards.
    return {window_origin_.x + mouse_.x, window_origin_.y + mouse_.y};
}

POINT HeadlessBackend::client_origin(HWND) {
    return window_origin_;
}

bool HeadlessBackend::swap_mouse_buttons(bool swap) {
    bool was = swapped_;
    swapped_ = swap;
    return was;
}

bool HeadlessBackend::open_audio() {
    // Fails only when set_audio_fails was given true.
    audio_open_ = !audio_fails_;
    return audio_open_;
}

}  // namespace host
