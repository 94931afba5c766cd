/*
 * Keeps the four machine fact keys in description order; kKeys is the one list that the key list,
 * the built facts and the marking all walk.
 */
#include "results/machine_facts.h"

#include <iterator>

namespace results {

namespace {

constexpr const char* kUnknown = "unknown";
constexpr const char* kKeys[] = {"base_clock", "max_clock", "power_policy", "hypervisor"};

}  // namespace

const std::vector<std::string>& machine_fact_keys() {
    static const std::vector<std::string> keys(std::begin(kKeys), std::end(kKeys));
    return keys;
}

std::vector<Fact> machine_description(const host::MachineFacts& m) {
    // Each value sits at its key's index in kKeys, and the static_assert holds the two lists to
    // one count; an empty power policy reads "unknown".
    const std::string values[] = {host::mhz_text(m.base_mhz), host::mhz_text(m.max_mhz),
                                  m.power_policy.empty() ? kUnknown : m.power_policy,
                                  host::hypervisor_text(m)};
    static_assert(std::size(values) == std::size(kKeys));
    std::vector<Fact> facts;
    for (std::size_t i = 0; i < std::size(kKeys); ++i) facts.push_back({kKeys[i], {values[i]}});
    return facts;
}

void mark_unrecorded_machine_facts(Run& run) {
    for (const char* key : kKeys)
        if (find_fact(run, key) == nullptr) set_fact(run, key, kUnknown);
}

}  // namespace results
