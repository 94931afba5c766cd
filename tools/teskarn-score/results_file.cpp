#include "results_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/file_io.h"
#include "json_fields.h"
#include "score_report.h"
#include "text_file.h"

namespace {

constexpr std::size_t kPassMsColumn = 7;
constexpr std::size_t kFramesColumn = 8;
constexpr std::size_t kColumns_1_0 = 17;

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

// The columns that describe a run, among those 1.0.0 wrote.
const char* const kDescribedColumns_1_0[] = {"version", "platform", "driver", "renderer", "cpu"};

std::vector<std::string> split_spaces(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text) {
        if (c == ' ') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

}  // namespace

const std::vector<std::string>* description_values(const ResultsFile& file,
                                                   const std::string& key) {
    for (const auto& [column, values] : file.description) {
        if (column == key) return &values;
    }
    return nullptr;
}

namespace {

// Where each recorded fact and pass column sits in a file's header.
struct ResultsColumns {
    std::size_t count = 0;  // fields a row must have
    std::vector<std::pair<std::string, std::size_t>> described;
    long valid = -1;  // -1: the file has no such column (1.0.0)
    long busy = -1;
    long histogram = -1;
};

long column_of(const std::vector<std::string>& header, const std::string& key) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == key) return static_cast<long>(i);
    }
    return -1;
}

// The columns of `header`; false when it is not the header of a results file: those of 1.0.0
// alone, or with later ones' after them.
bool read_header(const std::vector<std::string>& header, ResultsColumns& columns) {
    std::string first;
    for (std::size_t i = 0; i < header.size() && i < kColumns_1_0; ++i)
        first += (first.empty() ? "" : ",") + header[i];
    if (header.size() < kColumns_1_0 || first != csv_header_1_0()) return false;
    columns.count = header.size();
    for (const char* key : kDescribedColumns_1_0)
        columns.described.emplace_back(key, static_cast<std::size_t>(column_of(header, key)));
    for (const std::string& key : description_columns()) {
        const long c = column_of(header, key);
        if (c >= 0) columns.described.emplace_back(key, static_cast<std::size_t>(c));
    }
    columns.valid = column_of(header, "valid");
    columns.busy = column_of(header, "busy");
    columns.histogram = column_of(header, "frame_histogram");
    return true;
}

// The counts of a frame-time histogram field; false with the reason in `error`.
bool read_histogram(const std::string& field, std::vector<std::uint32_t>& counts,
                    std::string& error) {
    for (const std::string& part : split_spaces(field)) {
        std::uint32_t n = 0;
        if (!parse_u32(part, n)) {
            error = "the frame histogram holds '" + part + "', not a count";
            return false;
        }
        counts.push_back(n);
    }
    if (counts.size() != kFrameHistogramBins) {
        error = "the frame histogram has " + std::to_string(counts.size()) + " bins, not " +
                std::to_string(kFrameHistogramBins);
        return false;
    }
    return true;
}

// The pass length of row `r`, which must be that of the rows before it (`first`: there are
// none); false with the reason in `error`.
bool read_pass_ms(const std::vector<std::string>& r, bool first, ResultsFile& out,
                  std::string& error) {
    std::uint32_t pass_ms = 0;
    if (!parse_u32(r[kPassMsColumn], pass_ms) || pass_ms == 0) {
        error = "the pass length '" + r[kPassMsColumn] + "' is not a whole number of ms";
        return false;
    }
    // Counts of passes of different lengths do not measure the same thing.
    if (!first && pass_ms != out.pass_ms) {
        error = "passes of " + std::to_string(pass_ms) + " ms after passes of " +
                std::to_string(out.pass_ms) + " ms; their counts cannot be pooled";
        return false;
    }
    out.pass_ms = pass_ms;
    return true;
}

// Adds the facts of row `r` not yet seen to the file's description.
void note_description(const std::vector<std::string>& r, const ResultsColumns& columns,
                      ResultsFile& out) {
    for (std::size_t i = 0; i < columns.described.size(); ++i) {
        std::vector<std::string>& values = out.description[i].second;
        const std::string& value = r[columns.described[i].second];
        if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
    }
}

// Adds the pass of row `r` to `out`; false with the reason in `error`.
bool read_pass(const std::vector<std::string>& r, bool first, const ResultsColumns& columns,
               ResultsFile& out, std::string& error) {
    if (r.size() != columns.count) {
        error = std::to_string(r.size()) + " fields where the header has " +
                std::to_string(columns.count);
        return false;
    }
    std::uint32_t frames = 0;
    if (!parse_u32(r[kFramesColumn], frames)) {
        error = "the frame count '" + r[kFramesColumn] + "' is not a whole number";
        return false;
    }
    if (!read_pass_ms(r, first, out, error)) return false;
    note_description(r, columns, out);
    out.busy.push_back(columns.busy >= 0 && r[static_cast<std::size_t>(columns.busy)] == "true");
    if (columns.valid >= 0) {
        const std::string& valid = r[static_cast<std::size_t>(columns.valid)];
        if (valid != "true" && valid != "false") {
            error = "valid is '" + valid + "', not true or false";
            return false;
        }
        if (valid == "false") {
            ++out.invalid_passes;
            out.passes.emplace_back(frames, false);
            return true;
        }
    }
    out.frames.push_back(frames);
    out.passes.emplace_back(frames, true);
    if (columns.histogram < 0 || r[static_cast<std::size_t>(columns.histogram)].empty())
        return true;
    std::vector<std::uint32_t> counts;
    if (!read_histogram(r[static_cast<std::size_t>(columns.histogram)], counts, error))
        return false;
    out.histograms.push_back(std::move(counts));
    return true;
}

std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text) {
        if (c == ',') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// The JSON lines of --json as records under this version's CSV header: each pass's members in
// the columns of their names (the date in `time`), so that both forms are read alike. `lines`
// gets each record's line number.
bool json_records(const std::string& text, std::vector<std::vector<std::string>>& records,
                  std::vector<std::size_t>& lines, std::string& error) {
    const std::vector<std::string> header = split_commas(csv_header());
    records.push_back(header);
    lines.push_back(0);
    std::size_t line_number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        JsonFields fields;
        std::string why;
        if (!parse_json_fields(line, fields, why)) {
            error = "line " + std::to_string(line_number) + " is not a JSON object: " + why;
            return false;
        }
        if (json_field(fields, "pass") == nullptr) {
            // The run's description and the closing mean carry no pass.
            if (json_field(fields, "description") != nullptr ||
                json_field(fields, "mean") != nullptr)
                continue;
            error = "line " + std::to_string(line_number) +
                    " is neither a pass, a run's description nor a closing mean";
            return false;
        }
        std::vector<std::string> record;
        for (const std::string& column : header) {
            const std::string* value = json_field(fields, column == "time" ? "date" : column);
            record.push_back(value != nullptr ? *value : std::string());
        }
        records.push_back(std::move(record));
        lines.push_back(line_number);
    }
    return true;
}

}  // namespace

std::size_t busy_valid_passes(const ResultsFile& file) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < file.passes.size() && i < file.busy.size(); ++i)
        n += file.passes[i].second && file.busy[i] ? 1 : 0;
    return n;
}

bool parse_results_text(const std::string& text, const std::string& name, ResultsFile& out,
                        std::string& error) {
    out = ResultsFile{};
    const std::string what = name + ": not a teskarn-score results file: ";
    if (text.empty()) {
        error = what + "the file is empty";
        return false;
    }
    std::vector<std::vector<std::string>> records;
    std::vector<std::size_t> json_lines;  // empty: the file is CSV
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '{') {
        if (!json_records(text, records, json_lines, error)) {
            error = what + error;
            return false;
        }
    } else if (!split_records(text, records)) {
        error = what + "a quoted field is never closed";
        return false;
    }
    ResultsColumns columns;
    if (!read_header(records.front(), columns)) {
        error = what + "row 1 is not the header '" + csv_header() + "' nor that of 1.0.0";
        return false;
    }
    for (const auto& [key, column] : columns.described)
        out.description.emplace_back(key, std::vector<std::string>{});
    for (std::size_t row = 1; row < records.size(); ++row) {
        if (!read_pass(records[row], row == 1, columns, out, error)) {
            error = name +
                    (json_lines.empty() ? ": row " + std::to_string(row + 1)
                                        : ": line " + std::to_string(json_lines[row])) +
                    ": " + error;
            return false;
        }
    }
    if (records.size() < 2) {
        error = what + (json_lines.empty() ? "a header but no passes" : "no pass in it");
        return false;
    }
    return true;
}

bool read_results_file(const std::string& path, ResultsFile& out, std::string& error) {
    if (host::path_kind(path.c_str()) == host::PathKind::folder) {
        error = path + " is a folder, not a results file: name the CSV or JSON file in it";
        return false;
    }
    std::string text;
    if (!read_text_file(path, text)) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    return parse_results_text(text, path, out, error);
}
