#include "score_options.h"

#include "edition_help.h"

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
    static const std::string text =
        std::string(
            "Usage: teskarn-score [OPTION]...\n"
            "Measures the benchmark's title frame without a desktop: counts the frames drawn and\n"
            "presented in 6000 ms, as the benchmark's own measurement does, with no logo, prompts "
            "or\n"
            "input. ") +
        window_help() +
        "\n"
        "\n"
        "  --passes N           measure N passes (default 1); with more, a last line gives the\n"
        "                       mean and the spread of the counts\n"
        "  --json               one JSON object per pass instead of the score message\n"
        "  --results-file FILE  append one CSV row per pass to FILE (a header row first when\n"
        "                       the file is new)\n"
        "  --report FILE.html   write one self-contained page of the run to FILE.html: the\n"
        "                       scores, a chart and a histogram of the last pass's frame\n"
        "                       times and their percentiles\n"
        "  --data PATH          the data.le7 to load, or the folder holding it (default: the\n"
        "                       one beside this program)\n"
        "  --pass-ms MS         length of a pass in ms (default 6000); for testing only: the\n"
        "                       score and ratio are defined for 6000 ms\n"
        "  --compare A.csv B.csv\n"
        "                       measure nothing: name what differs in the two results\n"
        "                       files' descriptions (system, display, build, data), leave\n"
        "                       out the passes that were not valid, and print the mean and\n"
        "                       spread of the counts, B's difference from A in percent, and\n"
        "                       whether it is larger than the noise of the two (Welch's\n"
        "                       t-test, two-sided, 5 % level; needs 2 or more passes a file);\n"
        "                       with --report FILE.html, also one page with both files'\n"
        "                       descriptions side by side and their frame times overlaid\n"
        "  --help               show this text\n"
        "  --version            show the program version\n"
        "\n"
        "The first line describes the system, display, build and data. After each pass the\n"
        "window is read back, the last frame drawn again by the plain routines and the clock\n"
        "checked; a pass that fails one does not count and says why. A pass during which\n"
        "other programs used more than a quarter of the processors is marked busy.\n"
        "\n" +
        present_help();
    return text.c_str();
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
                error = "--compare takes two results files: --compare A.csv B.csv";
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
