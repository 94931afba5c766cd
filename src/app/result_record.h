// One measurement as the results history keeps it: a JSON file per run, written whole into the
// user's results folder (or the folder a user points the history at), named so that many
// machines writing into one folder at once never meet.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "app/result_date.h"

inline constexpr const char* kResultFormat = "teskarn-bench result";
inline constexpr int kResultFormatVersion = 1;
// Points the history at another folder, as --history does.
inline constexpr const char* kHistoryVariable = "TESKARN_HISTORY";
// A result file's name ends so; anything else in the folder is not one of ours.
inline constexpr const char* kResultSuffix = ".json";

struct ResultCheck {
    std::string name;
    std::string state;  // "passed", "failed", "not run"
    std::string detail;
    double cost_ms = 0;
};

struct ResultPass {
    std::uint32_t frames = 0;
    bool valid = true;
    bool busy = false;
    double others_share = -1;  // 0..1; negative when unknown
    // The display server's share, counted as the frames' and not in others_share: 0..1;
    // negative when unknown.
    double display_server_share = -1;
    std::vector<std::string> reasons;
    std::vector<ResultCheck> checks;
    std::vector<std::uint32_t> histogram;  // frame times per bin; empty when not timed
};

struct ResultRecord {
    std::string program;  // what measured: "teskarn-score" or "teskarn-bench"
    std::string date;     // ISO 8601 with the offset
    std::string label;
    std::string machine;  // machine_identity()
    std::uint32_t pass_ms = 6000;
    std::vector<std::uint32_t> histogram_edges_us;  // the bins' upper edges; the last has none
    std::vector<std::pair<std::string, std::string>> description;  // key, value
    std::vector<ResultPass> passes;
};

// A digest of the system's machine id, the same on every run of the machine and telling
// nothing of the id; "unknown" when the system has none.
std::string machine_identity();
// `text` as a JSON string, quotes included: quote, backslash and control bytes escaped.
std::string json_string(const std::string& text);
// The history's folder: `option` (--history) when given, else $TESKARN_HISTORY when set, else
// the user's results folder; empty when there is none.
std::string history_folder(const std::string& option);

// The record as the file holds it: one JSON object, one pass a line.
std::string result_json(const ResultRecord& r);
// A name no other run picks: the date, the machine and `salt`'s 16 hex digits.
std::string result_file_name(const ResultRecord& r, std::uint64_t salt);
// 64 bits from the system's random source and the clock, for result_file_name.
std::uint64_t name_salt();

// Writes `r` into `folder` (made when missing) under a new name, through a temporary file in
// the same folder renamed into place, so that the folder never holds half a result; `path`
// receives the file's path. False with one line in `error`.
bool write_result_file(const std::string& folder, const ResultRecord& r, std::string& path,
                       std::string& error);

// Writes `text` under `temp` (locked while written), puts it on the disk and renames it to
// `path`, so that `path` holds the old text or all of the new; false with `error` naming the
// file that failed, and no temporary file left behind.
bool write_whole_file(const std::string& temp, const std::string& path, const std::string& text,
                      std::string& error);

// The title scene's score, kept in the history when the backend keeps results. Called after
// the pass, never in it.
void keep_title_score(std::uint32_t frames, std::uint32_t pass_ms);
