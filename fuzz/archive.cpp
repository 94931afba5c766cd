// Opens arbitrary bytes as the archive, then looks up and loads every entry it lists, by
// position and by path, into buffers and images.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/owned_buffer.h"
#include "data/le7_archive.h"
#include "data/paths.h"
#include "host/backend.h"
#include "host/headless/headless_backend.h"
#include "render/raw_image.h"
#include "render/v12_image.h"

namespace {

// Makes one folder per process, in /dev/shm when it is writable and /tmp otherwise, so parallel
// fuzzing processes each write their own archive.
std::string archive_folder() {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(base) + "/teskarn-fuzz-" + std::to_string(getpid()) + "/";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Runs once per process: the folder is created and the program folder set to a path inside it,
    // before any input is opened.
    static const std::string folder = [] {
        std::string f = archive_folder();
        mkdir(f.c_str(), 0700);
        set_program_folder((f + "teskarn-bench").c_str());
        return f;
    }();
    const std::string path = folder + "data.le7";
    // Each input replaces the archive file; an input that cannot be written is skipped.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    host::HeadlessBackend backend;
    host::set_backend(&backend);
    if (open_archive("data.le7") == 0) {
        for (const Le7Listing& e : list_archive()) {
            if (e.directory) continue;
            Le7Found r = load_listed_entry(e.position);
            // Lookups by path run only for paths under 260 characters.
            if (e.path.size() < 260) {
                OwnedBuffer buffer;
                load_entry_to_buffer(e.path.c_str(), buffer);
                CV12HF image;
                load_entry_to_image(e.path.c_str(), image);
                RawImage raw;
                load_entry_to_raw_image(e.path.c_str(), raw);
            }
        }
        Le7Found r = find_entry("DATA\\title.v12");
    }
    // The archive is closed whether or not opening succeeded, and the backend is unset before it
    // goes out of scope.
    close_archive();
    host::set_backend(nullptr);
    return 0;
}
