#include "score_console.h"

#include <cstdio>

void print_line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void print_text(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void print_error(const std::string& message) {
    std::fprintf(stderr, "teskarn-score: %s\n", message.c_str());
}

int fail(const std::string& message) {
    print_error(message);
    return kStatusFailed;
}

void flush_output() {
    std::fflush(stdout);
}
