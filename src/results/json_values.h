// Typed reads of one member of a JSON object, for the readers of every JSON form: each says what
// is wrong with the member it was asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/json.h"
#include "results/run.h"

namespace results {
// `text` as a JSON string, quotes included (bytes that are not UTF-8 written as U+FFFD), for
// writers that lay out their own objects.
std::string json_quoted(const std::string& text);
}  // namespace results

namespace results::json_values {

// Each returns an empty text when `v` is what was asked for (storing it), else why it is not.
std::string whole(const host::Json& v, std::uint64_t low, std::uint64_t high, std::uint64_t& out);
std::string u32(const host::Json& v, std::uint32_t& out);
std::string text(const host::Json& v, std::string& out);
std::string number(const host::Json& v, double& out);
std::string counts(const host::Json& v, std::vector<std::uint32_t>& out);
// true, false, or null for a check that was not made.
std::string checked(const host::Json& v, Checked& out);

// The member `key` of `object`; null when absent.
const host::Json* member(const host::Json& object, const char* key);

}  // namespace results::json_values
