// The hotkeys tested on every pass of the running scene and of the message window: the version
// box (Ctrl+V), the play-time box (Ctrl+T) and the screenshot key (F8).
#pragma once

int check_hotkeys();
void show_play_time();

inline constexpr const char* kGameVersion = "1.00";
