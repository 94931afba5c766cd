// The program's entry: start-up checks and initialisation in their order, then the main loop.
#pragma once

#include <string_view>

#include "host/backend.h"

// Runs the whole program on a backend; the result is the exit code.
int run_program(host::Backend& backend);

int create_main_window();
int initialise_runtime();

// True when the program folder lies in "Program Files" right below a drive's root, as in
// C:\Program Files\... (case-sensitive).
bool installed_under_program_files(std::string_view folder);
// Window position for a desktop of the given size: centred, 8 pixels higher when there is room.
void main_window_position(int screen_width, int screen_height, int* x, int* y);

inline constexpr const char* kMutexName = "eNDUNdznlqmJvP_27";
