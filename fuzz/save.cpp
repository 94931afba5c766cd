// Reads arbitrary bytes as a save file: every check must hold its ground, and a record that is
// accepted must carry its play time.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/bytes.h"
#include "data/save_data.h"
#include "host/headless/headless_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static host::HeadlessBackend backend;
    static const std::string path = "/tmp/teskarn-fuzz-save-" + std::to_string(getpid()) + ".dat";
    host::set_backend(&backend);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    static std::uint8_t record[kGameDataSize];
    SaveFileReport report;
    SaveCheck check = read_save_file(path.c_str(), record, &report);
    if (check == SaveCheck::accepted) {
        if (read_u32le(record + kGameDataPlayTimeOffset) == 0) std::abort();
    } else {
        for (std::uint8_t b : record) {
            if (b != 0) std::abort();  // a rejected file leaves the record all zero
        }
    }
    return 0;
}
