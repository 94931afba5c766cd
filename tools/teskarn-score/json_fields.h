// Reading back the JSON objects teskarn-score writes, one a line: each member's value as text.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One object's members in order, each value as text: a string unescaped, a number as written,
// true and false as such, null as empty, an array of those joined by single spaces; a nested
// object is kept as "{}" (its members are not needed to compare runs).
using JsonFields = std::vector<std::pair<std::string, std::string>>;

// Parses `line`, which must hold exactly one JSON object; false with the reason in `error`.
bool parse_json_fields(const std::string& line, JsonFields& fields, std::string& error);

// The value of `key` in `fields`; null when there is no such member.
const std::string* json_field(const JsonFields& fields, const std::string& key);
