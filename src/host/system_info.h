// Facts about the running system that the tools report.
#pragma once

#include <string>

namespace host {

// How the system's file names are encoded: UTF-8 (Linux), or the ANSI code page (Windows,
// Shift-JIS on Japanese systems, where a trail byte may look like a backslash).
enum class PathEncoding { utf8, ansi_code_page };
PathEncoding path_encoding();

// Whether the benchmark answers --help and --version: programs on Linux do; the Windows edition
// ignores its command line, as the original does.
#ifdef _WIN32
inline constexpr bool kAnswersHelpOptions = false;
#else
inline constexpr bool kAnswersHelpOptions = true;
#endif

// The running executable's full path, empty if the system does not say.
std::string executable_path();
// The processor's model name, "unknown" if the system does not say.
std::string cpu_model();

}  // namespace host
