#include "results_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "score_report.h"

namespace {

constexpr std::size_t kPassMsColumn = 7;
constexpr std::size_t kFramesColumn = 8;

// Splits CSV text into records of fields: fields in double quotes may hold separators, doubled
// quotes and line breaks; a record ends at \n or \r\n outside quotes (a file appended to on
// Windows has the latter). False when a quoted field is never closed.
bool split_records(const std::string& text, std::vector<std::vector<std::string>>& records) {
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    bool after_quote = false;  // the field was quoted; only a separator or line end may follow
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
                after_quote = true;
            }
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
            after_quote = false;
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (c == '\r') ++i;
            record.push_back(field);
            records.push_back(record);
            record.clear();
            field.clear();
            after_quote = false;
        } else if (c == '"' && field.empty() && !after_quote) {
            quoted = true;
        } else {
            // Text after a closing quote keeps the field but can no longer match a number.
            field += c;
        }
    }
    if (quoted) return false;
    // The last row may lack its line end.
    if (!field.empty() || !record.empty() || after_quote) {
        record.push_back(field);
        records.push_back(record);
    }
    return true;
}

// A whole decimal number that fits in 32 bits, digits only.
bool parse_u32(const std::string& text, std::uint32_t& out) {
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > 0xffffffffu) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

bool parse_results_text(const std::string& text, const std::string& name, ResultsFile& out,
                        std::string& error) {
    out = ResultsFile{};
    const std::string what = name + ": not a teskarn-score results file: ";
    if (text.empty()) {
        error = what + "the file is empty";
        return false;
    }
    std::vector<std::vector<std::string>> records;
    if (!split_records(text, records)) {
        error = what + "a quoted field is never closed";
        return false;
    }
    std::string header;
    for (const std::string& f : records.front()) header += (header.empty() ? "" : ",") + f;
    if (header != csv_header()) {
        error = what + "row 1 is not the header '" + csv_header() + "'";
        return false;
    }
    const std::size_t columns = records.front().size();
    for (std::size_t row = 1; row < records.size(); ++row) {
        const std::vector<std::string>& r = records[row];
        const std::string where = name + ": row " + std::to_string(row + 1) + ": ";
        if (r.size() != columns) {
            error = where + std::to_string(r.size()) + " fields where the header has " +
                    std::to_string(columns);
            return false;
        }
        std::uint32_t frames = 0, pass_ms = 0;
        if (!parse_u32(r[kFramesColumn], frames)) {
            error = where + "the frame count '" + r[kFramesColumn] + "' is not a whole number";
            return false;
        }
        if (!parse_u32(r[kPassMsColumn], pass_ms) || pass_ms == 0) {
            error =
                where + "the pass length '" + r[kPassMsColumn] + "' is not a whole number of ms";
            return false;
        }
        // Counts of passes of different lengths do not measure the same thing.
        if (row > 1 && pass_ms != out.pass_ms) {
            error = where + "passes of " + std::to_string(pass_ms) + " ms after passes of " +
                    std::to_string(out.pass_ms) + " ms; their counts cannot be pooled";
            return false;
        }
        out.pass_ms = pass_ms;
        out.frames.push_back(frames);
    }
    if (out.frames.empty()) {
        error = what + "a header but no passes";
        return false;
    }
    return true;
}

bool read_results_file(const std::string& path, ResultsFile& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return parse_results_text(text.str(), path, out, error);
}
