// The code-page conversions on Windows, with the system's own code page 932 tables. One
// character is converted at a time so that a damaged text loses one byte per fault, as on Linux.
#include <windows.h>

#include <string>

#include "host/sjis.h"

namespace host {
namespace {

// What decode_one returns for any sequence the code page rejects; decode_cp932 also reads it as
// the signal to retry a pair as one byte.
constexpr char32_t kReplacement = 0xFFFD;

// The code point of one CP932 character of `length` bytes, or kReplacement.
char32_t decode_one(const char* bytes, int length) {
    wchar_t wide[2];
    // MB_ERR_INVALID_CHARS makes the call fail instead of substituting a default character; two
    // units leave room for a surrogate pair.
    int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, length, wide, 2);
    if (n == 1) return wide[0];
    // A high surrogate and its low one are combined: D840 DC00 gives 0x10000 + (0x40 << 10) + 0 =
    // 0x20000.
    if (n == 2 && wide[0] >= 0xD800 && wide[0] < 0xDC00)
        return 0x10000 + ((static_cast<char32_t>(wide[0]) - 0xD800) << 10) + (wide[1] - 0xDC00);
    return kReplacement;
}

template <typename Emit>
void decode_cp932(std::string_view text, Emit emit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A pair is tried only when the lead byte test passes and a second byte exists; if it
        // fails, only the first byte is consumed below and the second starts the next character.
        if (is_sjis_lead_byte(c) && i + 1 < text.size()) {
            char32_t cp = decode_one(text.data() + i, 2);
            if (cp != kReplacement) {
                emit(cp);
                i += 2;
                continue;
            }
        }
        emit(decode_one(text.data() + i, 1));
        ++i;
    }
}

// One UTF-8 sequence at `i`: its code point and length, or length 0 when it is not valid.
char32_t next_utf8(std::string_view text, std::size_t i, std::size_t* length) {
    const auto c = static_cast<unsigned char>(text[i]);
    *length = 0;
    int extra;
    char32_t cp;
    if (c < 0x80) {
        *length = 1;
        return c;
    } else if (c >= 0xC2 && c < 0xE0) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c < 0xF0) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c < 0xF5) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Every continuation byte must exist: with extra 2 at i, i + 2 must be below the size, or the
    // sequence is truncated.
    if (i + static_cast<std::size_t>(extra) >= text.size()) return 0;
    for (int k = 1; k <= extra; ++k) {
        const auto t = static_cast<unsigned char>(text[i + k]);
        if ((t & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (E0 80 80 builds 0, below kSmallest[2] = 0x800), values past U+10FFFF
    // and surrogate code points.
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
    *length = static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

std::string cp932_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    decode_cp932(text, [&](char32_t cp) { append_utf8(out, cp); });
    return out;
}

std::u32string cp932_to_utf32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    decode_cp932(text, [&](char32_t cp) { out.push_back(cp); });
    return out;
}

std::string utf8_to_cp932(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 0;
        const char32_t cp = next_utf8(text, i, &length);
        // An invalid sequence costs one '?' and one byte, so decoding resumes at the very next
        // byte.
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        i += length;
        wchar_t wide[2];
        int wide_length = 1;
        // Code points above the BMP go to the wide call as a surrogate pair: 0x20000 becomes D840
        // DC00.
        if (cp >= 0x10000) {
            wide[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            wide[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            wide_length = 2;
        } else {
            wide[0] = static_cast<wchar_t>(cp);
        }
        char bytes[4];
        BOOL defaulted = FALSE;
        // WC_NO_BEST_FIT_CHARS with the `defaulted` flag turns any character without an exact
        // CP932 mapping into '?', not a look-alike.
        int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide, wide_length, bytes,
                                    sizeof bytes, nullptr, &defaulted);
        if (n <= 0 || defaulted) {
            out += '?';
        } else {
            out.append(bytes, static_cast<std::size_t>(n));
        }
    }
    return out;
}

}  // namespace host
