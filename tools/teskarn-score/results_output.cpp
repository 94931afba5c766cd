#include "results_output.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/file_io.h"
#include "score_report.h"

ResultsOutput::~ResultsOutput() {
    if (file_ != nullptr) std::fclose(file_);
}

bool ResultsOutput::open(const std::string& path, std::string& error) {
    if (path.empty()) return true;
    path_ = path;
    std::int64_t size = 0;
    needs_header_ = host::path_kind(path.c_str(), &size) != host::PathKind::file || size == 0;
    file_ = std::fopen(path.c_str(), "a");
    if (file_ == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool ResultsOutput::write_row(const std::string& row, std::string& error) {
    if (file_ == nullptr) return true;
    if (needs_header_) std::fprintf(file_, "%s\n", csv_header().c_str());
    needs_header_ = false;
    std::fprintf(file_, "%s\n", row.c_str());
    if (std::fflush(file_) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
