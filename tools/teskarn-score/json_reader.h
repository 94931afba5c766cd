// A strict reader of JSON text (RFC 8259) for the files the scorer reads back: its own result
// files and the lines of --json. Values only; nothing is evaluated.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct JsonMember;

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;     // array
    std::vector<JsonMember> members;  // object, in file order

    // The member called `key` of an object; null when there is none or this is no object.
    const JsonValue* find(const std::string& key) const;
    bool is(Kind k) const { return kind == k; }
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

// Nesting deeper than this is refused rather than followed.
inline constexpr int kMaxJsonDepth = 64;

// Parses the whole of `text` as one value; false with `error` saying what is wrong and at which
// byte (counted from 1).
bool parse_json(const std::string& text, JsonValue& out, std::string& error);
