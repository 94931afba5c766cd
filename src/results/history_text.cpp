/*
 * Builds the plain-text listing of a history: a header row, then one row per run with date, label,
 * machine, pass length, mean, spread, valid and busy. Texts are flattened to one line by
 * one_line(), and the figures come from figures_of(). Column widths are then measured, text
 * columns are padded on the right and numbers are aligned to the right. display_width() measures
 * in terminal columns by decoding UTF-8 and weighing each code point against the tables.
 */
#include "results/history_text.h"

#include <cstdio>

#include "results/compare.h"
#include "results/figures.h"

namespace results {

namespace {

// The listing shows this many digits of the machine identity.
constexpr std::size_t kShownMachineDigits = 12;
// Fits a date with its offset, such as "2026-12-14T05:30:00+01:00", which is 25 characters.
constexpr std::size_t kDateWidth = 25;
constexpr std::size_t kMinLabelWidth = 5;

struct WideRange {
    char32_t first, last;
};
// Characters a terminal draws two columns wide.
constexpr WideRange kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},  {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},  {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}};
// Marks drawn over the character before them.
constexpr WideRange kCombining[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x20D0, 0x20FF}, {0x3099, 0x309A}, {0xFE20, 0xFE2F}};

// Linear scan of the ranges, with both ends inclusive.
bool in(const WideRange* ranges, std::size_t n, char32_t c) {
    for (std::size_t i = 0; i < n; ++i)
        if (c >= ranges[i].first && c <= ranges[i].last) return true;
    return false;
}

// The code point at `text[i]`, advancing `i`; a byte that starts no UTF-8 sequence is taken
// alone.
char32_t next_code_point(const std::string& text, std::size_t& i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // A lead byte of 0xxxxxxx means one byte, 110xxxxx two, 1110xxxx three and 11110xxx four; any
    // other byte gives 0 and is taken alone.
    const std::size_t length = b < 0x80         ? 1
                               : (b >> 5) == 6  ? 2
                               : (b >> 4) == 14 ? 3
                               : (b >> 3) == 30 ? 4
                                                : 0;
    // A sequence that would run past the end is also taken one byte at a time, so decoding never
    // reads past the string.
    if (length <= 1 || i + length > text.size()) {
        ++i;
        return b;
    }
    // 0x7F >> length keeps the lead byte's payload bits: 5 for two bytes, 4 for three and 3 for
    // four.
    char32_t c = b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto cont = static_cast<unsigned char>(text[i + k]);
        // A byte that is not a continuation stops decoding; only the lead byte is consumed, so the
        // next byte is decoded afresh.
        if ((cont >> 6) != 2) {
            ++i;
            return b;
        }
        c = (c << 6) | (cont & 0x3F);
    }
    i += length;
    return c;
}

// Pads by display width, so a label with wide characters still lines up; a text that is already
// too wide is left as it is.
std::string padded(const std::string& text, std::size_t width) {
    const std::size_t w = display_width(text);
    return text + std::string(w < width ? width - w : 0, ' ');
}

// Aligns by byte count; the values passed here are built from digits and ASCII words, so bytes
// equal columns.
std::string right(const std::string& text, std::size_t width) {
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

}  // namespace

std::size_t display_width(const std::string& text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = next_code_point(text, i);
        // A combining mark adds no width, so "e" followed by U+0301 counts as 1.
        if (in(kCombining, std::size(kCombining), c)) continue;
        width += in(kWide, std::size(kWide), c) ? 2 : 1;
    }
    return width;
}

// Makes control characters visible so that a label cannot break its row: a newline shows as \n and
// byte 0x1B as \x1b.
std::string one_line(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::string pass_length_text(std::uint32_t pass_ms) {
    return std::to_string(pass_ms) + " ms";
}

std::string valid_text(const Figures& f) {
    // Unchecked passes always count, so the valid checked passes are the counted ones minus the
    // unchecked. Example: 5 passes with 1 unchecked and 1 invalid gives counted 4 and the text
    // "3/4 +1 not checked".
    const std::size_t checked = f.passes - f.unchecked;
    if (checked == 0) return "not checked";
    std::string text =
        std::to_string(f.counted.size() - f.unchecked) + "/" + std::to_string(checked);
    if (f.unchecked > 0) text += " +" + std::to_string(f.unchecked) + " not checked";
    return text;
}

std::string busy_text(const Figures& f) {
    // "not checked" is shown only when no counted pass was checked for load; a run with nothing
    // counted shows its busy count, 0.
    if (!f.counted.empty() && f.busy_unchecked == f.counted.size()) return "not checked";
    return std::to_string(f.busy);
}

std::vector<std::string> history_lines(const std::vector<HistoryRun>& runs) {
    struct Row {
        std::string date, label, machine, pass, mean, spread, valid, busy;
    };
    std::vector<Row> rows = {
        {"date", "label", "machine", "pass", "mean", "spread", "valid", "busy"}};
    for (const HistoryRun& h : runs) {
        const Figures f = figures_of(h.run);
        Row r;
        r.date = one_line(h.run.date);
        r.label = one_line(h.run.label);
        // substr keeps a machine string shorter than the limit whole.
        r.machine = one_line(h.run.machine.substr(0, kShownMachineDigits));
        r.pass = pass_length_text(h.run.pass_ms);
        // A mean needs one counted pass and a spread needs two; otherwise the cell shows "-".
        r.mean = f.counted.empty() ? "-" : fixed_text(f.spread.mean, 1);
        r.spread = f.counted.size() > 1 ? fixed_text(f.spread.stdev, 1) : "-";
        r.valid = valid_text(f);
        r.busy = busy_text(f);
        rows.push_back(std::move(r));
    }
    // The header row is among the rows, so every width is at least the header's, and the label
    // width is at least kMinLabelWidth.
    std::size_t label_width = kMinLabelWidth, valid_width = 0, busy_width = 0, pass_width = 0;
    for (const Row& r : rows) {
        label_width = std::max(label_width, display_width(r.label));
        valid_width = std::max(valid_width, r.valid.size());
        busy_width = std::max(busy_width, r.busy.size());
        pass_width = std::max(pass_width, r.pass.size());
    }
    std::vector<std::string> lines;
    for (const Row& r : rows) {
        std::string line = padded(r.date, kDateWidth) + "  " + padded(r.label, label_width) + "  " +
                           padded(r.machine, kShownMachineDigits) + "  " +
                           right(r.pass, pass_width) + "  " + right(r.mean, 9) + "  " +
                           right(r.spread, 7) + "  " + right(r.valid, valid_width) + "  " +
                           right(r.busy, busy_width);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // Trailing spaces left by the last padded column have just been stripped.
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace results
