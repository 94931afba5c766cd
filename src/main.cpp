// teskarn-bench: the program on the desktop backend.
#include <cstdio>

#include "app/entry.h"
#include "host/sdl/sdl_backend.h"

int main() {
    host::SdlBackend backend;
    if (!backend.ok()) {
        std::fprintf(stderr, "teskarn-bench: cannot open the display: %s\n", backend.error().c_str());
        return 1;
    }
    return run_program(backend);
}
