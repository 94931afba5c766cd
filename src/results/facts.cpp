/*
 * Holds the fixed table of the facts a run's description may hold, and looks a fact up by key.
 * known_facts() gives the table in display order, and fact_info() searches it. fact_label() falls
 * back on the key itself, so an unknown key still prints as something. One more fact, "renderer",
 * can be found by key but is never listed.
 */
#include "results/facts.h"

namespace results {

const std::vector<FactInfo>& known_facts() {
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so the pointers that fact_info() returns into it stay valid.
    static const std::vector<FactInfo> facts = {
        {"System", "os", "Operating system"},
        {"System", "kernel", "Kernel"},
        {"System", "cpu", "Processor"},
        {"System", "logical_processors", "Logical processors"},
        {"System", "memory", "Memory"},
        {"System", "base_clock", "Base clock"},
        {"System", "max_clock", "Highest clock"},
        {"System", "power_policy", "Governor or power plan"},
        {"System", "hypervisor", "Under a hypervisor"},
        {"Display", "platform", "Window system"},
        {"Display", "driver", "Video driver"},
        {"Display", "display_server", "Display server"},
        {"Display", "window_manager", "Window manager"},
        {"Display", "screen", "Screen"},
        {"Build", "version", "Program version"},
        {"Build", "revision", "Source revision"},
        {"Build", "compiler", "Compiler"},
        {"Build", "build_type", "Build type"},
        {"Build", "cpu_path", "Drawing routines"},
        {"Build", "present_path", "Present path"},
        {"Build", "present_thread", "Present thread"},
        {"Data", "data_sha256", "Data SHA-256"},
        {"Data", "data_default", "Default data"},
    };
    return facts;
}

const std::vector<std::string>& fact_groups() {
    static const std::vector<std::string> groups = {"System", "Display", "Build", "Data"};
    return groups;
}

const FactInfo* fact_info(const std::string& key) {
    // How frames reached the window, as 1.0.0 named it; later forms keep it beside the facts.
    static const FactInfo renderer = {"Display", "renderer", "Renderer"};
    // "renderer" is checked before the table and kept out of known_facts(), so it can be looked up
    // but is never listed among the facts.
    if (key == renderer.key) return &renderer;
    // A linear search in which the first entry with an equal key wins.
    for (const FactInfo& f : known_facts())
        if (key == f.key) return &f;
    return nullptr;
}

std::string fact_label(const std::string& key) {
    const FactInfo* f = fact_info(key);
    return f == nullptr ? key : f->label;
}

}  // namespace results
