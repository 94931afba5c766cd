#include "score_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A whole decimal number in [low, high], nothing else.
bool parse_count(const std::string& text, long low, long high, long* out) {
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
    return "Usage: teskarn-score [OPTION]...\n"
           "  or:  teskarn-score --compare A B [--report FILE.html]\n"
           "Measures the benchmark's title frame without a desktop: counts the frames drawn and\n"
           "presented in 6000 ms, as the benchmark's own measurement does, with no logo, prompts\n"
           "or input. On Linux without a display it uses SDL's offscreen video driver.\n"
           "\n"
           "  --passes N           measure N passes (default 1); with more, a last line gives the\n"
           "                       mean and the spread of the valid passes' counts\n"
           "  --json               JSON alone on standard output, one object a line: the run's\n"
           "                       description first, then one object per pass and, with\n"
           "                       several passes, the mean and spread\n"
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
           "  --help               show this text\n"
           "  --version            show the program version\n"
           "\n"
           "The first line describes the system, display, build and data. After each pass the\n"
           "window is read back, the last frame drawn again by the plain routines and the clock\n"
           "checked; a pass that fails one does not count and says why. A pass during which\n"
           "other programs used more than a quarter of the processors is marked busy. Every\n"
           "result is dated (ISO 8601 with the offset from UTC), every results file carries its\n"
           "format's version, and others_share is a percent in CSV and JSON alike.\n"
           "\n"
           "Environment:\n"
           "  TESKARN_PRESENT=surface|software|opengl|opengles2\n"
           "                       how frames reach the window\n"
           "  TESKARN_PRESENT_THREADS=0|1\n"
           "                       0: each frame converted on the drawing thread; 1: always on a\n"
           "                       second thread; unset: on a second thread where that is\n"
           "                       measured faster\n";
}

bool parse_score_options(int argc, char** argv, ScoreOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool has_value = false;
        // --name=value is the same as --name value.
        const std::size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            has_value = true;
        }
        const bool takes_value = arg == "--passes" || arg == "--results-file" || arg == "--data" ||
                                 arg == "--pass-ms" || arg == "--report";
        if (takes_value && !has_value) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            value = argv[++i];
        } else if (!takes_value && has_value) {
            error = "option " + arg + " takes no value";
            return false;
        }
        long n = 0;
        if (arg == "--passes") {
            if (!parse_count(value, 1, kMaxPasses, &n)) {
                error = "--passes wants a whole number from 1 to " + std::to_string(kMaxPasses) +
                        ", not '" + value + "'";
                return false;
            }
            options.passes = static_cast<int>(n);
        } else if (arg == "--pass-ms") {
            if (!parse_count(value, 1, kMaxPassMs, &n)) {
                error = "--pass-ms wants a whole number from 1 to " + std::to_string(kMaxPassMs) +
                        ", not '" + value + "'";
                return false;
            }
            options.pass_ms = static_cast<std::uint32_t>(n);
        } else if (arg == "--results-file" || arg == "--data" || arg == "--report") {
            if (value.empty()) {
                error = "option " + arg + " needs a non-empty value";
                return false;
            }
            (arg == "--data"     ? options.data
             : arg == "--report" ? options.report
                                 : options.results_file) = value;
        } else if (arg == "--compare") {
            if (has_value || i + 2 >= argc) {
                error = "--compare takes two results files: --compare A B";
                return false;
            }
            options.compare_a = argv[++i];
            options.compare_b = argv[++i];
            if (options.compare_a.empty() || options.compare_b.empty()) {
                error = "--compare needs two non-empty file names";
                return false;
            }
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else {
            error = "unknown option '" + std::string(argv[i]) + "' (try --help)";
            return false;
        }
    }
    // A comparison reads files only; options of a measurement would be silently ignored.
    if (!options.compare_a.empty() &&
        (options.json || !options.results_file.empty() || !options.data.empty() ||
         options.passes != 1 || options.pass_ms != 6000)) {
        error = "--compare cannot be combined with options of a measurement";
        return false;
    }
    return true;
}
