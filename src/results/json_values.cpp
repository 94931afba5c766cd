/*
 * Implements the typed readers shared by the JSON forms: each checks one host::Json value, writes
 * its out parameter only on success, and returns an empty string or a phrase that callers put
 * after the field's name. u32 and counts build on whole, and member lets callers look up a key on
 * any value without a lookup fault.
 */
#include "results/json_values.h"

#include <cmath>
#include <limits>

namespace results {

std::string json_quoted(const std::string& text) {
    // The text is wrapped in a Json string and serialised, so host::json_text does the quoting and
    // escaping.
    return host::json_text(host::Json(text));
}

}  // namespace results

namespace results::json_values {

std::string whole(const host::Json& v, std::uint64_t low, std::uint64_t high, std::uint64_t& out) {
    std::uint64_t n = 0;
    if (v.is_number_unsigned()) {
        n = v.get<std::uint64_t>();
    } else if (v.is_number_integer()) {
        // Unsigned is tested first, so the integers left for this branch are the ones this message
        // calls negative.
        return "is negative";
    } else if (v.is_number_float()) {
        // Another tool may write 240 as 240.0.
        const double d = v.get<double>();
        // NaN fails d >= 0; 240.0 reads as 240, and 240.5 fails the floor test.
        if (!(d >= 0) || d > static_cast<double>(std::numeric_limits<std::uint32_t>::max()) ||
            std::floor(d) != d)
            return "is not a whole number";
        n = static_cast<std::uint64_t>(d);
    } else {
        return "is not a number";
    }
    // Both bounds are inclusive: with low 1 and high 10, a 0 reads "is 0, outside 1 to 10".
    if (n < low || n > high)
        return "is " + std::to_string(n) + ", outside " + std::to_string(low) + " to " +
               std::to_string(high);
    out = n;
    return {};
}

std::string u32(const host::Json& v, std::uint32_t& out) {
    std::uint64_t n = 0;
    std::string why = whole(v, 0, std::numeric_limits<std::uint32_t>::max(), n);
    // whole has already bounded n to the uint32 range, so the cast loses nothing.
    if (why.empty()) out = static_cast<std::uint32_t>(n);
    return why;
}

std::string text(const host::Json& v, std::string& out) {
    if (!v.is_string()) return "is not text";
    out = v.get<std::string>();
    return {};
}

std::string number(const host::Json& v, double& out) {
    if (!v.is_number()) return "is not a number";
    out = v.get<double>();
    if (!std::isfinite(out)) return "is not a finite number";
    return {};
}

std::string counts(const host::Json& v, std::vector<std::uint32_t>& out) {
    if (!v.is_array()) return "is not a list of counts";
    // Cleared first, so after a fault `out` holds the items read before the bad one.
    out.clear();
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::uint32_t n = 0;
        const std::string why = u32(v[i], n);
        // Items are numbered from 1: a bad third item reads "item 3 is negative".
        if (!why.empty()) return "item " + std::to_string(i + 1) + " " + why;
        out.push_back(n);
    }
    return {};
}

std::string checked(const host::Json& v, Checked& out) {
    if (v.is_null()) {
        out = Checked::not_checked;
        return {};
    }
    if (!v.is_boolean()) return "is not true, false or null";
    out = v.get<bool>() ? Checked::yes : Checked::no;
    return {};
}

const host::Json* member(const host::Json& object, const char* key) {
    // A value that is not an object gives null instead of being searched.
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace results::json_values
