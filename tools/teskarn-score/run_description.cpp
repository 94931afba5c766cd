#include "run_description.h"

#include <cstdio>

namespace {

constexpr std::size_t kShortHashDigits = 16;

std::string or_none(const std::string& text, const char* none) {
    return text.empty() ? none : text;
}

std::string screen_text(const RunDescription& d) {
    if (d.screen_width <= 0 || d.screen_height <= 0) return "unknown";
    return std::to_string(d.screen_width) + "x" + std::to_string(d.screen_height) + ", " +
           std::to_string(d.screen_depth) + " bits";
}

// The present thread's fact as results files record it ("on" and "off" as before).
const char* present_thread_text(host::PresentThreadUse use) {
    switch (use) {
        case host::PresentThreadUse::off:
            break;
        case host::PresentThreadUse::always:
            return "on";
        case host::PresentThreadUse::where_faster:
            return "where faster";
    }
    return "off";
}

}  // namespace

std::string memory_text(std::uint64_t bytes) {
    if (bytes == 0) return "unknown";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB",
                  static_cast<double>(bytes) / (1024.0 * 1024 * 1024));
    return text;
}

std::vector<DescriptionField> description_fields(const RunDescription& d) {
    return {
        {"System", "os", "Operating system", d.os},
        {"System", "kernel", "Kernel", d.kernel},
        {"System", "cpu", "Processor", d.cpu},
        {"System", "logical_processors", "Logical processors",
         std::to_string(d.logical_processors)},
        {"System", "memory", "Memory", memory_text(d.memory_bytes)},
        {"Display", "platform", "Window system", d.platform},
        {"Display", "driver", "Video driver", d.driver},
        {"Display", "display_server", "Display server", or_none(d.display_server, "not named")},
        {"Display", "window_manager", "Window manager", or_none(d.window_manager, "none")},
        {"Display", "screen", "Screen", screen_text(d)},
        {"Build", "version", "Program version", d.version},
        {"Build", "revision", "Source revision", d.revision},
        {"Build", "compiler", "Compiler", d.compiler},
        {"Build", "build_type", "Build type", d.build_type},
        {"Build", "cpu_path", "Drawing routines", d.avx2 ? "AVX2" : "plain"},
        {"Build", "present_path", "Present path", d.present_path},
        {"Build", "present_thread", "Present thread", present_thread_text(d.present_thread)},
        {"Data", "data_sha256", "Data SHA-256", d.data_sha256},
        {"Data", "data_default", "Default data", d.data_default ? "yes" : "no"},
    };
}

Description description_rows(const RunDescription& d) {
    Description rows;
    for (const DescriptionField& f : description_fields(d))
        rows.push_back({f.group, f.label, f.value});
    return rows;
}

bool description_key_label(const std::string& key, std::string& group, std::string& label) {
    for (const DescriptionField& f : description_fields(RunDescription{})) {
        if (f.key != key) continue;
        group = f.group;
        label = f.label;
        return true;
    }
    return false;
}

const std::vector<std::string>& description_columns() {
    // cpu, platform, driver and version were columns already.
    static const std::vector<std::string> columns = {"os",
                                                     "kernel",
                                                     "logical_processors",
                                                     "memory",
                                                     "display_server",
                                                     "window_manager",
                                                     "screen",
                                                     "revision",
                                                     "compiler",
                                                     "build_type",
                                                     "cpu_path",
                                                     "present_path",
                                                     "present_thread",
                                                     "data_sha256",
                                                     "data_default"};
    return columns;
}

std::string presenter_text(const RunDescription& d) {
    switch (d.present_thread) {
        case host::PresentThreadUse::off:
            break;
        case host::PresentThreadUse::always:
            return d.present_path + " + present thread";
        case host::PresentThreadUse::where_faster:
            return d.present_path + " + present thread where faster";
    }
    return d.present_path;
}

std::string description_line(const RunDescription& d) {
    std::string build = d.version;
    if (!d.revision.empty()) build += " (" + d.revision + ")";
    build +=
        ", " + d.compiler + ", " + d.build_type + ", " + (d.avx2 ? "AVX2" : "plain") + " routines";
    std::string display = d.platform + ", video driver " + d.driver;
    if (!d.display_server.empty()) display += " on " + d.display_server;
    display +=
        d.window_manager.empty() ? ", no window manager" : ", window manager " + d.window_manager;
    display += ", screen " + screen_text(d);
    const std::string data = d.data_sha256.substr(0, kShortHashDigits) +
                             (d.data_default ? " (the default data)" : " (not the default data)");
    return "teskarn-score " + build + " | " + d.os + ", " + d.kernel + " | CPU: " + d.cpu + ", " +
           std::to_string(d.logical_processors) + " logical processors, " +
           memory_text(d.memory_bytes) + " | " + display + " | " + presenter_text(d) + " | data " +
           data;
}
