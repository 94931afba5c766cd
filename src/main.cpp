// teskarn-bench: the program on the platform's desktop backend.
#include <cstdio>
#include <string>

#include "host/desktop.h"
#include "host/system_info.h"
#include "program/command_line.h"
#include "program/entry.h"

int main(int argc, char** argv) {
    if constexpr (host::kAnswersHelpOptions) {
        switch (standard_option(argc, argv)) {
            case StandardOption::help:
                std::fputs(bench_usage(), stdout);
                return 0;
            case StandardOption::version:
                std::printf("teskarn-bench %s\n", TESKARN_VERSION);
                return 0;
            case StandardOption::none:
                break;
        }
    }
    host::DesktopOptions options;
    // A terminal, where there is one, is told the score of every pass, and why there is no sound.
    options.hooks.note = [](const std::string& what, const std::string& detail) {
        if (what == "score") {
            std::printf("teskarn-bench: %s frames in 6000 ms\n", detail.c_str());
            std::fflush(stdout);
        } else if (what == "sound") {
            std::fprintf(stderr, "teskarn-bench: %s\n", detail.c_str());
        }
    };
    host::DesktopStart start = host::create_desktop_backend(options);
    if (!start.backend) {
        std::fprintf(stderr, "teskarn-bench: %s\n", start.error.c_str());
        return 1;
    }
    return run_program(*start.backend);
}
