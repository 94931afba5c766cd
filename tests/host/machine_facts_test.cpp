// The machine facts a run's description gives beyond its name: the processor's clock, the
// governor or power plan and the hypervisor, read from small texts as the system writes them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/system_info.h"

namespace {

TEST(MachineFacts, CpufreqClocksAreKilohertz) {
    const struct {
        const char* text;
        unsigned mhz;
    } cases[] = {
        {"2400000\n", 2400},
        {"3900000", 3900},
        {"  800000 \r\n", 800},
        {"2394499\n", 2394},
        {"2394500\n", 2395},  // to the nearest MHz
        {"0\n", 0},
        {"499\n", 0},  // below half a MHz
        {"", 0},
        {"-2400000\n", 0},
        {"2.4e6\n", 0},
        {"2400000 kHz\n", 0},
        {"99999999999999999999\n", 0},
        {"2000000000\n", 0},  // two million MHz: no clock, a misread file
    };
    for (const auto& c : cases) EXPECT_EQ(host::cpufreq_mhz(c.text), c.mhz) << c.text;
}

TEST(MachineFacts, ModelNamesGiveTheirRatedClock) {
    const struct {
        const char* model;
        unsigned mhz;
    } cases[] = {
        {"Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz", 1800},
        {"Intel(R) Xeon(R) CPU E5-2686 v4 @ 2.30GHz", 2300},
        {"Intel(R) Pentium(R) 4 CPU 3.06GHz @ 3.066GHz", 3066},
        {"Intel(R) Celeron(R) CPU @ 800MHz", 800},
        {"Some CPU @ 3 GHz", 3000},
        {"Some CPU @ 2.4GHz", 2400},
        {"Some CPU @ 2.666GHz", 2666},
        // Names without a rated clock: no number is made up from the model's digits.
        {"AMD EPYC", 0},
        {"AMD Ryzen 7 5800X 8-Core Processor", 0},
        {"Intel(R) Core(TM) i5-1135G7 @", 0},
        {"Weird @ fast", 0},
        {"Weird @ 2.40", 0},
        {"Weird @ 2.40 THz", 0},
        {"unknown", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(host::model_name_mhz(c.model), c.mhz) << c.model;
}

TEST(MachineFacts, CpuinfoFlagsSayWhetherAHypervisorRuns) {
    const struct {
        const char* what;
        const char* text;
        host::Hypervisor expected;
    } cases[] = {
        {"a virtual machine",
         "processor\t: 0\nmodel name\t: AMD EPYC\nflags\t\t: fpu vme sse2 hypervisor lahf_lm\n"
         "\nprocessor\t: 1\nflags\t\t: fpu vme sse2 hypervisor lahf_lm\n",
         host::Hypervisor::present},
        {"the flag last on the line", "flags\t: fpu hypervisor\n", host::Hypervisor::present},
        {"bare metal", "processor\t: 0\nflags\t\t: fpu vme sse2 vmx lahf_lm\n",
         host::Hypervisor::none},
        // A longer flag that starts with the word is another flag.
        {"only a look-alike", "flags\t: fpu hypervisor_lite xhypervisor\n", host::Hypervisor::none},
        {"the first processor answers", "flags\t: fpu sse2\n\nflags\t: fpu sse2 hypervisor\n",
         host::Hypervisor::none},
        // The word elsewhere, and a processor that lists no flags (other architectures).
        {"no flags line", "model name\t: hypervisor\nFeatures\t: fp asimd\n",
         host::Hypervisor::unknown},
        {"bugs are not flags", "bugs\t: hypervisor\n", host::Hypervisor::unknown},
        {"empty", "", host::Hypervisor::unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(host::cpuinfo_hypervisor(c.text), c.expected) << c.what;
}

// The signature's twelve bytes as CPUID puts them in EBX, ECX and EDX, lowest byte first.
TEST(MachineFacts, HypervisorSignaturesReadAsText) {
    const struct {
        std::uint32_t ebx, ecx, edx;
        const char* name;
    } cases[] = {
        {0x4B4D564B, 0x564B4D56, 0x0000004D, "KVMKVMKVM"},
        {0x7263694D, 0x666F736F, 0x76482074, "Microsoft Hv"},
        {0x61774D56, 0x4D566572, 0x65726177, "VMwareVMware"},
        {0x20202020, 0x20202020, 0x20202020, ""},  // blanks only: not named
        {0, 0, 0, ""},
        {0x4B4D564B, 0x564B4D01, 0x0000004D, ""},  // a control byte: not a name
        {0x4B4D56FF, 0x564B4D56, 0x0000004D, ""},  // not ASCII
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::hypervisor_signature(c.ebx, c.ecx, c.edx), c.name) << c.name;
}

TEST(MachineFacts, SysfsWordsAndTheirTexts) {
    EXPECT_EQ(host::sysfs_word("performance\n"), "performance");
    EXPECT_EQ(host::sysfs_word("  xen \nsecond line\n"), "xen");
    EXPECT_EQ(host::sysfs_word("\n"), "");
    EXPECT_EQ(host::sysfs_word(""), "");
    EXPECT_EQ(host::mhz_text(2400), "2400 MHz");
    EXPECT_EQ(host::mhz_text(0), "unknown");
    const struct {
        host::Hypervisor hypervisor;
        const char* name;
        const char* text;
    } cases[] = {
        {host::Hypervisor::unknown, "", "unknown"},
        {host::Hypervisor::none, "", "no"},
        {host::Hypervisor::present, "", "yes"},
        {host::Hypervisor::present, "KVMKVMKVM", "yes (KVMKVMKVM)"},
    };
    for (const auto& c : cases) {
        host::MachineFacts f;
        f.hypervisor = c.hypervisor;
        f.hypervisor_name = c.name;
        EXPECT_EQ(host::hypervisor_text(f), c.text);
    }
}

// The facts of this machine: where the system says, what it says; never a number out of range.
TEST(MachineFacts, ThisMachinesFactsAreWhatTheSystemSays) {
    const host::MachineFacts f = host::machine_facts();
    for (const unsigned mhz : {f.base_mhz, f.max_mhz}) {
        if (mhz == 0) continue;
        EXPECT_GE(mhz, 100u);
        EXPECT_LE(mhz, 20000u);
    }
    EXPECT_FALSE(f.power_policy.empty());
    if (f.hypervisor != host::Hypervisor::present) {
        EXPECT_EQ(f.hypervisor_name, "");
    }
    std::uint32_t r[4];
#if defined(__x86_64__) || defined(__i386__)
    ASSERT_TRUE(host::cpuid(1, r));
    // An x86 processor always says whether a hypervisor runs it, and the system agrees.
    const bool bit = (r[2] >> 31) != 0;
    EXPECT_EQ(f.hypervisor, bit ? host::Hypervisor::present : host::Hypervisor::none);
#else
    EXPECT_FALSE(host::cpuid(1, r));
#endif
#ifndef _WIN32
    std::ifstream in("/proc/cpuinfo");
    std::ostringstream text;
    text << in.rdbuf();
    const host::Hypervisor flagged = host::cpuinfo_hypervisor(text.str());
    if (flagged != host::Hypervisor::unknown) {
        EXPECT_EQ(f.hypervisor, flagged);
    }
    std::ifstream governor("/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor");
    if (!governor) {
        EXPECT_EQ(f.power_policy, "unknown");
    }
#endif
}

}  // namespace
