// teskarn-bench: the program on the platform's desktop backend.
#include <cstdio>
#include <string>

#include "host/desktop.h"
#include "program/entry.h"

int main() {
    host::DesktopOptions options;
    // A terminal, where there is one, is told the score of every pass.
    options.hooks.note = [](const std::string& what, const std::string& detail) {
        if (what == "score") {
            std::printf("teskarn-bench: %s frames in 6000 ms\n", detail.c_str());
            std::fflush(stdout);
        }
    };
    host::DesktopStart start = host::create_desktop_backend(options);
    if (!start.backend) {
        std::fprintf(stderr, "teskarn-bench: %s\n", start.error.c_str());
        return 1;
    }
    return run_program(*start.backend);
}
