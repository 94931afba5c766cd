// The manual page says what --help says: the same options with the same arguments, and the same
// environment variables.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "host/edition.h"
#include "score_options.h"

namespace {

// "--name ARG..." for each option --help lists at the start of a line.
std::set<std::string> options_of_help(const std::string& help) {
    std::set<std::string> options;
    static const std::regex line(R"(^  (--[a-z-]+)((?: [A-Z][A-Za-z.]*)*))");
    std::istringstream in(help);
    std::string text;
    std::smatch m;
    while (std::getline(in, text)) {
        if (std::regex_search(text, m, line)) options.insert(m[1].str() + m[2].str());
    }
    return options;
}

// The same from the page's .TP entries: ".B \-\-name" or ".BI \-\-name " ARG..."".
std::set<std::string> options_of_man_page(const std::string& page) {
    std::set<std::string> options;
    static const std::regex entry(R"re(^\.BI? ((?:\\-|[a-z])+)(?: " ([^"]*)")?$)re");
    std::istringstream in(page);
    std::string text;
    bool after_tp = false;
    std::smatch m;
    while (std::getline(in, text)) {
        if (after_tp && std::regex_match(text, m, entry)) {
            const std::string name = std::regex_replace(m[1].str(), std::regex(R"(\\-)"), "-");
            if (name.rfind("--", 0) == 0)
                options.insert(name + (m[2].matched ? " " + m[2].str() : std::string()));
        }
        after_tp = text == ".TP";
    }
    return options;
}

std::set<std::string> variables_in(const std::string& text) {
    std::set<std::string> names;
    static const std::regex name("TESKARN_[A-Z_]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name);
         it != std::sregex_iterator(); ++it)
        names.insert(it->str());
    return names;
}

TEST(ManPage, HoldsTheOptionsAndVariablesOfHelp) {
    if (std::string(host::edition_readme()) != "README.md")
        GTEST_SKIP()
            << "the manual pages are the Linux packages'; this edition's help names its own "
               "variables";
    std::ifstream file(TESKARN_SOURCE_DIR "/packaging/man/teskarn-score.1");
    ASSERT_TRUE(file) << "packaging/man/teskarn-score.1";
    std::stringstream page;
    page << file.rdbuf();
    const std::string help = score_usage();
    const std::set<std::string> listed = options_of_help(help);
    EXPECT_GE(listed.size(), 9u);  // the reading of --help itself must not come up empty
    EXPECT_EQ(options_of_man_page(page.str()), listed);
    EXPECT_EQ(variables_in(page.str()), variables_in(help));
    EXPECT_GE(variables_in(help).size(), 2u);
}

}  // namespace
