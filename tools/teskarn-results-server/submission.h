// A submitted run: the bytes of a history file turned into the run to store, or the one reason
// it is refused. The only place that reads a submission's body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "results/run.h"

namespace results_server {

// Bodies over this are refused before they are read (a run of 1000 passes is under 1 MiB).
inline constexpr std::size_t kMaxBodyBytes = 1 << 20;
// More passes than a run of any length a person would measure.
inline constexpr std::size_t kMaxPasses = 1000;
// The longest run id (a history file's name without its suffix).
inline constexpr std::size_t kMaxRunKey = 96;
// The longest label, machine name or description value kept.
inline constexpr std::size_t kMaxText = 4096;

struct SubmittedRun {
    std::string run_key;
    std::string body_sha256;
    int format_version = 0;
    results::Run record;
    long long machine_seconds = 0;  // the machine's date, UTC seconds
    std::string processor;
    std::string system;
    std::size_t valid_passes = 0;
    std::size_t busy_passes = 0;
    double median_valid = 0;
    double mean_valid = 0;
    double stdev_valid = 0;
};

struct SubmissionVerdict {
    int status = 200;    // the HTTP status a refusal answers with
    std::string reason;  // one line; empty when accepted
    bool accepted() const { return reason.empty(); }
};

// Whether `key` may name a run: letters, digits, '-' and '_', at most kMaxRunKey.
bool valid_run_key(const std::string& key);

// Reads `body`, the text of a history file, sent as the run `run_key`.
SubmissionVerdict read_submission(const std::string& run_key, const std::string& body,
                                  SubmittedRun& run);

}  // namespace results_server
