/*
 * Converts between the program's Shift-JIS messages and UTF-8. message_to_utf8 splits a message at
 * the span bytes: Shift-JIS stretches go through cp932_to_utf8, and UTF-8 stretches are checked
 * sequence by sequence. utf8_span builds those spans, sjis interns converted literals by address,
 * and append_utf8 encodes one code point.
 */
#include "host/sjis.h"

#include <map>
#include <memory>
#include <string>

namespace host {
namespace {

// The length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
std::size_t utf8_length(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    unsigned min_second = 0x80, max_second = 0xBF;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c < 0xE0) {
        extra = 1;
    } else if (c >= 0xE0 && c < 0xF0) {
        extra = 2;
        if (c == 0xE0) min_second = 0xA0;  // no overlong forms
        if (c == 0xED) max_second = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c < 0xF5) {
        extra = 3;
        if (c == 0xF0) min_second = 0x90;
        if (c == 0xF4) max_second = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Every trail byte must lie inside the text: at i=3 with extra=1 in a 4-byte text, the trail
    // would be at index 4, so the result is 0.
    if (i + extra >= text.size()) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto t = static_cast<unsigned char>(text[i + k]);
        // Only the first trail byte takes the range narrowed by the lead byte; later ones accept
        // any continuation byte 0x80..0xBF.
        const unsigned lo = k == 1 ? min_second : 0x80, hi = k == 1 ? max_second : 0xBF;
        if (t < lo || t > hi) return 0;
    }
    return extra + 1;
}

}  // namespace

std::string utf8_span(std::string_view utf8) {
    std::string out(1, kUtf8SpanOpen);
    for (const char c : utf8) out += c == kUtf8SpanOpen || c == kUtf8SpanClose ? '?' : c;
    return out + kUtf8SpanClose;
}

std::string message_to_utf8(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find(kUtf8SpanOpen, at);
        // With no span left, substr(at, npos) takes the rest of the text.
        out += cp932_to_utf8(text.substr(at, open == std::string_view::npos ? open : open - at));
        if (open == std::string_view::npos) break;
        std::size_t end = text.find(kUtf8SpanClose, open + 1);
        // An unclosed span runs to the end of the text, and at then moves past the end, which
        // stops the loop.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view span = text.substr(open + 1, end - open - 1);
        for (std::size_t i = 0; i < span.size();) {
            const std::size_t n = utf8_length(span, i);
            // A byte that starts no well-formed sequence becomes one U+FFFD, and the scan resumes
            // at the very next byte.
            if (n == 0) {
                out += "\xEF\xBF\xBD";  // U+FFFD
                ++i;
            } else {
                out.append(span.substr(i, n));
                i += n;
            }
        }
        at = end + 1;
    }
    return out;
}

const char* sjis(const char* utf8_literal) {
    // Keyed by the literal's address, not its text, so equal literals at different addresses are
    // each converted separately.
    static std::map<const char*, std::unique_ptr<std::string>> interned;
    auto it = interned.find(utf8_literal);
    if (it == interned.end()) {
        it = interned
                 .emplace(utf8_literal, std::make_unique<std::string>(utf8_to_cp932(utf8_literal)))
                 .first;
    }
    return it->second->c_str();
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace host
