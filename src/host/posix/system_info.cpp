/*
 * Reads facts about the running machine from /proc files, uname and sysconf, and passes the raw
 * text to parsing helpers, so this file only does the reading. system_facts gathers the OS name,
 * kernel, CPU model, processor count and memory into one struct. It falls back to "unknown", or
 * leaves a field at its default, when a source fails. socket_peer_pid names the process at the far
 * end of a local socket. cpu_times combines the system-wide counters with this process's CPU time
 * and with the time of every watched display server.
 */
#include "host/system_info.h"

#include <sys/socket.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "host/sjis.h"

namespace host {

std::string executable_path() {
    std::string path(256, '\0');
    for (;;) {
        // readlink adds no terminator and returns the byte count, so a count equal to the buffer
        // size may mean the path was cut.
        const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) return {};
        // For example, a 40-byte path read into the 256-byte buffer returns 40, and the string is
        // trimmed to 40 characters.
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);  // may have been cut: try a larger buffer
    }
}

std::string cpu_model() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        // An rfind at position 0 is a prefix test, and the first matching line wins, so only the
        // first processor's model is reported.
        if (line.rfind("model name", 0) != 0) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::size_t start = line.find_first_not_of(" \t", colon + 1);
        if (start == std::string::npos) continue;
        return line.substr(start);
    }
    // Also returned when /proc/cpuinfo cannot be opened.
    return "unknown";
}

namespace {

// An unreadable or missing file yields an empty string rather than an error.
std::string file_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

SystemFacts system_facts() {
    SystemFacts f;
    // The system's own file, else the one the system's packages ship.
    f.os = os_release_name(file_text("/etc/os-release"));
    if (f.os.empty()) f.os = os_release_name(file_text("/usr/lib/os-release"));
    if (f.os.empty()) f.os = "unknown";
    struct utsname u;
    f.kernel = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "unknown";
    f.cpu = cpu_model();
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure, which is stored as 0.
    f.logical_processors = online > 0 ? static_cast<unsigned>(online) : 0;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    // Multiplying in 64 bits avoids overflow; for example, 4,194,304 pages of 4096 bytes gives
    // 17,179,869,184 bytes.
    if (pages > 0 && page_size > 0)
        f.memory_bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
    return f;
}

std::int64_t socket_peer_pid(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // Only a local socket says who is at its other end; a TCP peer may be on another machine.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.ss_family != AF_UNIX)
        return 0;
    ucred peer{};
    socklen_t peer_length = sizeof peer;
    // SO_PEERCRED only answers for a Unix-domain socket, which the check above ensures.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peer_length) != 0) return 0;
    // 0 for a peer in another process namespace.
    return peer.pid > 0 ? peer.pid : 0;
}

CpuTimes cpu_times() {
    const long ticks_per_second = sysconf(_SC_CLK_TCK);
    timespec own{};
    if (ticks_per_second <= 0 || clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own) != 0) return {};
    // For example, 100 ticks per second gives 10,000,000 ns per tick.
    const std::uint64_t ns_per_tick = 1000000000ull / static_cast<std::uint64_t>(ticks_per_second);
    CpuTimes t = cpu_times_from(file_text("/proc/stat"), ns_per_tick,
                                static_cast<std::uint64_t>(own.tv_sec) * 1000000000ull +
                                    static_cast<std::uint64_t>(own.tv_nsec));
    const std::vector<std::int64_t> servers = watched_display_servers();
    // server_known stays true only if there is at least one server and every server's stat file
    // parses.
    t.server_known = !servers.empty();
    for (const std::int64_t server : servers) {
        const std::string path = "/proc/" + std::to_string(server) + "/stat";
        std::uint64_t ticks = 0;
        t.server_known = t.server_known && parse_process_stat(file_text(path.c_str()), ticks);
        t.server_ns += ticks * ns_per_tick;
    }
    // A single unparsed server discards the whole sum, so a partial total is never reported.
    if (!t.server_known) t.server_ns = 0;
    return t;
}

}  // namespace host
