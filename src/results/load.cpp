#include "results/load.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/file_io.h"
#include "host/json.h"
#include "results/csv_form.h"
#include "results/history_file.h"
#include "results/json_lines.h"
#include "results/json_values.h"

namespace results {

namespace {

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

LoadError file_error(const std::string& path, const std::string& message) {
    LoadError e;
    e.file = path;
    e.message = message;
    return e;
}

// The first line that holds more than blanks; empty when there is none.
std::string_view first_line(std::string_view bytes) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(start, end - start);
        if (line.find_first_not_of(" \t\r") != std::string_view::npos) return line;
        start = end + 1;
    }
    return {};
}

}  // namespace

Expected<Run> load_run_text(std::string_view bytes, std::string_view source_name) {
    host::Json whole;
    host::JsonFault fault;
    if (host::parse_json(bytes, whole, fault)) {
        // One document: a result file of the history names its format as text; a single line
        // of --json names its version as a number.
        const host::Json* format = json_values::member(whole, "format");
        if (format != nullptr && format->is_string()) return parse_run(bytes, source_name);
        if (whole.is_object()) return parse_json_lines(bytes, source_name);
    }
    host::Json line;
    if (host::parse_json(first_line(bytes), line, fault) && line.is_object())
        return parse_json_lines(bytes, source_name);
    Expected<Run> csv = parse_csv(bytes, source_name);
    if (csv) return csv;
    // Neither form reads it. Text that opens as a JSON object was meant as one: say why the
    // JSON reader refused it rather than that it is no CSV.
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && bytes[first] == '{')
        return parse_run(bytes, source_name);
    return csv;
}

Expected<std::string> read_run_bytes(const std::string& path) {
    std::int64_t size = 0;
    const host::PathKind kind = host::path_kind(path.c_str(), &size);
    if (kind == host::PathKind::folder)
        return file_error(path, "a folder, not a results file: name the file in it");
    if (kind == host::PathKind::missing) return file_error(path, "no such file");
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxRunFileBytes)
        return file_error(path, "larger than any run (" + std::to_string(size) + " bytes)");
    const File f(host::open_stdio(path.c_str(), "rb"));
    if (!f) return file_error(path, std::string("cannot be opened: ") + std::strerror(errno));
    std::string text;
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f.get())) > 0;) {
        text.append(block, n);
        if (text.size() > kMaxRunFileBytes) return file_error(path, "larger than any run");
    }
    if (std::ferror(f.get()) != 0) return file_error(path, "cannot be read");
    return text;
}

Expected<Run> load_run_file(const std::string& path) {
    Expected<std::string> bytes = read_run_bytes(path);
    if (!bytes) return bytes.error();
    return load_run_text(*bytes, path);
}

}  // namespace results
