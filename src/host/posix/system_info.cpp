#include "host/system_info.h"

#include <unistd.h>

#include <fstream>

#include "host/sjis.h"

namespace host {

PathEncoding path_encoding() {
    return PathEncoding::utf8;
}

bool is_path_lead_byte(unsigned char) {
    return false;
}

std::string path_to_utf8(const std::string& path) {
    return path;
}

std::string utf8_to_path(const std::string& text) {
    return text;
}

std::string path_to_sjis(const std::string& path) {
    return utf8_to_cp932(path);
}

std::string executable_path() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);  // may have been cut: try a larger buffer
    }
}

std::string cpu_model() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) != 0) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::size_t start = line.find_first_not_of(" \t", colon + 1);
        if (start == std::string::npos) continue;
        return line.substr(start);
    }
    return "unknown";
}

}  // namespace host
