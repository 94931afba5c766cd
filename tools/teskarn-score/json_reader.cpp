/*
 * Parses a whole JSON text into a JsonValue tree. Reader walks the text with one cursor. value
 * dispatches on the first character to object, array, string, a literal or number, and each fills
 * in the kind and its field, then advances past what it read. The first failure message, with a
 * 1-based byte position, is kept in error_, and document copies it out. Escapes, surrogate pairs
 * included, are decoded to UTF-8 through host::append_utf8, and numbers go through strtod and must
 * be finite.
 */
#include "json_reader.h"

#include <cmath>
#include <cstdlib>

#include "host/sjis.h"

namespace {

// Holds a reference to the text, so it must not outlive that string; parse_json builds it as a
// temporary.
class Reader {
  public:
    explicit Reader(const std::string& text) : s_(text) {}

    // Leading and trailing blanks are allowed, but anything else after the single value is refused
    // with its own message.
    bool document(JsonValue& out, std::string& error) {
        skip_blanks();
        if (!value(out, 0)) {
            error = error_;
            return false;
        }
        skip_blanks();
        if (at_ != s_.size()) {
            error = "text after the value at byte " + std::to_string(at_ + 1);
            return false;
        }
        return true;
    }

  private:
    // Only the first message is kept, so the innermost reason survives while each caller returns
    // false.
    bool fail(const std::string& what) {
        if (error_.empty()) error_ = what + " at byte " + std::to_string(at_ + 1);
        return false;
    }
    void skip_blanks() {
        while (at_ < s_.size() &&
               (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }
    // The kind is set before the word is checked, so "tru" still fails, with "not a JSON value".
    bool literal(const char* word) {
        const std::string w = word;
        if (s_.compare(at_, w.size(), w) != 0) return fail("not a JSON value");
        at_ += w.size();
        return true;
    }

    // The top value is at depth 0, and each member value or array item is one deeper.
    bool value(JsonValue& out, int depth) {
        if (depth > kMaxJsonDepth) return fail("nested too deeply");
        if (at_ >= s_.size()) return fail("the text ends where a value should be");
        const char c = s_[at_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out.kind = JsonValue::Kind::string;
            return string(out.text);
        }
        if (c == 't' || c == 'f') {
            out.kind = JsonValue::Kind::boolean;
            out.boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            out.kind = JsonValue::Kind::null;
            return literal("null");
        }
        return number(out);
    }

    // Entered with at_ on '{'. Members are kept in order, duplicates included, and find returns
    // the first.
    bool object(JsonValue& out, int depth) {
        out.kind = JsonValue::Kind::object;
        ++at_;
        skip_blanks();
        if (at_ < s_.size() && s_[at_] == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            skip_blanks();
            if (at_ >= s_.size() || s_[at_] != '"') return fail("expected a member name");
            std::string key;
            if (!string(key)) return false;
            skip_blanks();
            if (at_ >= s_.size() || s_[at_] != ':') return fail("expected ':'");
            ++at_;
            skip_blanks();
            JsonValue v;
            if (!value(v, depth + 1)) return false;
            out.members.push_back(JsonMember{std::move(key), std::move(v)});
            skip_blanks();
            if (at_ < s_.size() && s_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < s_.size() && s_[at_] == '}') {
                ++at_;
                return true;
            }
            return fail("expected ',' or '}'");
        }
    }

    bool array(JsonValue& out, int depth) {
        out.kind = JsonValue::Kind::array;
        ++at_;
        skip_blanks();
        if (at_ < s_.size() && s_[at_] == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            skip_blanks();
            JsonValue v;
            if (!value(v, depth + 1)) return false;
            out.items.push_back(std::move(v));
            skip_blanks();
            if (at_ < s_.size() && s_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < s_.size() && s_[at_] == ']') {
                ++at_;
                return true;
            }
            return fail("expected ',' or ']'");
        }
    }

    // Exactly four hex digits of either case, advancing past them.
    bool hex4(unsigned long& v) {
        if (at_ + 4 > s_.size()) return fail("a \\u escape is cut short");
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = s_[at_++];
            v <<= 4;
            if (h >= '0' && h <= '9')
                v |= static_cast<unsigned long>(h - '0');
            else if (h >= 'a' && h <= 'f')
                v |= static_cast<unsigned long>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                v |= static_cast<unsigned long>(h - 'A' + 10);
            else
                return fail("a \\u escape has a digit that is not hex");
        }
        return true;
    }

    // Entered with at_ on the opening quote, and `out` is cleared. Bytes from 0x20 up are copied
    // as they are, so UTF-8 passes through.
    bool string(std::string& out) {
        ++at_;
        out.clear();
        while (at_ < s_.size()) {
            const char c = s_[at_];
            if (c == '"') {
                ++at_;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character in a string");
            if (c != '\\') {
                out += c;
                ++at_;
                continue;
            }
            // A backslash as the last byte leaves the loop and reports the string as not closed.
            if (++at_ >= s_.size()) break;
            const char e = s_[at_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned long cp = 0;
                    if (!hex4(cp)) return false;
                    // A surrogate pair is one character; a lone half is refused.
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        unsigned long low = 0;
                        if (s_.compare(at_, 2, "\\u") != 0) return fail("a lone surrogate");
                        at_ += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                            return fail("a lone surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        return fail("a lone surrogate");
                    }
                    host::append_utf8(out, static_cast<char32_t>(cp));
                    break;
                }
                default:
                    return fail("an unknown escape");
            }
        }
        return fail("a string is not closed");
    }

    // Follows JSON's grammar: a leading 0 ends the integer part, so "01" reads as 0 with a 1 after
    // it, which the caller then refuses as unexpected text.
    bool number(JsonValue& out) {
        const std::size_t start = at_;
        auto digits = [&]() {
            const std::size_t from = at_;
            while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
            return at_ > from;
        };
        if (at_ < s_.size() && s_[at_] == '-') ++at_;
        if (at_ < s_.size() && s_[at_] == '0') {
            ++at_;
        } else if (!digits()) {
            // The cursor is put back so the error points at the start of the bad value; a lone "-"
            // fails here.
            at_ = start;
            return fail("not a JSON value");
        }
        if (at_ < s_.size() && s_[at_] == '.') {
            ++at_;
            if (!digits()) return fail("a number has no digits after its point");
        }
        if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
            ++at_;
            if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
            if (!digits()) return fail("a number has no digits in its exponent");
        }
        out.kind = JsonValue::Kind::number;
        // strtod is given exactly the matched span; "1e999" overflows to infinity and is refused
        // below.
        out.number = std::strtod(s_.substr(start, at_ - start).c_str(), nullptr);
        if (!std::isfinite(out.number)) return fail("a number out of range");
        return true;
    }

    const std::string& s_;
    std::size_t at_ = 0;
    std::string error_;
};

}  // namespace

// Null for any value that is not an object; otherwise a linear scan for the first member named
// `key`.
const JsonValue* JsonValue::find(const std::string& key) const {
    if (kind != Kind::object) return nullptr;
    for (const auto& [name, v] : members)
        if (name == key) return &v;
    return nullptr;
}

bool parse_json(const std::string& text, JsonValue& out, std::string& error) {
    // Reset first, so kinds and members from an earlier parse never mix in; on failure, `out` may
    // hold part of a tree.
    out = JsonValue{};
    return Reader(text).document(out, error);
}
