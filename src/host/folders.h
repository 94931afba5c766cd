// Folders as the results history needs them: the names in one, a folder made with its parents,
// and the system's own identity of the machine.
#pragma once

#include <string>
#include <vector>

namespace host {

// The names of the plain files directly in `folder` (not "." and ".."), in no set order;
// false with one line in `error` naming the folder.
bool list_files(const std::string& folder, std::vector<std::string>& names, std::string& error);
// Makes `folder` and any missing parent; true when it is a folder afterwards.
bool make_folders(const std::string& folder, std::string& error);
// The system's machine id (/etc/machine-id on Linux, the MachineGuid on Windows), empty when
// the system has none. Callers keep a digest of it, never the id itself.
std::string system_machine_id();

}  // namespace host
