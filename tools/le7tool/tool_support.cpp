/*
 * Shared helpers for the le7tool subcommands. They provide a host backend for a console tool,
 * conversion between UTF-8 text and std::filesystem::path, whole-file reads and writes with error
 * text, and the one-line error and help checks the commands use.
 */
#include "tool_support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/console_text.h"
#include "host/quiet_backend.h"
#include "host/sjis.h"
#include "host/system_info.h"

namespace {

// The tool has no windows, clock or sound; it needs a backend only for the file calls. The
// loaders' failures come back as values; a message box still asked for goes to stderr.
class ToolBackend : public host::QuietBackend {
  public:
    // Dialog text is flattened to one line so each message stays a single stderr line. IDOK is
    // returned so the caller carries on as if confirmed.
    int show_dialog(host::HWND, const host::DialogRequest& request) override {
        std::string text = host::message_to_utf8(request.text);
        for (char& c : text) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        host::print_text(host::OutputStream::err, "le7tool: %s\n", text.c_str());
        return host::IDOK;
    }
    std::string lock_folder() override { return "/tmp"; }
};

}  // namespace

void install_tool_backend() {
    // The function-local static keeps the backend alive for the rest of the run, because
    // set_backend receives only its address.
    static ToolBackend backend;
    host::set_backend(&backend);
}

std::filesystem::path local_path(const std::string& system_text) {
    // The bytes are copied unchanged into a u8string, so the path is built from UTF-8.
    return std::filesystem::path(std::u8string(system_text.begin(), system_text.end()));
}

std::string system_text(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

bool read_file(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
               std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + system_text(path) + ": " + std::strerror(errno);
        return false;
    }
    // The file is read to its end. Reaching the end is not an error; only bad() marks a failed
    // read.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = "cannot read " + system_text(path);
        return false;
    }
    return true;
}

bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                std::string* error) {
    // trunc replaces any existing file. close() flushes, so a failed final write still shows in
    // the state checked next.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    if (out) out.close();
    if (!out) {
        if (error) *error = "cannot write " + system_text(path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

int fail(const char* command, const std::string& text) {
    host::print_text(host::OutputStream::err, "le7tool %s: %s\n", command, text.c_str());
    return 1;
}

bool wants_help(int argc, char** argv, const char* usage) {
    // Every argument is scanned, so --help anywhere wins over the other arguments, even malformed
    // ones.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            host::write_text(host::OutputStream::out, usage);
            return true;
        }
    }
    return false;
}
