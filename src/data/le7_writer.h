// Builds LE-7 archives from an in-memory tree: the archive tool's pack and the default data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Le7File {
    std::string name;
    std::vector<std::uint8_t> data;
};

struct Le7Node {
    std::string name;
    std::vector<Le7File> files;
    std::vector<Le7Node> dirs;
};

// The whole archive: header, complemented LZSS directory, then each entry stored or
// LZSS-packed, whichever is smaller. Empty on failure (a name longer than 255 bytes, an entry
// beyond the readers' size limit, an archive past 4 GiB), with the reason in *error.
std::vector<std::uint8_t> write_le7_archive(const Le7Node& root, std::string* error = nullptr);
// Writes the archive to `path`. 0, or -1 with the reason in *error.
int write_le7_file(const Le7Node& root, const char* path, std::string* error = nullptr);
