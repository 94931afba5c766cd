/*
 * Reads and edits the facts of a run's description, a list searched front to back by key, so the
 * first fact with a key is the one every function here finds. Writers change that fact in place,
 * or append a new fact at the end when no fact has the key.
 */
#include "results/run.h"

#include <algorithm>

namespace results {

const Fact* find_fact(const Run& run, const std::string& key) {
    for (const Fact& f : run.description)
        if (f.key == key) return &f;
    return nullptr;
}

std::string fact_text(const Fact& fact) {
    std::string text;
    for (const std::string& v : fact.values) text += (text.empty() ? "" : " / ") + v;
    return text;
}

std::string fact_value(const Run& run, const std::string& key) {
    const Fact* f = find_fact(run, key);
    return f == nullptr ? std::string() : fact_text(*f);
}

void set_fact(Run& run, const std::string& key, const std::string& value) {
    for (Fact& f : run.description) {
        if (f.key != key) continue;
        // Replaces all of the values, so a fact that several CSV runs appended to is left holding
        // only this one.
        f.values = {value};
        return;
    }
    run.description.push_back({key, {value}});
}

void add_fact_value(Run& run, const std::string& key, const std::string& value) {
    for (Fact& f : run.description) {
        if (f.key != key) continue;
        if (std::find(f.values.begin(), f.values.end(), value) == f.values.end())
            f.values.push_back(value);
        return;
    }
    run.description.push_back({key, {value}});
}

}  // namespace results
