/*
 * Reads a file's first line one byte at a time through a stdio handle opened by the host and
 * closed on every return.
 */
#include "text_file.h"

#include <cstdio>
#include <memory>

#include "host/file_io.h"

namespace {

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

}  // namespace

bool read_first_line(const std::string& path, std::string& line) {
    const File f(host::open_stdio(path.c_str(), "rb"));
    if (!f) return false;
    line.clear();
    for (int c; (c = std::fgetc(f.get())) != EOF && c != '\n';) line += static_cast<char>(c);
    // An empty line counts only when a newline ends it, so an empty file gives false.
    if (line.empty() && std::feof(f.get())) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}
