// The code-page conversions on Linux, with iconv.
#include <iconv.h>

#include <cerrno>
#include <string>

#include "host/sjis.h"

namespace host {
namespace {

// Converts with iconv; an invalid sequence becomes one replacement character and the
// conversion goes on, so a damaged text still shows what it can.
std::string convert(const char* to, const char* from, std::string_view in, std::string_view bad) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[256];
    while (src_left > 0) {
        char* dst = buffer;
        size_t dst_left = sizeof buffer;
        size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: skip one byte of input.
            out.append(bad);
            ++src;
            --src_left;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string cp932_to_utf8(std::string_view text) {
    return convert("UTF-8", "CP932", text, "\xEF\xBF\xBD");
}

std::u32string cp932_to_utf32(std::string_view text) {
    std::string raw = convert("UTF-32LE", "CP932", text, std::string_view("\xFD\xFF\x00\x00", 4));
    std::u32string out;
    out.reserve(raw.size() / 4);
    for (size_t i = 0; i + 3 < raw.size(); i += 4) {
        out.push_back(static_cast<char32_t>(static_cast<unsigned char>(raw[i]) |
                                            (static_cast<unsigned char>(raw[i + 1]) << 8) |
                                            (static_cast<unsigned char>(raw[i + 2]) << 16) |
                                            (static_cast<unsigned char>(raw[i + 3]) << 24)));
    }
    return out;
}

std::string utf8_to_cp932(std::string_view text) {
    return convert("CP932", "UTF-8", text, "?");
}

}  // namespace host
