// The machine's clock, power plan and hypervisor on Windows: the processor's registry key, the
// active power scheme, then what the processor says.
#include <cwchar>
#include <memory>
#include <type_traits>

#include "host/system_info.h"
#include "host/win32/wide_text.h"
#include "host/win32/windows_api.h"

namespace host {
namespace {

constexpr const char* kProcessorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// The processor's rated clock as the firmware gave it to the system; 0 when it is not there.
unsigned registry_mhz() {
    DWORD mhz = 0;
    DWORD size = sizeof mhz;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, kProcessorKey, "~MHz", RRF_RT_REG_DWORD, nullptr, &mhz,
                     &size) != ERROR_SUCCESS)
        return 0;
    return static_cast<unsigned>(mhz);
}

struct LibraryFree {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
struct LocalMemoryFree {
    void operator()(void* memory) const { LocalFree(memory); }
};

// The active power scheme's name in the user's language ("Balanced", "Ausbalanciert"); empty
// when the system has no power schemes. The power library is loaded only here: a system without
// it still runs the program.
std::string power_plan_name() {
    using GetActive = DWORD(WINAPI*)(HKEY, GUID**);
    using ReadName = DWORD(WINAPI*)(HKEY, const GUID*, const GUID*, const GUID*, UCHAR*, DWORD*);
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFree> power(
        LoadLibraryW(L"powrprof.dll"));
    if (!power) return {};
    const auto get_active = reinterpret_cast<GetActive>(
        reinterpret_cast<void*>(GetProcAddress(power.get(), "PowerGetActiveScheme")));
    const auto read_name = reinterpret_cast<ReadName>(
        reinterpret_cast<void*>(GetProcAddress(power.get(), "PowerReadFriendlyName")));
    if (get_active == nullptr || read_name == nullptr) return {};
    GUID* active = nullptr;
    if (get_active(nullptr, &active) != ERROR_SUCCESS || active == nullptr) return {};
    const std::unique_ptr<GUID, LocalMemoryFree> scheme(active);
    DWORD bytes = 0;
    if (read_name(nullptr, scheme.get(), nullptr, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
        bytes < sizeof(wchar_t))
        return {};
    std::wstring name(bytes / sizeof(wchar_t), L'\0');
    if (read_name(nullptr, scheme.get(), nullptr, nullptr, reinterpret_cast<UCHAR*>(name.data()),
                  &bytes) != ERROR_SUCCESS)
        return {};
    name.resize(wcsnlen(name.c_str(), name.size()));
    return wide_to_utf8(name);
}

}  // namespace

MachineFacts machine_facts() {
    MachineFacts f;
    processor_machine_facts(f);
    if (const unsigned mhz = registry_mhz(); mhz != 0) f.base_mhz = mhz;
    if (f.base_mhz == 0) f.base_mhz = model_name_mhz(cpu_model());
    const std::string plan = power_plan_name();
    if (!plan.empty()) f.power_policy = plan;
    return f;
}

}  // namespace host
