// SDL events to window messages, as a pure function of the event and a little state, so that the
// mapping is tested without a display. The backend looks up the target window and posts.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <span>

#include "host/win_types.h"

namespace host {

struct TranslateState {
    std::uint16_t modifiers = 0;  // SDL_Keymod as of the last key event
    int mouse_x = 0;              // last pointer position, client coordinates
    int mouse_y = 0;
    WPARAM buttons = 0;  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON held
    // The event's window is minimised, as its own minimise and restore events left it (they
    // are what set and clear SDL_WINDOW_MINIMIZED); the backend keeps one per window.
    bool minimised = false;

    // Filled by the backend for the event's window and display before translating.
    int origin_x = 0;  // screen position of the client area (wheel messages carry screen points)
    int origin_y = 0;
    int client_width = 800;
    int client_height = 600;
    int display_bits = 32;
    int display_width = 1024;
    int display_height = 768;
};

struct TranslatedMessage {
    std::uint32_t message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct KeyStateChange {
    int vk = 0;
    bool down = false;
};

struct Translation {
    enum class Target {
        none,          // nothing to deliver
        event_window,  // the window of `window_id`
        main_window,   // the first window the program created (quit request, display change)
    };
    Target target = Target::none;
    std::uint32_t window_id = 0;
    bool invalidate = false;  // the window's contents were lost: repaint it
    bool input = false;       // keyboard or mouse input, which a disabled window does not get

    // At most three messages and three key changes come from one event.
    std::array<TranslatedMessage, 3> message_store{};
    std::size_t message_count = 0;
    std::array<KeyStateChange, 3> key_store{};
    std::size_t key_count = 0;

    std::span<const TranslatedMessage> messages() const {
        return {message_store.data(), message_count};
    }
    std::span<const KeyStateChange> keys() const { return {key_store.data(), key_count}; }
    void add(std::uint32_t message, WPARAM w, LPARAM l) {
        message_store[message_count++] = {message, w, l};
    }
    void add_key(int vk, bool down) { key_store[key_count++] = {vk, down}; }
};

// Virtual-key code of a key, 0 for keys the program has no code for. Letters and digits follow
// the layout (the key labelled A is 'A'), falling back to the key position for other scripts.
int virtual_key(const SDL_Keysym& key);

// Mouse-wheel travel of one notch, as the program's window system counts it.
inline constexpr int WHEEL_DELTA = 120;

Translation translate_event(const SDL_Event& event, TranslateState& state);

}  // namespace host
