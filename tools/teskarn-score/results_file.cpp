#include "results_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "score_report.h"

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
    // Files of 1.0.0 have its columns alone; later ones add theirs after them.
    const std::vector<std::string>& header = records.front();
    std::string first;
    for (std::size_t i = 0; i < header.size() && i < kColumns_1_0; ++i)
        first += (first.empty() ? "" : ",") + header[i];
    if (header.size() < kColumns_1_0 || first != csv_header_1_0()) {
        error = what + "row 1 is not the header '" + csv_header() + "' nor that of 1.0.0";
        return false;
    }
    auto column_of = [&header](const std::string& key) {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (header[i] == key) return static_cast<long>(i);
        }
        return -1l;
    };
    std::vector<std::pair<std::string, long>> described;
    for (const char* key : kDescribedColumns_1_0) described.emplace_back(key, column_of(key));
    for (const std::string& key : description_columns()) {
        const long c = column_of(key);
        if (c >= 0) described.emplace_back(key, c);
    }
    for (const auto& [key, column] : described)
        out.description.emplace_back(key, std::vector<std::string>{});
    const long valid_column = column_of("valid");
    const long histogram_column = column_of("frame_histogram");

    const std::size_t columns = header.size();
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
        for (std::size_t i = 0; i < described.size(); ++i) {
            std::vector<std::string>& values = out.description[i].second;
            const std::string& value = r[static_cast<std::size_t>(described[i].second)];
            if (std::find(values.begin(), values.end(), value) == values.end())
                values.push_back(value);
        }
        if (valid_column >= 0) {
            const std::string& valid = r[static_cast<std::size_t>(valid_column)];
            if (valid != "true" && valid != "false") {
                error = where + "valid is '" + valid + "', not true or false";
                return false;
            }
            if (valid == "false") {
                ++out.invalid_passes;
                out.passes.emplace_back(frames, false);
                continue;
            }
        }
        out.frames.push_back(frames);
        out.passes.emplace_back(frames, true);
        if (histogram_column >= 0 && !r[static_cast<std::size_t>(histogram_column)].empty()) {
            std::vector<std::uint32_t> counts;
            for (const std::string& part :
                 split_spaces(r[static_cast<std::size_t>(histogram_column)])) {
                std::uint32_t n = 0;
                if (!parse_u32(part, n)) {
                    error = where + "the frame histogram holds '" + part + "', not a count";
                    return false;
                }
                counts.push_back(n);
            }
            if (counts.size() != kFrameHistogramBins) {
                error = where + "the frame histogram has " + std::to_string(counts.size()) +
                        " bins, not " + std::to_string(kFrameHistogramBins);
                return false;
            }
            out.histograms.push_back(std::move(counts));
        }
    }
    if (records.size() < 2) {
        error = what + "a header but no passes";
        return false;
    }
    return true;
}

bool read_results_file(const std::string& path, ResultsFile& out, std::string& error) {
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())),
                     std::ios::binary);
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
