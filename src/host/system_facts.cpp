// The platform-independent parts of the system facts: parsing what the system writes.
#include <sstream>
#include <vector>

#include "host/system_info.h"

namespace host {
namespace {

// The value of KEY=VALUE or KEY="VALUE" (shell quoting as os-release uses it).
std::string unquote(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        std::string out;
        for (std::size_t i = 1; i + 1 < value.size(); ++i) {
            if (value[i] == '\\' && value.front() == '"' && i + 2 < value.size()) ++i;
            out += value[i];
        }
        return out;
    }
    return value;
}

}  // namespace

std::string os_release_name(const std::string& text) {
    std::istringstream in(text);
    std::string line, pretty, name, version;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || line[0] == '#') continue;
        const std::string key = line.substr(0, eq);
        const std::string value = unquote(line.substr(eq + 1));
        if (key == "PRETTY_NAME") pretty = value;
        if (key == "NAME") name = value;
        if (key == "VERSION") version = value;
    }
    if (!pretty.empty()) return pretty;
    if (!name.empty() && !version.empty()) return name + " " + version;
    return name;
}

bool parse_proc_stat(const std::string& text, std::uint64_t& busy_ticks,
                     std::uint64_t& total_ticks) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string label;
        fields >> label;
        if (label != "cpu") continue;
        // user nice system idle iowait irq softirq steal [guest guest_nice]
        std::vector<std::uint64_t> v;
        std::uint64_t x;
        while (v.size() < 8 && fields >> x) v.push_back(x);
        if (v.size() < 4) return false;
        v.resize(8, 0);
        const std::uint64_t idle = v[3] + v[4];
        total_ticks = 0;
        for (const std::uint64_t t : v) total_ticks += t;
        busy_ticks = total_ticks - idle;
        return true;
    }
    return false;
}

CpuTimes cpu_times_from(const std::string& proc_stat, std::uint64_t ns_per_tick,
                        std::uint64_t own_ns) {
    CpuTimes t;
    std::uint64_t busy = 0, total = 0;
    if (!parse_proc_stat(proc_stat, busy, total)) return t;
    t.ok = true;
    t.total_ns = total * ns_per_tick;
    t.busy_ns = busy * ns_per_tick;
    t.own_ns = own_ns;
    return t;
}

double others_share(const CpuTimes& before, const CpuTimes& after) {
    if (!before.ok || !after.ok || after.total_ns <= before.total_ns) return -1;
    const double total = static_cast<double>(after.total_ns - before.total_ns);
    const double busy = static_cast<double>(after.busy_ns) - static_cast<double>(before.busy_ns);
    const double own = static_cast<double>(after.own_ns) - static_cast<double>(before.own_ns);
    // The two clocks count differently (ticks against exact time): never below nothing.
    const double others = busy - own;
    if (others <= 0) return 0;
    return others >= total ? 1 : others / total;
}

}  // namespace host
