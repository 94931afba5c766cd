// The machine's clock, frequency governor and hypervisor on Linux: cpufreq and /proc/cpuinfo,
// /sys/hypervisor and the firmware's DMI names, then what the processor says.
#include <fstream>
#include <sstream>

#include "host/system_info.h"

namespace host {
namespace {

constexpr const char* kCpufreq = "/sys/devices/system/cpu/cpu0/cpufreq/";

// The file's text, empty when it cannot be read.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

MachineFacts machine_facts() {
    MachineFacts f;
    processor_machine_facts(f);
    const std::string cpufreq = kCpufreq;
    // The system's own numbers first: cpufreq knows the clocks the processor is held to.
    if (const unsigned base = cpufreq_mhz(file_text(cpufreq + "base_frequency")); base != 0)
        f.base_mhz = base;
    if (const unsigned max = cpufreq_mhz(file_text(cpufreq + "cpuinfo_max_freq")); max != 0)
        f.max_mhz = max;
    if (f.base_mhz == 0) f.base_mhz = model_name_mhz(cpu_model());
    const std::string governor = sysfs_word(file_text(cpufreq + "scaling_governor"));
    if (!governor.empty()) {
        const std::string driver = sysfs_word(file_text(cpufreq + "scaling_driver"));
        f.power_policy = driver.empty() ? governor : governor + " (" + driver + ")";
    }
    const Hypervisor flagged = cpuinfo_hypervisor(file_text("/proc/cpuinfo"));
    if (flagged != Hypervisor::unknown) f.hypervisor = flagged;
    // The system's word is the last: no name is left for a hypervisor it says is not there.
    if (f.hypervisor != Hypervisor::present) f.hypervisor_name.clear();
    // A paravirtualised system names its hypervisor here even where the flag is missing.
    const std::string type = sysfs_word(file_text("/sys/hypervisor/type"));
    if (!type.empty()) f.hypervisor = Hypervisor::present;
    if (f.hypervisor == Hypervisor::present && f.hypervisor_name.empty()) {
        f.hypervisor_name = type;
        if (f.hypervisor_name.empty()) {
            // The virtual machine as its firmware names it ("QEMU Standard PC (Q35 + ICH9, 2009)").
            const std::string vendor = sysfs_word(file_text("/sys/class/dmi/id/sys_vendor"));
            const std::string product = sysfs_word(file_text("/sys/class/dmi/id/product_name"));
            f.hypervisor_name =
                vendor.empty() || product.empty() ? vendor + product : vendor + " " + product;
        }
    }
    return f;
}

}  // namespace host
