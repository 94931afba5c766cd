/*
 * Checks and writes the files the tool produces: the results CSV that grows by one row per pass,
 * and report pages that are replaced whole. check_results_file and check_report_path run before
 * anything is measured, and refuse a folder, a file whose header is of another form, or a path
 * that cannot be opened. foreign_results_form names what a first row holds so the refusal can say
 * it. ResultsOutput then keeps the results file open for appending, writes the header only before
 * the first row of a new or empty file, and flushes after each row. write_report_file writes a
 * page to a temporary file beside the target and renames it over the target.
 */
#include "results_output.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "host/file_io.h"
#include "score_report.h"
#include "text_file.h"

namespace {

// Counts commas plus one, so "a,b,c" gives 3 and an empty header gives 1.
std::size_t columns_in(const std::string& header) {
    std::size_t n = 1;
    for (const char c : header) n += c == ',' ? 1 : 0;
    return n;
}

}  // namespace

std::string foreign_results_form(const std::string& header) {
    if (header == csv_header()) return {};
    const std::string first = csv_header_1_0();
    if (header == first) return "results of teskarn-score 1.0.0 (17 columns)";
    if (header == results::csv_header_2())
        return "results of format 2 (" + std::to_string(columns_in(header)) + " columns)";
    // A prefix test: headers that begin with every 1.0.0 column followed by a comma are later
    // forms that extend it, while a shorter or reordered start falls through.
    if (header.rfind(first + ",", 0) == 0) {
        return "results of another form (" + std::to_string(columns_in(header)) + " columns" +
               (header.find(",format") == std::string::npos ? ", with no format version" : "") +
               ")";
    }
    return "no teskarn-score results (its first row is not their header)";
}

bool check_results_file(const std::string& path, std::string& error) {
    std::int64_t size = 0;
    const host::PathKind kind = host::path_kind(path.c_str(), &size);
    if (kind == host::PathKind::folder) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    // A missing or empty file takes any header, so only a file with content has its first row
    // checked.
    if (kind == host::PathKind::file && size > 0) {
        std::string header;
        if (!read_first_line(path, header)) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        // An empty result means the header is exactly this version's, and rows may be appended.
        const std::string held = foreign_results_form(header);
        if (!held.empty()) {
            error = "will not append to " + path + ": it holds " + held +
                    ", and this version writes format " + std::to_string(kResultsFormat) + " (" +
                    std::to_string(columns_in(csv_header())) +
                    " columns); name a new file with --results-file";
            return false;
        }
    }
    // Opening for append creates a missing file and tests write permission without touching
    // existing rows.
    std::FILE* f = host::open_stdio(path.c_str(), "a");
    if (f == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(f);
    // A run that cannot start leaves no file behind.
    if (kind == host::PathKind::missing) host::remove_file(path.c_str());
    return true;
}

bool check_report_path(const std::string& path, std::string& error) {
    if (host::path_kind(path.c_str()) == host::PathKind::folder) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    // The same temporary name that write_report_file uses, so this tests the directory where the
    // real write will happen.
    const std::string temp = path + ".tmp";
    std::FILE* f = host::open_stdio(temp.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(f);
    host::remove_file(temp.c_str());
    return true;
}

ResultsOutput::~ResultsOutput() {
    if (file_ != nullptr) std::fclose(file_);
}

bool ResultsOutput::open(const std::string& path, std::string& error) {
    if (path.empty()) return true;
    path_ = path;
    std::int64_t size = 0;
    // Decided before the file is opened, since appending creates a missing file and would then
    // make it look present.
    needs_header_ = host::path_kind(path.c_str(), &size) != host::PathKind::file || size == 0;
    file_ = host::open_stdio(path.c_str(), "a");
    if (file_ == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool ResultsOutput::write_row(const std::string& row, std::string& error) {
    if (file_ == nullptr) return true;
    // The header goes out only with the first row, and is then switched off for the rest of the
    // run.
    if (needs_header_) std::fprintf(file_, "%s\n", csv_header().c_str());
    needs_header_ = false;
    std::fprintf(file_, "%s\n", row.c_str());
    // Flushing every row puts each pass's row in the file before the next pass starts, and
    // surfaces a full disk at that row.
    if (std::fflush(file_) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool write_report_file(const std::string& path, const std::string& text, std::string& error) {
    const std::string temp = path + ".tmp";
    FILE* f = host::open_stdio(temp.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Saved because fclose may change errno; if the write itself failed, the error comes from the
    // write.
    const int saved = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : saved);
        // A failed write leaves neither a half page at the target nor a stray temporary file.
        host::remove_file(temp.c_str());
        return false;
    }
    // The whole page replaces an earlier one at once, or not at all.
    if (!host::rename_file(temp.c_str(), path.c_str())) {
        error = "cannot write " + path + ": cannot replace it with " + temp;
        host::remove_file(temp.c_str());
        return false;
    }
    return true;
}
