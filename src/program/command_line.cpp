/*
 * Answers the two standard options: one scan of the arguments picks out --help or --version, and
 * the usage text is a fixed string that main writes to standard output.
 */
#include "program/command_line.h"

#include <cstring>

// Starts at 1 to skip the program's own name and compares exactly and case-sensitively. The first
// match wins, so "--version --help" gives version, while "--Help" or "--help=x" give none.
StandardOption standard_option(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) return StandardOption::help;
        if (std::strcmp(argv[i], "--version") == 0) return StandardOption::version;
    }
    return StandardOption::none;
}

// Returns a string literal with static storage, so the caller neither frees nor copies it.
const char* bench_usage() {
    return "Usage: teskarn-bench [--help | --version]\n"
           "Opens an 800 x 600 window, shows the title logo and picture, and asks whether to\n"
           "start. A measurement pass draws title frames back to back for 6000 ms and reports\n"
           "the number of frames as the score, with its ratio to the required 120; started from\n"
           "a terminal, it also prints the score of every pass. Answer NO, or close the window,\n"
           "to quit. The data (data.le7) is read from the program's own folder. Any other\n"
           "argument is ignored.\n"
           "\n"
           "  --help      show this text\n"
           "  --version   show the program version\n"
           "\n"
           "Keys: Enter or Space answers YES or OK, Escape NO; Shift (held) unpaced frames and\n"
           "the frame rate; Ctrl+V version; Ctrl+T play time; F8 writes scr_shot.bmp.\n"
           "See teskarn-bench(1).\n";
}
