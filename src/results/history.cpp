/*
 * Reads every result file in a history folder into runs, ordered newest first. A file that fails
 * to read or parse is recorded as a skipped error instead of stopping the read. Each name that
 * passes the suffix test is read, handed to parse_run() and dated with iso_date_seconds(). Both
 * lists are then sorted.
 */
#include "results/history.h"

#include <algorithm>

#include "host/file_io.h"
#include "host/folders.h"
#include "host/user_folders.h"
#include "results/history_file.h"
#include "results/load.h"

namespace results {

Expected<History> read_history(const std::string& folder, bool must_exist) {
    History h;
    const host::PathKind kind = host::path_kind(folder.c_str());
    if (kind == host::PathKind::missing) {
        // A missing folder is an empty history unless the caller requires it.
        if (!must_exist) return h;
        LoadError e;
        e.file = folder;
        e.message = "no such folder";
        return e;
    }
    std::vector<std::string> names;
    std::string why;
    // list_files is called only for a folder, so `why` holds a reason only when the listing itself
    // failed.
    if (kind != host::PathKind::folder || !host::list_files(folder, names, why)) {
        LoadError e;
        e.file = folder;
        e.message = kind != host::PathKind::folder ? "not a folder" : why;
        return e;
    }
    // A separator is added only when the folder lacks a trailing one, so "runs/" and "runs" give
    // the same paths.
    const std::string prefix = !folder.empty() && folder.back() == host::kPathSeparator
                                   ? folder
                                   : folder + host::kPathSeparator;
    const std::string suffix = kResultSuffix;
    for (const std::string& name : names) {
        // Files being written are dot files; other files are no business of the history.
        if (name.empty() || name[0] == '.' || name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        HistoryRun run;
        run.path = prefix + name;
        run.name = name;
        const Expected<std::string> bytes = read_run_bytes(run.path);
        if (!bytes) {
            h.skipped.push_back(bytes.error());
            continue;
        }
        Expected<Run> parsed = parse_run(*bytes, run.path);
        if (!parsed) {
            h.skipped.push_back(parsed.error());
            continue;
        }
        run.run = std::move(*parsed);
        // parse_run has already refused a date that does not convert, so this call only fills
        // utc_seconds.
        iso_date_seconds(run.run.date, run.utc_seconds);
        h.runs.push_back(std::move(run));
    }
    // Runs dated in the same second are ordered by name, descending, so every read gives the same
    // order.
    std::sort(h.runs.begin(), h.runs.end(), [](const HistoryRun& a, const HistoryRun& b) {
        if (a.utc_seconds != b.utc_seconds) return a.utc_seconds > b.utc_seconds;
        return a.name > b.name;
    });
    // Skipped files are listed by path, so the report reads the same each time.
    std::sort(h.skipped.begin(), h.skipped.end(),
              [](const LoadError& a, const LoadError& b) { return a.file < b.file; });
    return h;
}

}  // namespace results
