// The facts a run's description may hold, in the order they are shown, with the group and the
// label people read them under. Every form keys a fact alike (a JSON member, a CSV column).
#pragma once

#include <string>
#include <vector>

namespace results {

struct FactInfo {
    const char* group;  // "System", "Display", "Build", "Data"
    const char* key;
    const char* label;
};

// Every fact the scorer records, in order.
const std::vector<FactInfo>& known_facts();
// The groups in the order a table shows them.
const std::vector<std::string>& fact_groups();
// The fact of `key`; null for a key that is none of known_facts() ("renderer" of 1.0.0 is).
const FactInfo* fact_info(const std::string& key);
// The label people read `key` under; the key itself when it is not known.
std::string fact_label(const std::string& key);

}  // namespace results
