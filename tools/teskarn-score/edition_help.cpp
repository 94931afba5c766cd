/*
 * Returns the help texts that differ by platform, choosing them at compile time on _WIN32. Each
 * function returns a string literal that the caller prints as it is.
 */
#include "edition_help.h"

#ifdef _WIN32

const char* window_help() {
    return "Measures the benchmark's title frame in a real window on the Windows desktop: counts\n"
           "the frames drawn and presented in 6000 ms, as the benchmark's own measurement does,\n"
           "with no logo, prompts or input.\n";
}

// On Windows only TESKARN_PRESENT_THREADS is offered, and "unset" acts as 0.
const char* present_help() {
    return "  TESKARN_PRESENT_THREADS=0|1\n"
           "                       0 or unset: each frame converted on the drawing thread; 1: on\n"
           "                       a second thread while the next frame is drawn\n";
}

// The doubled backslashes print as single ones, giving a Windows path under %LOCALAPPDATA%.
const char* history_folder_help() {
    return "Every run is kept as one result file in the results history:\n"
           "%LOCALAPPDATA%\\TESKARN Bench\\results.\n";
}

#else

const char* window_help() {
    return "Measures the benchmark's title frame without a desktop: counts the frames drawn and\n"
           "presented in 6000 ms, as the benchmark's own measurement does, with no logo, prompts\n"
           "or input. In a desktop it measures in a real window; without a display, in SDL's\n"
           "offscreen video driver.\n";
}

// Here TESKARN_PRESENT also chooses how frames reach the window, and leaving
// TESKARN_PRESENT_THREADS unset picks the faster measured choice.
const char* present_help() {
    return "  TESKARN_PRESENT=surface|software|opengl|opengles2\n"
           "                       how frames reach the window (unset: the X server's shared\n"
           "                       memory where it takes them, else the window surface)\n"
           "  TESKARN_PRESENT_THREADS=0|1\n"
           "                       0: each frame converted on the drawing thread; 1: always on a\n"
           "                       second thread; unset: on a second thread where that is\n"
           "                       measured faster\n";
}

// The folder follows $XDG_DATA_HOME, falling back to ~/.local/share when that is not set.
const char* history_folder_help() {
    return "Every run is kept as one result file in the results history:\n"
           "$XDG_DATA_HOME/teskarn-bench/results (else ~/.local/share/teskarn-bench/results).\n";
}

#endif
