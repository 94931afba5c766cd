/*
 * Parses one line holding a JSON object into its top-level members as key and text-value pairs.
 * Reader walks the text with one cursor, at_. Each method consumes what it recognises; on failure
 * it writes the reason and a 1-based character position into `error`, and false passes up through
 * every caller. Strings are unescaped, numbers copied as written, arrays flattened with spaces and
 * nested objects reduced to "{}". Member values start at depth 1, and anything deeper than
 * kMaxDepth is refused. json_field looks up a member by key.
 */
#include "json_fields.h"

#include <cstdint>

namespace {

// How deep arrays and objects may nest: the scorer writes two levels.
constexpr int kMaxDepth = 8;

// Holds a reference to the text, so a Reader must not outlive the string it reads;
// parse_json_fields uses it within one expression.
class Reader {
  public:
    explicit Reader(const std::string& text) : text_(text) {}

    // "{}" is accepted as no members. After the closing brace, end() allows only whitespace.
    // Duplicate keys are each kept in order.
    bool object(JsonFields& fields, std::string& error) {
        skip_space();
        if (!take('{')) return fail("it does not start with '{'", error);
        skip_space();
        if (take('}')) return end(error);
        for (;;) {
            std::string key, value;
            skip_space();
            if (!string(key, error)) return false;
            skip_space();
            if (!take(':')) return fail("no ':' after \"" + key + "\"", error);
            if (!any_value(value, 1, error)) return false;
            fields.emplace_back(std::move(key), std::move(value));
            skip_space();
            if (take('}')) return end(error);
            if (!take(',')) return fail("no ',' or '}' after a member", error);
        }
    }

  private:
    // Positions are 1-based: a failure on the very first character reports "at character 1".
    bool fail(const std::string& why, std::string& error) {
        error = why + " (at character " + std::to_string(at_ + 1) + ")";
        return false;
    }
    bool end(std::string& error) {
        skip_space();
        return at_ == text_.size() || fail("more follows the object", error);
    }
    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\r' || text_[at_] == '\n'))
            ++at_;
    }
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // at_ never passes the end, so the compare stays in range; a tail shorter than `word` simply
    // does not match.
    bool take_word(const char* word) {
        const std::string w = word;
        if (text_.compare(at_, w.size(), w) != 0) return false;
        at_ += w.size();
        return true;
    }

    // One to three bytes, enough for any value four hex digits can give: 0x00E9 becomes 0xC3 0xA9
    // (0xC0|3, 0x80|0x29).
    static void append_utf8(std::uint32_t c, std::string& out) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // Reads exactly four hex digits of either case and advances past them: "00e9" gives 0xE9.
    bool hex4(std::uint32_t& c, std::string& error) {
        if (at_ + 4 > text_.size()) return fail("a \\u escape is cut short", error);
        c = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[at_++];
            c <<= 4;
            if (h >= '0' && h <= '9')
                c |= static_cast<std::uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                c |= static_cast<std::uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                c |= static_cast<std::uint32_t>(h - 'A' + 10);
            else
                return fail("a \\u escape holds a character that is not a hex digit", error);
        }
        return true;
    }

    // Called with the backslash already consumed; the character after it picks the replacement.
    bool escape(std::string& out, std::string& error) {
        if (at_ >= text_.size()) return fail("a string is never closed", error);
        const char e = text_[at_++];
        switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u': {
                std::uint32_t c = 0;
                if (!hex4(c, error)) return false;
                append_utf8(c, out);
                return true;
            }
            default:
                return fail(std::string("an unknown escape \\") + e, error);
        }
    }

    // Bytes from 0x20 up are copied as they are, so UTF-8 in the line passes through; raw control
    // bytes are refused.
    bool string(std::string& out, std::string& error) {
        if (!take('"')) return fail("a string was expected", error);
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character inside a string", error);
            if (c != '\\') {
                out += c;
            } else if (!escape(out, error)) {
                return false;
            }
        }
        return fail("a string is never closed", error);
    }

    // Checks an optional minus, digits, an optional fraction and an optional exponent, then keeps
    // the matched text unconverted. Any unrecognised start falls through to here, so a stray word
    // fails with "a value was expected".
    bool number(std::string& out, std::string& error) {
        const std::size_t start = at_;
        take('-');
        std::size_t digits = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_, ++digits;
        if (digits == 0) return fail("a value was expected", error);
        if (take('.')) {
            digits = 0;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_, ++digits;
            if (digits == 0) return fail("a number ends in '.'", error);
        }
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            digits = 0;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_, ++digits;
            if (digits == 0) return fail("a number's exponent has no digits", error);
        }
        out = text_.substr(start, at_ - start);
        return true;
    }

    // Items are joined by single spaces and inner arrays flatten into the outer one: [1,[2,3],"a
    // b"] becomes "1 2 3 a b". An empty array gives an empty text, the same as null.
    bool array(std::string& out, int depth, std::string& error) {
        skip_space();
        if (take(']')) return true;
        for (;;) {
            std::string item;
            if (!any_value(item, depth + 1, error)) return false;
            out += (out.empty() ? "" : " ") + item;
            skip_space();
            if (take(']')) return true;
            if (!take(',')) return fail("no ',' or ']' after an item", error);
        }
    }

    // A nested object: read whole, its members left out.
    bool nested(std::string& out, int depth, std::string& error) {
        // Members are still parsed, so syntax and depth are checked, but their values are dropped.
        skip_space();
        out = "{}";
        if (take('}')) return true;
        for (;;) {
            std::string key, value;
            skip_space();
            if (!string(key, error)) return false;
            skip_space();
            if (!take(':')) return fail("no ':' after \"" + key + "\"", error);
            if (!any_value(value, depth + 1, error)) return false;
            skip_space();
            if (take('}')) return true;
            if (!take(',')) return fail("no ',' or '}' after a member", error);
        }
    }

    // Depth is checked before anything is read. Top-level member values arrive at 1, and each
    // array item or nested member value goes one deeper, up to kMaxDepth.
    bool any_value(std::string& out, int depth, std::string& error) {
        if (depth > kMaxDepth) return fail("arrays or objects nest too deep", error);
        skip_space();
        if (at_ >= text_.size()) return fail("the line ends where a value was expected", error);
        const char c = text_[at_];
        if (c == '"') return string(out, error);
        if (take('[')) return array(out, depth, error);
        if (take('{')) return nested(out, depth, error);
        if (take_word("true")) return out = "true", true;
        if (take_word("false")) return out = "false", true;
        if (take_word("null")) return out.clear(), true;
        return number(out, error);
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

}  // namespace

bool parse_json_fields(const std::string& line, JsonFields& fields, std::string& error) {
    // Cleared first; on failure, `fields` may still hold the members read before the error.
    fields.clear();
    return Reader(line).object(fields, error);
}

// A linear scan returning the first member with `key`, so of duplicate keys the earliest wins.
const std::string* json_field(const JsonFields& fields, const std::string& key) {
    for (const auto& [k, v] : fields) {
        if (k == key) return &v;
    }
    return nullptr;
}
