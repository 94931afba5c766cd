/*
 * Turns teskarn-score's command line into ScoreOptions and holds the text of --help.
 * parse_score_options walks argv once: it splits --name=value, takes the next word as the value of
 * an option that needs one, and checks counts with parse_count. Once every word is read, it
 * refuses combinations of the commands (comparing, listing the history, submitting, measuring)
 * that would leave options unused. A --stress count finally becomes the number of passes.
 * score_usage assembles the help text once from its own lines and the shared window, present and
 * history-folder help.
 */
#include "score_options.h"

#include "edition_help.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "stress.h"

namespace {

// A whole decimal number in [low, high], nothing else.
bool parse_count(const std::string& text, long low, long high, long* out) {
    // The first character must be a digit, so a sign or leading space that strtol would accept is
    // refused; errno catches a number too large for long and *end a trailing character. For
    // example, "-3" fails on the first test and "12x" on *end, while "0" is read and then fails a
    // low bound of 1.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

}  // namespace

const char* score_usage() {
    // A function-local static is built on the first call only, so the returned pointer stays valid
    // for the rest of the program.
    static const std::string text =
        std::string(
            "Usage: teskarn-score [OPTION]...\n"
            "  or:  teskarn-score --compare A B [C ...] [--json] [--report FILE.html]\n") +
        window_help() +
        "\n"
        "  --passes N           measure N passes (default 1); with more, a last line gives the\n"
        "                       mean and the spread of the valid passes' counts\n"
        "  --json               JSON alone on standard output, one object a line: the run's\n"
        "                       description first, then one object per pass and, with\n"
        "                       several passes, the mean and spread; with --compare, the\n"
        "                       comparison as one JSON document\n"
        "  --results-file FILE  append one CSV row per pass to FILE (a header row first when\n"
        "                       the file is new); a file of another format, such as 1.0.0's,\n"
        "                       is refused before anything is measured\n"
        "  --report FILE.html   write one self-contained page of the run to FILE.html: the\n"
        "                       scores, a chart and a histogram of the last pass's frame\n"
        "                       times and their percentiles\n"
        "  --data PATH          the data.le7 to load, or the folder holding it (default: the\n"
        "                       one beside this program)\n"
        "  --pass-ms MS         length of a pass in ms (default 6000); for testing only: the\n"
        "                       score and ratio are defined for 6000 ms\n"
        "  --compare A B        measure nothing: read two results files, CSV or the JSON lines\n"
        "                       of --json, name what differs in their descriptions, leave out\n"
        "                       the passes that were not valid, mark the busy ones, and print\n"
        "                       the mean and spread of the counts, B's difference from A in\n"
        "                       frames and percent (above or below A), and whether it is\n"
        "                       larger than the noise of the two (Welch's t-test, two-sided,\n"
        "                       5 % level; needs 2 or more passes a file); with --report, also\n"
        "                       one page of the same\n"
        "  --compare A B [C ...]\n"
        "                       with three or more runs, or a run of the history: each\n"
        "                       run is named by its label in the history, its file there,\n"
        "                       or a results file (CSV, --json's lines, a result file); A\n"
        "                       is the baseline. Per run: what differs in the\n"
        "                       description, the valid passes' mean and spread, the\n"
        "                       difference from A in frames and percent, Welch's verdict\n"
        "                       and the busy passes; --report FILE.html makes it a page\n"
        "  --label TEXT         the run's label in the results history (default: its date)\n"
        "  --no-history         keep this run out of the results history\n"
        "  --history-dir DIR    keep the history in DIR instead of the results folder\n"
        "  --history [DIR]      measure nothing: list the runs of the history (or of DIR),\n"
        "                       newest first: date, label, machine, mean of the valid\n"
        "                       passes and their standard deviation, valid and busy\n"
        "                       passes; with --report FILE.html, a page of each machine's\n"
        "                       scores over time, machines ranked by median valid score\n"
        "  --submit [URL]       measure nothing: send the history's runs that the results\n"
        "                       server at URL (else TESKARN_SERVER) has not stored yet\n"
        "  --stress [N]         N passes back to back (default 20), then the frame-rate\n"
        "                       stability: the lowest valid pass's count over the\n"
        "                       highest's; 97 % or more is stable; below, whether the\n"
        "                       passes that fell were busy\n"
        "  --help               show this text\n"
        "  --version            show the program version\n"
        "\n"
        "The first line describes the system (with the processor's base and highest clock,\n"
        "the governor or power plan and whether a hypervisor runs it), display, build and\n"
        "data. After each pass the window is read back, the last frame drawn again by the\n"
        "plain routines and the clock checked; a pass that fails one does not count and says\n"
        "why. A pass during which other programs used more than a quarter of the processors\n"
        "is marked busy; the display server's work for the frames is the program's, not\n"
        "others' (its own figure, display_server_share). Every result is dated (ISO 8601\n"
        "with the offset from UTC), every results file carries its format's version, and\n"
        "others_share and display_server_share are percents in CSV and JSON alike.\n"
        "\n"
        "Environment:\n" +
        present_help() +
        "  TESKARN_HISTORY=DIR  the results history's folder, as --history-dir names it\n"
        "  TESKARN_SERVER=URL, TESKARN_SERVER_TOKEN=TOKEN  the results server and this\n"
        "                       machine's token for --submit (else server.conf beside the\n"
        "                       results folder: server = URL, token = TOKEN)\n"
        "\n" +
        history_folder_help();
    return text.c_str();
}

bool parse_score_options(int argc, char** argv, ScoreOptions& options, std::string& error) {
    // Each word is either an option or, for an option that wants one, its value; `i` moves past
    // every value that is taken.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool has_value = false;
        // --name=value is the same as --name value.
        const std::size_t eq = arg.find('=');
        // Only words starting with -- are split, at the first '=', so --label=a=b gives the label
        // "a=b" and --passes= gives an empty value.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            has_value = true;
        }
        // These options always want a value; --history, --stress and --submit take one only
        // optionally.
        const bool takes_value = arg == "--passes" || arg == "--results-file" || arg == "--data" ||
                                 arg == "--pass-ms" || arg == "--report" || arg == "--label" ||
                                 arg == "--history-dir";
        // The next word is taken whatever it looks like, so --label --json sets the label to
        // "--json" rather than turning on JSON.
        if (takes_value && !has_value) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            value = argv[++i];
        } else if (!takes_value && has_value && arg != "--history" && arg != "--stress" &&
                   arg != "--submit") {
            // Reached by a flag given =value, such as --json=1 or --compare=A; the three options
            // whose value is optional are let through.
            error = "option " + arg + " takes no value";
            return false;
        }
        // Shared by every numeric option below and written only after a successful parse.
        long n = 0;
        if (arg == "--passes") {
            // A count outside 1 to kMaxPasses, or not a plain number, stops the parse with the
            // word quoted back.
            if (!parse_count(value, 1, kMaxPasses, &n)) {
                error = "--passes wants a whole number from 1 to " + std::to_string(kMaxPasses) +
                        ", not '" + value + "'";
                return false;
            }
            // n is at most kMaxPasses here, so it fits in an int.
            options.passes = static_cast<int>(n);
        } else if (arg == "--pass-ms") {
            // A pass must last at least 1 ms and at most kMaxPassMs.
            if (!parse_count(value, 1, kMaxPassMs, &n)) {
                error = "--pass-ms wants a whole number from 1 to " + std::to_string(kMaxPassMs) +
                        ", not '" + value + "'";
                return false;
            }
            // n is at most kMaxPassMs here, so it fits in 32 bits.
            options.pass_ms = static_cast<std::uint32_t>(n);
        } else if (arg == "--results-file" || arg == "--data" || arg == "--report") {
            // An empty value, such as --data= or --report "", is refused rather than meaning the
            // default.
            if (value.empty()) {
                error = "option " + arg + " needs a non-empty value";
                return false;
            }
            (arg == "--data"     ? options.data
             : arg == "--report" ? options.report
                                 : options.results_file) = value;
        } else if (arg == "--compare") {
            // Every word up to the next option names a run.
            while (!has_value && i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
                options.compare.push_back(argv[++i]);
            // The loop stops at the next word starting with "--", so --compare A B --json collects
            // two runs while a single-dash word such as -h is taken as a run; a second --compare
            // appends to the same list. Fewer than two names, e.g. --compare A --json, fails here.
            if (options.compare.size() < 2) {
                error = "--compare takes two or more runs: --compare A B [C ...]";
                return false;
            }
            // An empty word, as the shell passes for "", cannot name a run.
            for (const std::string& run : options.compare) {
                if (run.empty()) {
                    error = "--compare needs non-empty names";
                    return false;
                }
            }
            // The first two names are also kept apart: A is always the baseline.
            options.compare_a = options.compare[0];
            options.compare_b = options.compare[1];
        } else if (arg == "--label" || arg == "--history-dir") {
            if (value.empty()) {
                error = "option " + arg + " needs a non-empty value";
                return false;
            }
            (arg == "--label" ? options.label : options.history_dir) = value;
        } else if (arg == "--history") {
            // A following word is taken as the folder unless it starts with '-', so --history old
            // sets the folder and --history --json leaves it unset; either way history_dir is the
            // field --history-dir also sets, and the later one wins.
            options.list_history = true;
            if (has_value) {
                options.history_dir = value;
            } else if (i + 1 < argc && argv[i + 1][0] != '-') {
                options.history_dir = argv[++i];
            }
        } else if (arg == "--submit") {
            // The address is found the same way as --history's folder: =value, or a following word
            // that does not start with '-'.
            options.submit = true;
            if (has_value) {
                options.submit_url = value;
            } else if (i + 1 < argc && argv[i + 1][0] != '-') {
                options.submit_url = argv[++i];
            }
        } else if (arg == "--no-history") {
            options.no_history = true;
        } else if (arg == "--stress") {
            // Alone, --stress means kDefaultStressPasses; a following word counts only when it
            // starts with a digit, so --stress --json keeps the default while --stress 5x is taken
            // and then refused. The lower bound is 2.
            options.stress = kDefaultStressPasses;
            const bool count_follows =
                !has_value && i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9';
            if (has_value || count_follows) {
                const std::string count = has_value ? value : argv[++i];
                if (!parse_count(count, 2, kMaxPasses, &n)) {
                    error = "--stress wants a whole number from 2 to " +
                            std::to_string(kMaxPasses) + ", not '" + count + "'";
                    return false;
                }
                options.stress = static_cast<int>(n);
            }
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--help" || arg == "-h") {
            // -h is the only short option; every other word must be spelled out.
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else {
            // The whole word is quoted, including any =value.
            error = "unknown option '" + std::string(argv[i]) + "' (try --help)";
            return false;
        }
    }
    // A comparison or a listing reads files only; options of a measurement would be silently
    // ignored. --json is the comparison's too: it prints it as one JSON document.
    const bool measures_only = !options.results_file.empty() || !options.data.empty() ||
                               options.passes != 1 || options.pass_ms != 6000 ||
                               !options.label.empty() || options.no_history || options.stress != 0;
    // Options are judged by their values, not by whether they were given: --passes 1 or --pass-ms
    // 6000 equal the defaults and so pass with --compare. --json counts against --history and
    // --submit but not against --compare, whose output it sets.
    const bool measures = measures_only || options.json;
    // --report is not in either list, so it goes with --compare and --history alike.
    if (!options.compare.empty() && (measures_only || options.list_history)) {
        error = "--compare cannot be combined with options of a measurement or --history";
        return false;
    }
    // --submit stands alone: even --json or --compare with it is refused.
    if (options.submit && (measures || options.list_history || !options.compare.empty())) {
        error = "--submit sends the history's runs; it takes no other command";
        return false;
    }
    // --history-dir and --report may go with --history; only measuring options and --json are
    // refused.
    if (options.list_history && measures) {
        error =
            "--history cannot be combined with options of a measurement (to keep a run in "
            "another folder, use --history-dir DIR)";
        return false;
    }
    // --passes 1 is the default, so --stress --passes 1 gets through this check while any other
    // count is refused.
    if (options.stress != 0 && options.passes != 1) {
        error = "--stress sets the number of passes; leave out --passes";
        return false;
    }
    // From here the stress count is the number of passes as well.
    if (options.stress != 0) options.passes = options.stress;
    return true;
}
