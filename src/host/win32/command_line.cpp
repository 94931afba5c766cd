#include "host/command_line.h"

#include "host/win32/wide_text.h"
#include "host/win32/windows_api.h"

// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>

namespace host {
namespace {

struct LocalFree_ {
    void operator()(wchar_t** p) const { LocalFree(p); }
};

}  // namespace

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFree_> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    // The C run-time splits the line by the same rules; should the wide form be missing, the
    // ANSI one is still better than none.
    if (wide == nullptr || count != argc) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(wide_to_utf8(wide.get()[i]));
    return args;
}

}  // namespace host
