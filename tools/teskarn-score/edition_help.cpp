#include "edition_help.h"

#ifdef _WIN32

const char* window_help() {
    return "It measures in a real window on the Windows desktop.";
}

const char* present_help() {
    return "  TESKARN_PRESENT_THREADS=0|1\n"
           "                       0 or unset: each frame converted on the drawing thread; 1: on\n"
           "                       a second thread while the next frame is drawn\n";
}

#else

const char* window_help() {
    return "On Linux without a display it uses SDL's offscreen video driver.";
}

const char* present_help() {
    return "  TESKARN_PRESENT=surface|software|opengl|opengles2\n"
           "                       how frames reach the window (unset: the X server's shared\n"
           "                       memory where it takes them, else the window surface)\n"
           "  TESKARN_PRESENT_THREADS=0|1\n"
           "                       0: each frame converted on the drawing thread; 1: always on a\n"
           "                       second thread; unset: on a second thread where that is\n"
           "                       measured faster\n";
}

#endif
