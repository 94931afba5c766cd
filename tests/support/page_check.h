// A page read as a whole document: every element closed in order, every attribute quoted,
// every reference known. Shared by the tests of the results pages.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace page_check {

inline bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == ':' || c == '_';
}

// Empty when `page` is well formed: a doctype, then elements that close in the order they open
// (HTML's void elements excepted), attributes quoted, and references of a known form.
inline std::string well_formed(const std::string& page) {
    static const std::vector<std::string> voids = {"br", "meta", "link", "img",
                                                   "hr", "wbr",  "col",  "input"};
    const std::string doctype = "<!DOCTYPE html>";
    if (page.rfind(doctype, 0) != 0) return "no doctype";
    std::vector<std::string> open;
    for (std::size_t i = doctype.size(); i < page.size();) {
        const char c = page[i];
        if (c == '&') {
            const std::size_t end = page.find(';', i);
            if (end == std::string::npos || end - i > 10) return "a bare & at " + std::to_string(i);
            const std::string ref = page.substr(i + 1, end - i - 1);
            if (ref.empty() ||
                (ref[0] == '#'
                     ? ref.find_first_not_of("0123456789", 1) != std::string::npos
                     : ref.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos))
                return "a reference '" + ref + "'";
            i = end + 1;
            continue;
        }
        if (c != '<') {
            if (c == '>') return "a bare > at " + std::to_string(i);
            ++i;
            continue;
        }
        const bool closing = i + 1 < page.size() && page[i + 1] == '/';
        std::size_t at = i + (closing ? 2 : 1);
        const std::size_t name_start = at;
        while (at < page.size() && is_name_char(page[at])) ++at;
        const std::string name = page.substr(name_start, at - name_start);
        if (name.empty()) return "a < that opens no element at " + std::to_string(i);
        // Attributes: name="value" or name='value', values free of < and of the quote.
        while (at < page.size() && page[at] != '>' && page[at] != '/') {
            if (page[at] == ' ' || page[at] == '\n') {
                ++at;
                continue;
            }
            while (at < page.size() && is_name_char(page[at])) ++at;
            if (at >= page.size() || page[at] != '=' || at + 1 >= page.size() ||
                (page[at + 1] != '"' && page[at + 1] != '\''))
                return "an attribute of <" + name + "> not quoted";
            const char quote = page[at + 1];
            const std::size_t end = page.find(quote, at + 2);
            if (end == std::string::npos) return "an attribute never closed";
            if (page.substr(at + 2, end - at - 2).find('<') != std::string::npos)
                return "a < in an attribute of <" + name + ">";
            at = end + 1;
        }
        const bool self_closed = at < page.size() && page[at] == '/';
        if (self_closed) ++at;
        if (at >= page.size() || page[at] != '>') return "<" + name + " never closed";
        i = at + 1;
        const bool is_void = std::find(voids.begin(), voids.end(), name) != voids.end();
        if (closing) {
            if (open.empty() || open.back() != name)
                return "</" + name + "> closes <" + (open.empty() ? "" : open.back()) + ">";
            open.pop_back();
        } else if (!self_closed && !is_void) {
            open.push_back(name);
            // Style and its text are taken whole: a selector holds > of its own.
            if (name == "style") {
                const std::size_t end = page.find("</style>", i);
                if (end == std::string::npos) return "<style> never closed";
                i = end;
            }
        }
    }
    if (!open.empty()) return "<" + open.back() + "> never closed";
    return {};
}

inline std::size_t occurrences(const std::string& page, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1))
        ++n;
    return n;
}

// The element of `page` that starts with `start` ("<svg id=\"counts\""), up to its end tag
// `end`; empty when there is none.
inline std::string element(const std::string& page, const std::string& start,
                           const std::string& end) {
    const std::size_t from = page.find(start);
    if (from == std::string::npos) return {};
    const std::size_t to = page.find(end, from);
    return to == std::string::npos ? std::string() : page.substr(from, to + end.size() - from);
}

}  // namespace page_check

#define EXPECT_HAS(page, text) EXPECT_NE((page).find(text), std::string::npos) << (text)
#define EXPECT_LACKS(page, text) EXPECT_EQ((page).find(text), std::string::npos) << (text)
