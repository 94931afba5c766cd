// The platform-independent parts of the system facts: parsing what the system writes.
#include <algorithm>
#include <mutex>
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

namespace {

// The server's time between two readings; negative when either does not know it.
double server_ns_between(const CpuTimes& before, const CpuTimes& after) {
    if (!before.server_known || !after.server_known || after.server_ns < before.server_ns)
        return -1;
    return static_cast<double>(after.server_ns - before.server_ns);
}

// Set on the main thread, read by whichever thread reads the counters.
std::mutex g_display_servers_lock;
std::vector<std::int64_t> g_display_servers;

}  // namespace

double others_share(const CpuTimes& before, const CpuTimes& after) {
    if (!before.ok || !after.ok || after.total_ns <= before.total_ns) return -1;
    const double total = static_cast<double>(after.total_ns - before.total_ns);
    const double busy = static_cast<double>(after.busy_ns) - static_cast<double>(before.busy_ns);
    const double own = static_cast<double>(after.own_ns) - static_cast<double>(before.own_ns);
    // The display server worked for our frames: its time is ours, not another program's.
    const double server = std::max(0.0, server_ns_between(before, after));
    // The clocks count differently (ticks against exact time): never below nothing.
    const double others = busy - own - server;
    if (others <= 0) return 0;
    return others >= total ? 1 : others / total;
}

double display_server_share(const CpuTimes& before, const CpuTimes& after) {
    if (!before.ok || !after.ok || after.total_ns <= before.total_ns) return -1;
    const double server = server_ns_between(before, after);
    if (server < 0) return -1;
    const double total = static_cast<double>(after.total_ns - before.total_ns);
    return server >= total ? 1 : server / total;
}

void watch_display_servers(const std::vector<std::int64_t>& pids) {
    const std::lock_guard<std::mutex> hold(g_display_servers_lock);
    g_display_servers.clear();
    for (const std::int64_t pid : pids) {
        if (pid > 0) g_display_servers.push_back(pid);
    }
}

std::vector<std::int64_t> watched_display_servers() {
    const std::lock_guard<std::mutex> hold(g_display_servers_lock);
    return g_display_servers;
}

bool parse_process_stat(const std::string& text, std::uint64_t& ticks) {
    // "PID (COMM) STATE PPID ...": the name may hold spaces and parentheses, so the fields are
    // counted from its last ')'. utime and stime are the 14th and 15th fields.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(text.substr(close + 1));
    constexpr int kFieldsBeforeUtime = 11;  // state .. cmajflt
    std::string skipped;
    for (int i = 0; i < kFieldsBeforeUtime; ++i) {
        if (!(fields >> skipped)) return false;
    }
    std::uint64_t utime = 0, stime = 0;
    if (!(fields >> utime >> stime)) return false;
    ticks = utime + stime;
    return true;
}

}  // namespace host
