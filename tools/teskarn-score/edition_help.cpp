#include "edition_help.h"

#ifdef _WIN32

const char* window_help() {
    return "It measures in a real window on the Windows desktop.";
}

const char* present_help() {
    return "TESKARN_PRESENT_THREADS=1 converts each frame on a second thread while the next is\n"
           "drawn (by default each is converted on the drawing thread).\n";
}

#else

const char* window_help() {
    return "On Linux without a display it uses SDL's offscreen video driver.";
}

const char* present_help() {
    return "TESKARN_PRESENT=surface|software|opengl|opengles2 chooses how frames reach the "
           "window.\n"
           "TESKARN_PRESENT_THREADS=0|1 converts frames on the drawing thread, or always on a\n"
           "second thread while the next is drawn (unset: the second thread where the run\n"
           "measures it faster).\n";
}

#endif
