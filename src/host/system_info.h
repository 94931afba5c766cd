// Facts about the running system that the tools report.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Paths are UTF-8 inside the program on every system: Linux's own file names, and on Windows the
// system's UTF-16 names, converted at each call, so that a name outside the ANSI code page works.

// Whether the benchmark answers --help and --version: programs on Linux do; the Windows edition
// ignores its command line, as the original does.
#ifdef _WIN32
inline constexpr bool kAnswersHelpOptions = false;
#else
inline constexpr bool kAnswersHelpOptions = true;
#endif

// The running executable's full path (UTF-8), empty if the system does not say.
std::string executable_path();
// The processor's model name, "unknown" if the system does not say.
std::string cpu_model();

// The machine a measurement ran on, gathered once before it.
struct SystemFacts {
    std::string os;      // "Debian GNU/Linux 12 (bookworm)", "Windows 10.0.19045 (Wine 8.0)"
    std::string kernel;  // "Linux 6.1.0-18-amd64", "Windows NT 10.0.19045"
    std::string cpu;     // cpu_model()
    unsigned logical_processors = 0;  // 0: unknown
    std::uint64_t memory_bytes = 0;   // physical memory; 0: unknown
};
SystemFacts system_facts();

// The system's name and version from the text of an os-release file: PRETTY_NAME, else NAME
// and VERSION; empty when it names neither.
std::string os_release_name(const std::string& text);

// Processor time since boot, all in nanoseconds: of every processor together, the part in use
// by anything, and the part this process (all its threads) used.
struct CpuTimes {
    bool ok = false;
    std::uint64_t total_ns = 0;
    std::uint64_t busy_ns = 0;
    std::uint64_t own_ns = 0;
};
CpuTimes cpu_times();
// The times from the text of /proc/stat, the length of a tick and this process's own time; not
// ok when the text has no processor line.
CpuTimes cpu_times_from(const std::string& proc_stat, std::uint64_t ns_per_tick,
                        std::uint64_t own_ns);

// The share (0..1) of all processors' time between two readings that other processes used;
// negative when either reading failed or no time passed.
double others_share(const CpuTimes& before, const CpuTimes& after);

// The first line of /proc/stat ("cpu  user nice system idle iowait irq softirq steal ..."): all
// ticks and those in use (idle and iowait are not; guest time is inside user already). False
// when the text has no such line.
bool parse_proc_stat(const std::string& text, std::uint64_t& busy_ticks,
                     std::uint64_t& total_ticks);

}  // namespace host
