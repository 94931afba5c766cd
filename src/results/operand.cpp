/*
 * Resolves a command-line operand in a fixed order: an existing file loaded in any form, then a
 * history run whose file name matches, then a skipped history file of that name, then a history
 * run whose label matches.
 */
#include "results/operand.h"

#include "host/file_io.h"
#include "results/history.h"
#include "results/load.h"

namespace results {

namespace {

// Refusals carry only a message: no file, line or field.
LoadError refusal(const std::string& message) {
    LoadError e;
    e.message = message;
    return e;
}

}  // namespace

Expected<NamedRun> find_run(const std::string& operand, const std::string& history) {
    const host::PathKind kind = host::path_kind(operand.c_str());
    if (kind == host::PathKind::file) {
        Expected<Run> run = load_run_file(operand);
        if (!run) return run.error();
        // The operand serves as both the run's name and its path.
        return NamedRun{operand, operand, std::move(*run)};
    }
    if (kind == host::PathKind::folder)
        return refusal(operand + " is a folder, not a results file");
    if (history.empty())
        return refusal("cannot open " + operand +
                       ": no such file (and no history to look it up in)");
    Expected<History> h = read_history(history, false);
    if (!h) return h.error();
    std::vector<const HistoryRun*> found;
    for (const HistoryRun& r : h->runs)
        if (r.name == operand) found.push_back(&r);
    if (found.empty()) {
        // A file of that name that the history passed over: say why, not that it is missing.
        for (const LoadError& skipped : h->skipped) {
            // Only the part after the last slash or backslash is compared, so a skipped file is
            // found by its bare name.
            const std::size_t cut = skipped.file.find_last_of("/\\");
            if (skipped.file.substr(cut == std::string::npos ? 0 : cut + 1) == operand)
                return skipped;
        }
        // Labels are tried only when no file name matched, so a file name wins over a label.
        for (const HistoryRun& r : h->runs)
            if (r.run.label == operand) found.push_back(&r);
    }
    if (found.empty())
        return refusal("cannot open " + operand +
                       ": no such file, nor a run of that label or file name in " + history);
    // Only the first two matching file names are listed, with ", ..." standing for any more.
    if (found.size() > 1)
        return refusal("the label '" + operand + "' names " + std::to_string(found.size()) +
                       " runs in " + history + " (" + found[0]->name + ", " + found[1]->name +
                       (found.size() > 2 ? ", ..." : "") + "); name one by its file");
    return NamedRun{operand, found[0]->path, found[0]->run};
}

}  // namespace results
