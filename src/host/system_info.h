// Facts about the running system that the tools report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// by anything, and the part this process (all its threads) used. Then the display server's: the
// process that puts this program's window on the screen (the X server of its connection, the
// Wayland compositor, the desktop window manager) and works for every frame it is handed. Its
// time is the frame's, not another program's load; known once the backend has found it (see
// watch_display_servers) and the system says how much it used.
struct CpuTimes {
    bool ok = false;
    std::uint64_t total_ns = 0;
    std::uint64_t busy_ns = 0;
    std::uint64_t own_ns = 0;
    bool server_known = false;
    std::uint64_t server_ns = 0;
};
CpuTimes cpu_times();
// The times from the text of /proc/stat, the length of a tick and this process's own time; not
// ok when the text has no processor line. The display server's are left unknown.
CpuTimes cpu_times_from(const std::string& proc_stat, std::uint64_t ns_per_tick,
                        std::uint64_t own_ns);

// The share (0..1) of all processors' time between two readings that other processes used,
// the display server not among them when both readings know its time; negative when either
// reading failed or no time passed.
double others_share(const CpuTimes& before, const CpuTimes& after);
// The display server's share (0..1) of all processors' time between two readings; negative
// when either reading does not know it or no time passed.
double display_server_share(const CpuTimes& before, const CpuTimes& after);

// The processes cpu_times() reads as the display server from now on, as the system that runs
// this program numbers them (under the compatibility layer on Windows: the Linux numbers of the
// X server and the layer's own server); empty forgets them. Set by the backend once it is
// connected to its display.
void watch_display_servers(const std::vector<std::int64_t>& pids);
// The watched processes; empty when none.
std::vector<std::int64_t> watched_display_servers();
// The process at the other end of the connected local socket `fd` (a display connection), as
// the system tells it; 0 when `fd` is not a local socket (a display reached over TCP) or the
// system does not say. POSIX only: always 0 elsewhere.
std::int64_t socket_peer_pid(int fd);

// The user and system time (in ticks) of a process from the text of its /proc/PID/stat; false
// when the text is not such a line.
bool parse_process_stat(const std::string& text, std::uint64_t& ticks);

// The first line of /proc/stat ("cpu  user nice system idle iowait irq softirq steal ..."): all
// ticks and those in use (idle and iowait are not; guest time is inside user already). False
// when the text has no such line.
bool parse_proc_stat(const std::string& text, std::uint64_t& busy_ticks,
                     std::uint64_t& total_ticks);

// The processor's clock, how the system sets it and whether a hypervisor runs the system: facts
// that change a score without changing the machine's name. Each is unknown where the system
// does not say; none is ever guessed.
enum class Hypervisor { unknown, none, present };
struct MachineFacts {
    unsigned base_mhz = 0;  // the rated (base) clock; 0: unknown
    unsigned max_mhz = 0;   // the highest clock it may run at; 0: unknown
    // Linux: the frequency governor and its driver ("powersave (intel_pstate)"); Windows: the
    // active power plan's name ("Balanced").
    std::string power_policy = "unknown";
    Hypervisor hypervisor = Hypervisor::unknown;
    std::string hypervisor_name;  // as the system or the processor names it; empty: not named
};
MachineFacts machine_facts();

// The facts as a description shows them: "2400 MHz" or "unknown"; "no", "yes", "yes (KVM)" or
// "unknown".
std::string mhz_text(unsigned mhz);
std::string hypervisor_text(const MachineFacts& facts);

// A clock in kHz as cpufreq's files give it ("2400000\n") in MHz; 0 when the text is not one
// positive whole number.
unsigned cpufreq_mhz(const std::string& khz_text);
// The rated clock in a processor's model name ("... CPU @ 2.40GHz", "... @ 800MHz"); 0 when it
// names none.
unsigned model_name_mhz(const std::string& model);
// The one line of a /sys file, without the blanks around it ("performance\n" -> "performance").
std::string sysfs_word(const std::string& text);
// Whether /proc/cpuinfo's first processor has the "hypervisor" flag: unknown when it lists no
// flags (processors that have no such flag).
Hypervisor cpuinfo_hypervisor(const std::string& cpuinfo);
// The name in CPUID leaf 0x40000000's registers ("KVMKVMKVM", "Microsoft Hv"), without the
// padding; empty when they hold anything but printable ASCII.
std::string hypervisor_signature(std::uint32_t ebx, std::uint32_t ecx, std::uint32_t edx);

// CPUID's answer for `leaf` (x86 only): eax, ebx, ecx, edx; false where the processor has no
// such leaf or is not x86.
bool cpuid(std::uint32_t leaf, std::uint32_t regs[4]);
// What the processor itself says, for the platforms' readers: CPUID leaf 1 ECX bit 31
// (hypervisor present) with the hypervisor's signature, and leaf 0x16's base and highest clock.
void processor_machine_facts(MachineFacts& facts);

}  // namespace host
