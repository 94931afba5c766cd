/*
 * Reads and writes the teskarn-score CSV results file, where each row after the header is one
 * pass. parse_csv splits the text into records with split_records. read_header then checks that
 * row 1 starts with the seventeen 1.0.0 columns and locates any later columns by name. read_pass
 * turns each row into a Pass and gathers the run's facts and pass length into the shared Run. The
 * header functions and csv_field produce these forms for writing, and whatever csv_field quotes
 * reads back unchanged through split_records.
 */
#include "results/csv_form.h"

#include <cmath>
#include <cstdlib>
#include <tuple>

#include "results/machine_facts.h"

namespace results {

namespace {

// Indexes into the seventeen names of csv_header_1_0: time is 0, pass_ms is 7 and frames is 8.
constexpr std::size_t kColumns_1_0 = 17;
constexpr std::size_t kTimeColumn = 0;
constexpr std::size_t kPassMsColumn = 7;
constexpr std::size_t kFramesColumn = 8;
// The columns of 1.0.0 that describe a run.
const char* const kDescribedColumns_1_0[] = {"version", "platform", "driver", "renderer", "cpu"};

using Record = std::vector<std::string>;

// Splits CSV text into records: quoted fields may hold separators, doubled quotes and line
// breaks; a record ends at \n or \r\n outside quotes (a file appended to on Windows has the
// latter). False when a quoted field is never closed.
bool split_records(std::string_view text, std::vector<Record>& records) {
    Record record;
    std::string field;
    bool quoted = false;
    bool after_quote = false;  // the field was quoted; only a separator or line end may follow
    // Worked: the text "a,b",c and a line end give a record of two fields, a,b and c. The text
    // "x""y" reads as x"y.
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
            record.push_back(std::move(field));
            field.clear();
            after_quote = false;
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (c == '\r') ++i;
            // A blank line yields a record of one empty field, which read_pass then rejects for
            // its field count.
            record.push_back(std::move(field));
            records.push_back(std::move(record));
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
        // Reached only when something is pending. A final line end leaves nothing pending, so no
        // empty record follows it, while after_quote keeps a trailing "" as one empty field.
        record.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return true;
}

// A whole decimal number that fits in 32 bits, digits only.
bool parse_u32(const std::string& text, std::uint32_t& out) {
    // Ten digits are at most 9999999999, which fits the 64-bit sum, so the check after the loop
    // catches 4294967296 and above. Leading zeros such as "007" are accepted.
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

// A decimal number as the scorer writes one ("12.3"); false for anything else.
bool parse_decimal(const std::string& text, double& out) {
    // Only digits and dots pass, so signs, exponents and spaces are refused. strtod must then
    // consume the whole text, which refuses "1.2.3" (it stops at the second dot) and a lone ".".
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// There is always at least one part: empty text gives one empty part, and "a; " split on "; "
// gives "a" and "". When the separator is not found, at - start asks substr for the rest of the
// text.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + separator.size();
    }
}

std::vector<std::string> split_commas(const std::string& text) {
    return split(text, ",");
}

// The first match wins; -1 marks an absent column.
long column_of(const Record& header, const std::string& key) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == key) return static_cast<long>(i);
    return -1;
}

// Where each fact and pass column sits in a file's header.
struct Columns {
    // count is the header's width. Every row must match it exactly, which keeps every found index
    // inside the row for field_of.
    std::size_t count = 0;  // fields a row must have
    // Each description column the header holds, as its fact key and its position.
    std::vector<std::pair<std::string, std::size_t>> described;
    long valid = -1;  // -1: the file has no such column (1.0.0)
    long busy = -1;
    long others = -1;
    long display_server = -1;
    long reasons = -1;
    long checks = -1;
    long histogram = -1;
};

// Row 1 must begin with exactly the seventeen 1.0.0 names in order, and anything may follow, so
// every later form is accepted. The five described 1.0.0 columns are among those seventeen, so
// column_of finds them and the cast never sees -1. Later description and machine columns are added
// only when present, in any order.
bool read_header(const Record& header, Columns& columns) {
    if (header.size() < kColumns_1_0) return false;
    const std::vector<std::string> first = split_commas(csv_header_1_0());
    for (std::size_t i = 0; i < kColumns_1_0; ++i)
        if (header[i] != first[i]) return false;
    columns.count = header.size();
    for (const char* key : kDescribedColumns_1_0)
        columns.described.emplace_back(key, static_cast<std::size_t>(column_of(header, key)));
    for (const auto* added : {&csv_description_columns(), &csv_machine_columns()}) {
        for (const std::string& key : *added) {
            const long c = column_of(header, key);
            if (c >= 0) columns.described.emplace_back(key, static_cast<std::size_t>(c));
        }
    }
    columns.valid = column_of(header, "valid");
    columns.busy = column_of(header, "busy");
    columns.others = column_of(header, "others_share");
    columns.display_server = column_of(header, "display_server_share");
    columns.reasons = column_of(header, "reasons");
    columns.checks = column_of(header, "check_ms");
    columns.histogram = column_of(header, "frame_histogram");
    return true;
}

// Relies on read_pass having checked that the row has as many fields as the header.
const std::string* field_of(const Record& r, long column) {
    return column < 0 ? nullptr : &r[static_cast<std::size_t>(column)];
}

// A file without the column (form 1.0.0) leaves the flag not_checked. Where the column exists,
// anything other than exactly "true" or "false" is an error, the empty field included.
bool read_flag(const Record& r, long column, const char* name, Checked& out, const LoadPlace& at,
               LoadError& error) {
    const std::string* f = field_of(r, column);
    if (f == nullptr) {
        out = Checked::not_checked;
        return true;
    }
    if (*f != "true" && *f != "false") {
        error = at.fault(name, "'" + *f + "' is not true or false");
        return false;
    }
    out = *f == "true" ? Checked::yes : Checked::no;
    return true;
}

// "load 0.4 ms, redraw 12.0 ms" as the checks' names and costs.
bool read_checks(const std::string& text, Pass& p) {
    if (text.empty()) return true;
    for (const std::string& part : split(text, ", ")) {
        // Worked: in "load 0.4 ms", " ms" starts at 8 and the last space before it is at 4, so the
        // cost is "0.4" and the name is "load". Names may hold spaces, but a part that does not
        // end in " ms", or has no space before it, fails.
        const std::size_t unit = part.rfind(" ms");
        const std::size_t space = unit == std::string::npos ? unit : part.rfind(' ', unit - 1);
        Check c;
        if (unit != part.size() - 3 || space == std::string::npos ||
            !parse_decimal(part.substr(space + 1, unit - space - 1), c.cost_ms))
            return false;
        c.name = part.substr(0, space);
        p.checks.push_back(std::move(c));
    }
    return true;
}

bool read_pass(const Record& r, const Columns& columns, Run& run, const LoadPlace& at,
               LoadError& error) {
    if (r.size() != columns.count) {
        error = at.fault("", std::to_string(r.size()) + " fields where the header has " +
                                 std::to_string(columns.count));
        return false;
    }
    Pass p;
    if (!parse_u32(r[kFramesColumn], p.frames)) {
        error = at.fault("frames", "'" + r[kFramesColumn] + "' is not a whole number");
        return false;
    }
    std::uint32_t pass_ms = 0;
    if (!parse_u32(r[kPassMsColumn], pass_ms) || pass_ms == 0) {
        error = at.fault("pass_ms", "'" + r[kPassMsColumn] + "' is not a whole number of ms");
        return false;
    }
    // Counts of passes of different lengths do not measure the same thing.
    if (run.pass_ms != 0 && pass_ms != run.pass_ms) {
        error = at.fault("pass_ms", std::to_string(pass_ms) + " ms after passes of " +
                                        std::to_string(run.pass_ms) +
                                        " ms; their counts cannot be pooled");
        return false;
    }
    // The first row sets run.pass_ms, which starts at 0, and each later row must match it. Changes
    // made to run before a later fault do no harm: parse_csv returns the error and the run is
    // dropped.
    run.pass_ms = pass_ms;
    if (run.date.empty()) run.date = r[kTimeColumn];
    // Facts are taken from every row, not only the first.
    for (const auto& [key, column] : columns.described) add_fact_value(run, key, r[column]);
    if (!read_flag(r, columns.valid, "valid", p.valid, at, error) ||
        !read_flag(r, columns.busy, "busy", p.busy, at, error))
        return false;
    for (const auto& [column, name, percent] :
         {std::tuple{columns.others, "others_share", &p.others_percent},
          std::tuple{columns.display_server, "display_server_share", &p.display_server_percent}}) {
        const std::string* f = field_of(r, column);
        // An absent or empty share leaves the pass's percent as it was. A present share must be a
        // plain decimal no greater than 100.
        if (f == nullptr || f->empty()) continue;
        if (!parse_decimal(*f, *percent) || *percent > 100) {
            error = at.fault(name, "'" + *f + "' is not a percent");
            return false;
        }
    }
    // Reasons are separated by "; ", and an empty field gives none.
    if (const std::string* f = field_of(r, columns.reasons); f != nullptr && !f->empty())
        p.reasons = split(*f, "; ");
    // An empty check_ms field is accepted and adds no check.
    if (const std::string* f = field_of(r, columns.checks); f != nullptr && !read_checks(*f, p)) {
        error = at.fault("check_ms", "'" + *f + "' is not a list of checks and their ms");
        return false;
    }
    if (const std::string* f = field_of(r, columns.histogram); f != nullptr && !f->empty()) {
        // Counts are separated by single spaces, so a doubled space yields an empty part, which
        // parse_u32 refuses.
        for (const std::string& part : split(*f, " ")) {
            std::uint32_t n = 0;
            if (!parse_u32(part, n)) {
                error = at.fault("frame_histogram", "holds '" + part + "', not a count");
                return false;
            }
            p.histogram.push_back(n);
        }
        if (p.histogram.size() != kHistogramBins) {
            error = at.fault("frame_histogram", "has " + std::to_string(p.histogram.size()) +
                                                    " bins, not " + std::to_string(kHistogramBins));
            return false;
        }
    }
    run.passes.push_back(std::move(p));
    return true;
}

}  // namespace

const std::string& csv_header_1_0() {
    static const std::string header =
        "time,version,platform,driver,renderer,cpu,pass,pass_ms,frames,ratio,whole,frame_median_"
        "us,frame_p99_us,draw_median_us,draw_p99_us,present_median_us,present_p99_us";
    return header;
}

const std::vector<std::string>& csv_description_columns() {
    // cpu, platform, driver and version were columns already.
    static const std::vector<std::string> columns = {"os",
                                                     "kernel",
                                                     "logical_processors",
                                                     "memory",
                                                     "display_server",
                                                     "window_manager",
                                                     "screen",
                                                     "revision",
                                                     "compiler",
                                                     "build_type",
                                                     "cpu_path",
                                                     "present_path",
                                                     "present_thread",
                                                     "data_sha256",
                                                     "data_default"};
    return columns;
}

const std::vector<std::string>& csv_pass_columns() {
    static const std::vector<std::string> columns = {
        "valid",    "reasons",         "busy",  "others_share", "display_server_share",
        "check_ms", "frame_histogram", "format"};
    return columns;
}

const std::vector<std::string>& csv_machine_columns() {
    return machine_fact_keys();
}

// Form 2 appends the description and per-pass columns to 1.0.0, and csv_header appends the machine
// columns after those.
std::string csv_header_2() {
    std::string header = csv_header_1_0();
    for (const std::string& c : csv_description_columns()) header += "," + c;
    for (const std::string& c : csv_pass_columns()) header += "," + c;
    return header;
}

std::string csv_header() {
    std::string header = csv_header_2();
    for (const std::string& c : csv_machine_columns()) header += "," + c;
    return header;
}

// A field holding a comma, quote, CR or LF is quoted, with inner quotes doubled: a"b becomes
// "a""b", which split_records reads back as a"b.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (const char ch : text) {
        if (ch == '"') out += '"';
        out += ch;
    }
    return out + "\"";
}

Expected<Run> parse_csv(std::string_view bytes, std::string_view source_name) {
    LoadPlace at{std::string(source_name), 0, true};
    auto whole_file = [&at](const std::string& message) {
        LoadError e;
        e.file = at.file;
        e.message = message;
        return e;
    };
    // The checks go from the whole file down to its rows: empty file, unclosed quote, header, then
    // at least one pass.
    if (bytes.empty()) return whole_file("not a teskarn-score results file: the file is empty");
    std::vector<Record> records;
    if (!split_records(bytes, records))
        return whole_file("not a teskarn-score results file: a quoted field is never closed");
    Columns columns;
    if (records.empty() || !read_header(records.front(), columns))
        return whole_file(
            "not a teskarn-score results file: row 1 is not the header of any of its forms "
            "(each starts '" +
            csv_header_1_0() + "')");
    // A header followed only by its line end gives one record, since split_records adds none for a
    // final line end.
    if (records.size() < 2)
        return whole_file("not a teskarn-score results file: a header but no passes");
    Run run;
    run.form = Form::csv;
    for (std::size_t row = 1; row < records.size(); ++row) {
        // Rows count records with the header as 1, matching "row 1" above. A record with a quoted
        // line break spans more than one line of text.
        at.line = row + 1;
        LoadError error;
        if (!read_pass(records[row], columns, run, at, error)) return error;
    }
    // The edges are filled once, from kHistogramUpperEdgesUs, when any pass carries a histogram;
    // otherwise they stay empty.
    for (const Pass& p : run.passes)
        if (!p.histogram.empty() && run.histogram_edges_us.empty())
            run.histogram_edges_us.assign(std::begin(kHistogramUpperEdgesUs),
                                          std::end(kHistogramUpperEdgesUs));
    mark_unrecorded_machine_facts(run);
    return run;
}

}  // namespace results
