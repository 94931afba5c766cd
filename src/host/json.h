// JSON documents, read and written by one well-kept library rather than by hand. The results
// model reads files from other machines through it, so a parse never throws past this seam and
// nesting is bounded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace host {

// Members keep the order they were written in, so that a description reads as it was kept.
using Json = nlohmann::ordered_json;

// Documents nested deeper than this are refused rather than followed.
inline constexpr std::size_t kMaxJsonDepth = 64;

struct JsonFault {
    std::size_t byte = 0;  // counted from 1; 0 when the fault is not at one byte
    std::string what;
};

// Parses the whole of `text` as one value; false with the fault.
bool parse_json(std::string_view text, Json& out, JsonFault& fault);

// `value` as compact JSON text; bytes that are not UTF-8 are written as U+FFFD.
std::string json_text(const Json& value);

}  // namespace host
