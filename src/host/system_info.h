// Facts about the running system that the tools report.
#pragma once

#include <string>

namespace host {

// The running executable's full path, empty if the system does not say.
std::string executable_path();
// The processor's model name, "unknown" if the system does not say.
std::string cpu_model();

}  // namespace host
