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
#include "results/run.h"

// Points the history at another folder, as --history does.
inline constexpr const char* kHistoryVariable = "TESKARN_HISTORY";

// A digest of the system's machine id, the same on every run of the machine and telling
// nothing of the id; "unknown" when the system has none.
std::string machine_identity();
// The history's folder: `option` (--history) when given, else $TESKARN_HISTORY when set, else
// the user's results folder; empty when there is none.
std::string history_folder(const std::string& option);

// A name no other run picks: the date, the machine and `salt`'s 16 hex digits.
std::string result_file_name(const results::Run& r, std::uint64_t salt);
// 64 bits from the system's random source and the clock, for result_file_name.
std::uint64_t name_salt();

// Writes `r` into `folder` (made when missing) under a new name, through a temporary file in
// the same folder renamed into place, so that the folder never holds half a result; `path`
// receives the file's path. False with one line in `error`.
bool write_result_file(const std::string& folder, const results::Run& r, std::string& path,
                       std::string& error);

// Writes `text` under `temp` (locked while written), puts it on the disk and renames it to
// `path`, so that `path` holds the old text or all of the new; false with `error` naming the
// file that failed, and no temporary file left behind.
bool write_whole_file(const std::string& temp, const std::string& path, const std::string& text,
                      std::string& error);

// The title scene's score, kept in the history when the backend keeps results. Called after
// the pass, never in it. `others_share` is what other programs took of the processors during the
// pass (0..1, negative when unknown): the one check the scene can make; its validity is not
// checked and is kept as such.
void keep_title_score(std::uint32_t frames, std::uint32_t pass_ms, double others_share);
