/*
 * Builds the HTML pieces that every results page shares: the head with its inline style, the end,
 * escaping, and cell helpers. words_html and date_cell rely on the style's word and date classes
 * to keep text on one line. run_description_rows orders a run's facts by fact_groups, and
 * description_table then writes them with a heading row per group. run_frame_times sums the
 * counted passes' bins into one FrameHistogram, which edge_of_999 reads.
 */
#include "results/page_html.h"

#include <algorithm>

#include "results/facts.h"
#include "results/figures.h"

namespace results {
namespace {

constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:2em;color:#222;max-width:60em}"
    "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.3em .6em;"
    "text-align:right}th{background:#eee}td.score,td.value,td.validity,td.date{text-align:left}"
    // A figure ("6000 ms") or a date stays on one line; words break at spaces, and inside a
    // word only where words_html lets them.
    "td{white-space:nowrap}td.value,td.score,td.validity{white-space:normal;"
    "overflow-wrap:break-word}.date,.word{white-space:nowrap}"
    "p.busy{color:#9a5b00}"
    "tr.group th{background:#d7e3f0;text-align:left}"
    "td.empty{color:#888}tr.differs td{background:#fff3c4}tr.differs th{background:#f5dd8a}"
    "td.valid{color:#1a6e1a}td.invalid{color:#b00000;font-weight:bold}td.busy{color:#9a5b00}"
    "tr.invalid td{background:#fdeaea}"
    "svg{display:block;margin:.5em 0;font-family:sans-serif}"
    // Labels stay readable over the lines and bars they cross.
    "svg text{paint-order:stroke;stroke:#fff;stroke-width:3px;stroke-linejoin:round}";

// An empty value becomes a grey dash; any other value is set by words_html so that long words can
// break.
std::string value_cell(const std::string& value) {
    if (value.empty()) return "<td class=\"value empty\">&#8212;</td>";
    return "<td class=\"value\">" + words_html(value) + "</td>";
}

// The heading spans `columns` cells; description_table passes 2, for its label and value columns.
std::string group_row(const std::string& group, int columns) {
    return "<tr class=\"group\"><th colspan=\"" + std::to_string(columns) + "\">" +
           html_escape(group) + "</th></tr>\n";
}

}  // namespace

// This works byte by byte, so UTF-8 sequences pass through unchanged, as none of their bytes is
// one of the five replaced.
std::string html_escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string words_html(const std::string& text) {
    // A byte starts a character unless it is a UTF-8 continuation byte (10xxxxxx), so counting
    // these bytes counts characters.
    auto starts_character = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    std::string out;
    std::size_t start = 0;
    // The loop takes each space-separated piece, including empty ones, so doubled and trailing
    // spaces are kept. An empty text makes one empty word and yields an empty string.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        const auto characters =
            static_cast<std::size_t>(std::count_if(word.begin(), word.end(), starts_character));
        // A browser also breaks after a hyphen or a slash ("run-/1999.json"): a word that has one
        // is held whole, unless it is long enough to break anyway.
        const bool held =
            characters <= kLongestWord && word.find_first_of("-/") != std::string::npos;
        if (held) out += "<span class=\"word\">";
        std::size_t piece = 0;
        for (const char c : word) {
            // A break goes before a character, never inside one of UTF-8's sequences.
            if (starts_character(c)) {
                // For a word over kLongestWord characters, a break is allowed before every
                // seventeenth, thirty-third and so on character. A 40-character digest thus breaks
                // into pieces of 16, 16 and 8.
                if (characters > kLongestWord && piece == kWordPiece) {
                    out += "<wbr>";
                    piece = 0;
                }
                ++piece;
            }
            // Each byte is escaped alone; this is enough because html_escape only replaces single
            // ASCII bytes.
            out += html_escape(std::string(1, c));
        }
        if (held) out += "</span>";
        // A space is written only between words, so the output's spaces match the input's one for
        // one.
        if (end < text.size()) out += ' ';
        start = end + 1;
    }
    return out;
}

std::string date_cell(const std::string& date) {
    return "<td class=\"date\">" + html_escape(date) + "</td>";
}

std::string page_start(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           html_escape(title) + "</title>\n<style>\n" + kStyle +
           "\n</style>\n</head>\n<body>\n<h1>" + html_escape(title) + "</h1>\n";
}

std::string page_end() {
    return "</body>\n</html>\n";
}

std::string description_table(const Description& rows) {
    std::string html = "<table id=\"description\">\n";
    const std::string* group = nullptr;
    for (const DescriptionRow& row : rows) {
        // A heading is written when the group changes to a non-empty one, so a row with an empty
        // group continues under no new heading.
        if ((group == nullptr ? !row.group.empty() : *group != row.group) && !row.group.empty())
            html += group_row(row.group, 2);
        // The pointer addresses an element of `rows`, which lives and stays unchanged for the
        // whole loop.
        group = &row.group;
        html += "<tr><th>" + html_escape(row.label) + "</th>" + value_cell(row.value) + "</tr>\n";
    }
    return html + "</table>\n";
}

// A fact whose key has no FactInfo keeps its key as its label and gets an empty group.
Description run_description_rows(const results::Run& run) {
    Description rows;
    for (const results::Fact& f : run.description) {
        const results::FactInfo* info = results::fact_info(f.key);
        rows.push_back(
            {info ? info->group : "", info ? info->label : f.key, results::fact_text(f)});
    }
    const std::vector<std::string>& groups = results::fact_groups();
    // A group missing from fact_groups, including the empty one, ranks after every listed group.
    // The stable sort keeps the recorded order of facts within each group.
    auto rank = [&groups](const DescriptionRow& row) {
        return std::find(groups.begin(), groups.end(), row.group) - groups.begin();
    };
    std::stable_sort(
        rows.begin(), rows.end(),
        [&rank](const DescriptionRow& x, const DescriptionRow& y) { return rank(x) < rank(y); });
    return rows;
}

// With edges {1000, 2000} µs and top_ms 3, edges_ms becomes {0, 1, 2, 4}: 4 wins over 3 because it
// is twice the last recorded edge. This gives three counts.
FrameHistogram run_frame_times(const results::Run& run, double top_ms) {
    FrameHistogram h;
    if (run.histogram_edges_us.empty()) return h;
    h.edges_ms.push_back(0);
    for (const std::uint32_t us : run.histogram_edges_us) h.edges_ms.push_back(us / 1000.0);
    // The open top bin is closed at top_ms, or at twice the last edge if that is higher, so the
    // last bar always has a width.
    h.edges_ms.push_back(std::max(top_ms, h.edges_ms.back() * 2));
    h.counts.assign(h.edges_ms.size() - 1, 0);
    std::uint64_t total = 0;
    for (const results::Pass& p : run.passes) {
        if (!results::counts(p)) continue;
        // A pass's bins beyond the summed histogram's count are dropped, and missing ones add
        // nothing.
        for (std::size_t i = 0; i < p.histogram.size() && i < h.counts.size(); ++i) {
            h.counts[i] += p.histogram[i];
            total += p.histogram[i];
        }
    }
    // When the counted passes hold no frames, both vectors are returned empty, and not just
    // zeroed.
    if (total == 0) return {};
    return h;
}

// With counts {990, 9, 1}, the total is 1000. After the first bin 990·1000 < 1000·999; after the
// second 999·1000 reaches it, so edges_ms[2] is returned.
double edge_of_999(const FrameHistogram& h) {
    std::uint64_t total = 0, seen = 0;
    for (const std::uint64_t c : h.counts) total += c;
    for (std::size_t i = 0; i < h.counts.size(); ++i) {
        seen += h.counts[i];
        // The comparison is done in whole numbers, scaled by 1000 and 999, so no fraction is
        // rounded.
        if (seen * 1000 >= total * 999) return h.edges_ms[i + 1];
    }
    return h.edges_ms.back();
}

}  // namespace results
