// The program's entry: start-up checks and initialisation in their order, then the main loop.
#pragma once

#include <string_view>

#include "host/backend.h"
#include "host/host.h"

// Runs the whole program on a backend; the result is the exit code.
int run_program(host::Backend& backend);

// The main window's back buffer, cleared, with the back-buffer surface over it. 0, or -1.
int prepare_back_buffer();
// Creates the main window centred on the desktop (framed when the desktop is wider than 800
// pixels) and keeps its handle as the owner of message boxes. 0, or -1.
int open_main_window(host::WNDCLASSEX& window_class, const char* title);
// The main window's class as the program registers it: its icon, the stock black brush, the
// window title as its name. Kept by the caller as long as the window lives.
host::WNDCLASSEX main_window_class();
// Fonts, back buffer, start-up assets and the window, in that order. 0, or -1.
int create_main_window(host::WNDCLASSEX& window_class);
int initialise_runtime();
// The window, its handle, the scene driver and the input as they are when the program is
// loaded: each test that runs a program in-process starts from here.
void reset_program_state();

// True when the program folder lies in "Program Files" right below a drive's root, as in
// C:\Program Files\... (case-sensitive).
bool installed_under_program_files(std::string_view folder);
// Window position for a desktop of the given size: centred, 8 pixels higher when there is room.
void main_window_position(int screen_width, int screen_height, int* x, int* y);

inline constexpr const char* kMutexName = "eNDUNdznlqmJvP_27";
