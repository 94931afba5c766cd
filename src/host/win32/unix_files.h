// Linux files read from a program under the compatibility layer, through the layer's own name
// for them.
#pragma once

#include <string>

namespace host {

// The whole text of the Linux file `path`; empty when not under the layer or unreadable.
std::string unix_file_text(const std::string& path);

}  // namespace host
