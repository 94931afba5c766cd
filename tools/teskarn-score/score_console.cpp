/*
 * Sends each of the tool's lines through host::write_text, to standard output, or to standard
 * error with the tool's name in front; fail reports a message and returns kStatusFailed.
 */
#include "score_console.h"

#include "host/console_text.h"

void print_line(const std::string& line) {
    host::write_text(host::OutputStream::out, line + '\n');
}

void print_text(const std::string& text) {
    host::write_text(host::OutputStream::out, text);
}

bool output_shows(const std::string& text) {
    return host::console_shows(host::OutputStream::out, text);
}

void print_error(const std::string& message) {
    host::write_text(host::OutputStream::err, "teskarn-score: " + message + '\n');
}

int fail(const std::string& message) {
    print_error(message);
    return kStatusFailed;
}

void flush_output() {
    std::fflush(stdout);
}
