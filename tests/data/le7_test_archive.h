// A program folder in a temporary directory with the scripted backend installed, and helpers
// that write archives into it and take them apart for damage tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "data/le7_archive.h"
#include "data/le7_writer.h"
#include "data/lzss.h"
#include "data/paths.h"
#include "host/headless/headless_backend.h"
#include "support/platform.h"

namespace le7test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The expanded directory of an archive made by the writer.
inline Bytes directory_of(const Bytes& archive) {
    const std::uint32_t stored = read_u32le(archive.data() + 4);
    const std::uint32_t expanded = read_u32le(archive.data() + 8);
    Bytes packed(archive.begin() + 16, archive.begin() + 16 + stored);
    for (auto& b : packed) b = static_cast<std::uint8_t>(~b);
    Bytes dir(expanded);
    dir.resize(expand_lzss(dir.data(), dir.size(), packed.data(), packed.size()));
    return dir;
}

// The archive with its directory replaced (repacked); the entries' data stays where the
// expanded size says it is.
inline Bytes with_directory(const Bytes& archive, const Bytes& dir) {
    const std::uint32_t stored = read_u32le(archive.data() + 4);
    const Bytes packed = compress_lzss(dir.data(), dir.size());
    Bytes out(16, 0);
    std::copy(archive.begin(), archive.begin() + 16, out.begin());
    write_u32le(out.data() + 4, static_cast<std::uint32_t>(packed.size()));
    write_u32le(out.data() + 8, static_cast<std::uint32_t>(dir.size()));
    for (std::uint8_t b : packed) out.push_back(static_cast<std::uint8_t>(~b));
    out.insert(out.end(), archive.begin() + 16 + stored, archive.end());
    return out;
}

class ArchiveFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = test_support::make_temp_folder("teskarn-le7").string();
        set_program_folder((folder_ + "/teskarn-bench").c_str());
        host::set_backend(&backend_);
    }

    void TearDown() override {
        close_archive();
        host::set_backend(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string path_of(const std::string& name) const { return folder_ + "/" + name; }

    void write(const std::string& name, const Bytes& bytes) {
        std::ofstream out(path_of(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    // Writes the tree as data.le7 and opens it.
    // Writes the tree as `name` (data.le7 unless given) and opens it. An archive that is open
    // cannot be rewritten where files are opened with sharing modes (Windows): a second archive
    // takes another name.
    int open_tree(const Le7Node& root, const std::string& name = "data.le7") {
        archive_ = write_le7_archive(root);
        EXPECT_FALSE(archive_.empty());
        write(name, archive_);
        return open_archive(name.c_str());
    }

    const std::vector<host::DialogRequest>& dialogs() const { return backend_.dialogs(); }

    std::string folder_;
    host::HeadlessBackend backend_;
    Bytes archive_;
};

}  // namespace le7test
