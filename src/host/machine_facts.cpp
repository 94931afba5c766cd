// The platform-independent parts of the machine's clock and hypervisor facts: reading what the
// system's files and the processor say.
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "host/system_info.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace host {
namespace {

constexpr std::uint32_t kFeatureLeaf = 1;
constexpr std::uint32_t kHypervisorBit = 1u << 31;  // of ECX in the feature leaf
constexpr std::uint32_t kHypervisorLeaf = 0x40000000;
constexpr std::uint32_t kFrequencyLeaf = 0x16;
constexpr unsigned kKhzPerMhz = 1000;
// No processor has run slower than this and said so; a larger number is a misread file.
constexpr unsigned long kMaxMhz = 1000000;

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t start = text.find_first_not_of(blanks);
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

}  // namespace

std::string mhz_text(unsigned mhz) {
    return mhz == 0 ? "unknown" : std::to_string(mhz) + " MHz";
}

std::string hypervisor_text(const MachineFacts& facts) {
    switch (facts.hypervisor) {
        case Hypervisor::none:
            return "no";
        case Hypervisor::present:
            return facts.hypervisor_name.empty() ? "yes" : "yes (" + facts.hypervisor_name + ")";
        case Hypervisor::unknown:
            break;
    }
    return "unknown";
}

unsigned cpufreq_mhz(const std::string& khz_text) {
    const std::string word = trimmed(khz_text);
    if (word.empty() || word.size() > 12 ||
        word.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned long khz = std::strtoul(word.c_str(), nullptr, 10);
    // Rounded to the nearest MHz: 2394000 kHz is 2394 MHz, 999999 kHz 1000.
    const unsigned long mhz = (khz + kKhzPerMhz / 2) / kKhzPerMhz;
    return mhz == 0 || mhz > kMaxMhz ? 0 : static_cast<unsigned>(mhz);
}

unsigned model_name_mhz(const std::string& model) {
    const std::size_t at = model.rfind('@');
    if (at == std::string::npos) return 0;
    std::size_t i = model.find_first_not_of(' ', at + 1);
    if (i == std::string::npos || !std::isdigit(static_cast<unsigned char>(model[i]))) return 0;
    // Whole and fractional digits, read by hand so that no locale's decimal mark matters.
    unsigned long whole = 0;
    for (; i < model.size() && std::isdigit(static_cast<unsigned char>(model[i])); ++i) {
        whole = whole * 10 + static_cast<unsigned long>(model[i] - '0');
        if (whole > kMaxMhz) return 0;
    }
    unsigned long fraction = 0, scale = 1;
    if (i < model.size() && model[i] == '.') {
        for (++i; i < model.size() && std::isdigit(static_cast<unsigned char>(model[i])); ++i) {
            if (scale < 1000) {
                fraction = fraction * 10 + static_cast<unsigned long>(model[i] - '0');
                scale *= 10;
            }
        }
    }
    while (i < model.size() && model[i] == ' ') ++i;
    const std::string unit = model.substr(i, 3);
    unsigned long mhz = 0;
    if (unit == "GHz")
        mhz = whole * 1000 + (fraction * 1000 + scale / 2) / scale;
    else if (unit == "MHz")
        mhz = whole + (fraction * 2 >= scale ? 1 : 0);
    else
        return 0;
    return mhz == 0 || mhz > kMaxMhz ? 0 : static_cast<unsigned>(mhz);
}

std::string sysfs_word(const std::string& text) {
    const std::string first = text.substr(0, text.find('\n'));
    return trimmed(first);
}

Hypervisor cpuinfo_hypervisor(const std::string& cpuinfo) {
    std::istringstream in(cpuinfo);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || trimmed(line.substr(0, colon)) != "flags") continue;
        std::istringstream flags(line.substr(colon + 1));
        std::string flag;
        while (flags >> flag) {
            if (flag == "hypervisor") return Hypervisor::present;
        }
        // The first processor's flags answer for the machine.
        return Hypervisor::none;
    }
    return Hypervisor::unknown;
}

std::string hypervisor_signature(std::uint32_t ebx, std::uint32_t ecx, std::uint32_t edx) {
    std::string name;
    for (const std::uint32_t word : {ebx, ecx, edx}) {
        for (int byte = 0; byte < 4; ++byte) name += static_cast<char>((word >> (8 * byte)) & 0xFF);
    }
    // Padded with NULs or blanks at the end.
    while (!name.empty() && (name.back() == '\0' || name.back() == ' ')) name.pop_back();
    for (const char c : name) {
        if (c < 0x20 || c > 0x7E) return {};
    }
    return trimmed(name);
}

bool cpuid(std::uint32_t leaf, std::uint32_t regs[4]) {
#if defined(__x86_64__) || defined(__i386__)
    // Hypervisor leaves are outside the processor's own range: asked directly, as the
    // hypervisor-present bit says they answer.
    if (leaf >= kHypervisorLeaf) {
        __cpuid(leaf, regs[0], regs[1], regs[2], regs[3]);
        return true;
    }
    return __get_cpuid(leaf, &regs[0], &regs[1], &regs[2], &regs[3]) != 0;
#else
    (void)leaf;
    (void)regs;
    return false;
#endif
}

void processor_machine_facts(MachineFacts& facts) {
    std::uint32_t r[4];
    if (!cpuid(kFeatureLeaf, r)) return;
    if ((r[2] & kHypervisorBit) == 0) {
        facts.hypervisor = Hypervisor::none;
    } else {
        facts.hypervisor = Hypervisor::present;
        if (cpuid(kHypervisorLeaf, r))
            facts.hypervisor_name = hypervisor_signature(r[1], r[2], r[3]);
    }
    // Leaf 0x16 gives the base and highest clock in MHz on the processors that have it; zero
    // where they (or a hypervisor) do not fill it in.
    if (cpuid(kFrequencyLeaf, r)) {
        if ((r[0] & 0xFFFF) != 0) facts.base_mhz = r[0] & 0xFFFF;
        if ((r[1] & 0xFFFF) != 0) facts.max_mhz = r[1] & 0xFFFF;
    }
}

}  // namespace host
