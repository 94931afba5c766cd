#include <cstddef>

#include "host/user_folders.h"

namespace host {
namespace {

constexpr const char* kKey = "XDG_PICTURES_DIR";

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The value of one assignment, as a shell reads it: double quotes, where a backslash keeps only
// $ ` " and \ literal, or a bare word ending at a blank. False when the quote is not closed.
bool read_value(const std::string& line, std::size_t at, std::string& raw_start,
                std::string& value) {
    const bool quoted = at < line.size() && line[at] == '"';
    if (quoted) ++at;
    raw_start = line.substr(at, 7);
    value.clear();
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (quoted && c == '"') return true;
        if (!quoted && is_blank(c)) return true;
        if (c == '\\' && at + 1 < line.size()) {
            const char next = line[at + 1];
            if (!quoted || next == '$' || next == '`' || next == '"' || next == '\\') {
                value += next;
                ++at;
                continue;
            }
        }
        value += c;
    }
    return !quoted;
}

// Replaces a leading $HOME or ${HOME} (a whole word: then the end or a '/').
std::string expand_home(const std::string& raw_start, const std::string& value,
                        const std::string& home) {
    for (const std::string word : {"${HOME}", "$HOME"}) {
        if (raw_start.compare(0, word.size(), word) != 0) continue;
        if (value.size() > word.size() && value[word.size()] != '/') break;
        if (home.empty()) return {};  // "/Bilder" would be some other folder
        return home + value.substr(word.size());
    }
    return value;
}

}  // namespace

std::string xdg_pictures_dir(const std::string& text, const std::string& home) {
    std::string result;
    std::size_t line_start = 0;
    while (line_start < text.size()) {
        std::size_t line_end = text.find('\n', line_start);
        if (line_end == std::string::npos) line_end = text.size();
        const std::string line = text.substr(line_start, line_end - line_start);
        line_start = line_end + 1;

        std::size_t at = 0;
        while (at < line.size() && is_blank(line[at])) ++at;
        if (line.compare(at, std::string(kKey).size(), kKey) != 0) continue;
        at += std::string(kKey).size();
        while (at < line.size() && is_blank(line[at])) ++at;
        if (at >= line.size() || line[at] != '=') continue;
        ++at;
        while (at < line.size() && is_blank(line[at])) ++at;
        std::string raw_start, value;
        if (!read_value(line, at, raw_start, value)) continue;
        result = expand_home(raw_start, value, home);
    }
    if (result.empty() || result[0] != '/') return {};
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}

}  // namespace host
