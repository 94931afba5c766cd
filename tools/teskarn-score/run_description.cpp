/*
 * Turns a RunDescription into the forms that results and reports show: labelled, grouped fields in
 * the results model's order, and the rows built from them. It also produces a one-line summary
 * joined by " | ". Empty or zero values become words such as "unknown", "none" or "not named"
 * instead of blanks. The facts about the machine come from results::machine_description and are
 * spelled with results::fact_text in both the fields and the line, so the two read alike.
 */
#include "run_description.h"

#include <cstdio>
#include <utility>

#include "results/facts.h"
#include "results/machine_facts.h"

namespace {

// The summary line shows only this many leading hex digits of the data's hash.
constexpr std::size_t kShortHashDigits = 16;

std::string or_none(const std::string& text, const char* none) {
    return text.empty() ? none : text;
}

std::string screen_text(const RunDescription& d) {
    // A width or height of zero or less means the size is not known, whatever the depth; otherwise
    // 1920, 1080 and 24 give "1920x1080, 24 bits".
    if (d.screen_width <= 0 || d.screen_height <= 0) return "unknown";
    return std::to_string(d.screen_width) + "x" + std::to_string(d.screen_height) + ", " +
           std::to_string(d.screen_depth) + " bits";
}

// The present thread's fact as results files record it ("on" and "off" as before).
const char* present_thread_text(host::PresentThreadUse use) {
    // off breaks out to the final return, so off and any value outside the enumerators both read
    // "off".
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
    // Zero bytes means the size is unknown; 17179869184 bytes prints "16.0 GiB", rounded to one
    // decimal place.
    if (bytes == 0) return "unknown";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB",
                  static_cast<double>(bytes) / (1024.0 * 1024 * 1024));
    return text;
}

std::vector<DescriptionField> description_fields(const RunDescription& d) {
    // In the order and under the labels of the facts the results model knows.
    const std::pair<const char*, std::string> values[] = {
        {"os", d.os},
        {"kernel", d.kernel},
        {"cpu", d.cpu},
        {"logical_processors", std::to_string(d.logical_processors)},
        {"memory", memory_text(d.memory_bytes)},
        {"platform", d.platform},
        {"driver", d.driver},
        {"display_server", or_none(d.display_server, "not named")},
        {"window_manager", or_none(d.window_manager, "none")},
        {"screen", screen_text(d)},
        {"version", d.version},
        {"revision", d.revision},
        {"compiler", d.compiler},
        {"build_type", d.build_type},
        {"cpu_path", d.avx2 ? "AVX2" : "plain"},
        {"present_path", d.present_path},
        {"present_thread", present_thread_text(d.present_thread)},
        {"data_sha256", d.data_sha256},
        {"data_default", d.data_default ? "yes" : "no"},
    };
    std::vector<DescriptionField> fields;
    auto add = [&fields](const std::string& key, const std::string& value) {
        // The result is used without a null check, so each key listed here and each key of a
        // machine fact must be one that results::fact_info knows.
        const results::FactInfo* f = results::fact_info(key);
        fields.push_back({f->group, key, f->label, value});
    };
    for (const auto& [key, value] : values) {
        add(key, value);
        // The machine facts close the system's part, as the results model orders them.
        if (std::string(key) == "memory")
            for (const results::Fact& m : results::machine_description(d.machine))
                add(m.key, results::fact_text(m));
    }
    return fields;
}

Description description_rows(const RunDescription& d) {
    Description rows;
    for (const DescriptionField& f : description_fields(d))
        rows.push_back({f.group, f.label, f.value});
    return rows;
}

// Present thread use spelled as a suffix to the present path, where present_thread_text gives it
// as a separate value.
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
    // The revision is added in brackets only when it is known.
    std::string build = d.version;
    if (!d.revision.empty()) build += " (" + d.revision + ")";
    build +=
        ", " + d.compiler + ", " + d.build_type + ", " + (d.avx2 ? "AVX2" : "plain") + " routines";
    std::string display = d.platform + ", video driver " + d.driver;
    if (!d.display_server.empty()) display += " on " + d.display_server;
    display +=
        d.window_manager.empty() ? ", no window manager" : ", window manager " + d.window_manager;
    display += ", screen " + screen_text(d);
    // A hash shorter than kShortHashDigits is kept whole by substr.
    const std::string data = d.data_sha256.substr(0, kShortHashDigits) +
                             (d.data_default ? " (the default data)" : " (not the default data)");
    // In the spelling of the description's facts.
    const std::vector<results::Fact> m = results::machine_description(d.machine);
    // Reads the first four machine facts by position, so machine_description must return at least
    // these four, in this order.
    const std::string machine = ", base clock " + results::fact_text(m[0]) + ", highest clock " +
                                results::fact_text(m[1]) + ", governor or power plan " +
                                results::fact_text(m[2]) +
                                ", under a hypervisor: " + results::fact_text(m[3]);
    return "teskarn-score " + build + " | " + d.os + ", " + d.kernel + " | CPU: " + d.cpu + ", " +
           std::to_string(d.logical_processors) + " logical processors, " +
           memory_text(d.memory_bytes) + machine + " | " + display + " | " + presenter_text(d) +
           " | data " + data;
}
