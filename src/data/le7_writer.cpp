/*
 * Turns an in-memory directory tree into one LE-7 archive buffer and can write that buffer to a
 * file. lay_out walks the tree in pre-order. It appends each node record and file record to an
 * expanded directory and packs each file's data into a parallel entry list. write_le7_archive then
 * walks the tree again in the same order to patch each entry's data offset, LZSS-packs and
 * complements the directory, and appends the entry bytes in directory order. Layout carries the
 * state between the two passes, and the first error it records stops the build.
 */
#include "data/le7_writer.h"

#include <cstring>

#include "core/bytes.h"
#include "data/file_handle.h"
#include "data/le7_archive.h"
#include "data/lzss.h"

namespace {

// Method 0 keeps the data raw and method 1 holds it LZSS-packed; expanded is always the original
// length.
struct PackedEntry {
    std::uint8_t method = 0;
    std::uint32_t expanded = 0;
    std::vector<std::uint8_t> stored;  // empty for method 0: the file's own bytes go out
};

// files[i] points into the caller's tree and pairs with entries[i], so the tree must stay alive
// while the archive is built.
struct Layout {
    std::vector<std::uint8_t> directory;
    std::vector<PackedEntry> entries;  // in directory order
    std::vector<const Le7File*> files;
    std::string error;
};

// The limit follows from the name length being stored in a single byte of each record.
bool check_name(const std::string& name, Layout& layout) {
    if (name.size() > 255) {
        layout.error = "name longer than 255 bytes: " + name;
        return false;
    }
    return true;
}

// Declared ahead because node_bytes and subdir_list_bytes call each other.
std::uint64_t node_bytes(const Le7Node& node);

std::uint64_t file_list_bytes(const Le7Node& node) {
    std::uint64_t n = 0;
    for (const Le7File& f : node.files) n += kLe7EntrySize + f.name.size();
    return n;
}

std::uint64_t subdir_list_bytes(const Le7Node& node) {
    std::uint64_t n = 0;
    for (const Le7Node& d : node.dirs) n += node_bytes(d);
    return n;
}

// A node's size counts its own record and name plus every file entry and nested node beneath it,
// matching what lay_out appends for that subtree.
std::uint64_t node_bytes(const Le7Node& node) {
    return kLe7NodeSize + node.name.size() + file_list_bytes(node) + subdir_list_bytes(node);
}

// Pre-order: the node, its file entries, then its subdirectories. Data offsets are filled in
// once every entry is packed.
bool lay_out(const Le7Node& node, Layout& layout) {
    if (!check_name(node.name, layout)) return false;
    // Node record layout: byte 0 holds the name length, offsets 4 and 8 hold the byte sizes of its
    // file list and its subdirectory list, and the name follows the fixed part.
    const std::size_t at = layout.directory.size();
    layout.directory.resize(at + kLe7NodeSize + node.name.size(), 0);
    std::uint8_t* p = layout.directory.data() + at;
    p[0] = static_cast<std::uint8_t>(node.name.size());
    write_u32le(p + 4, static_cast<std::uint32_t>(file_list_bytes(node)));
    write_u32le(p + 8, static_cast<std::uint32_t>(subdir_list_bytes(node)));
    std::memcpy(p + kLe7NodeSize, node.name.data(), node.name.size());
    for (const Le7File& f : node.files) {
        if (!check_name(f.name, layout)) return false;
        if (f.data.size() > kLe7MaxExpandedSize) {
            layout.error = "entry larger than 256 MiB: " + f.name;
            return false;
        }
        // Entry record layout: byte 0 holds the name length, byte 1 the method, offset 4 the
        // expanded size and offset 8 the stored size, and offset 12 holds a data offset left zero
        // until write_le7_archive patches it.
        const std::size_t e = layout.directory.size();
        layout.directory.resize(e + kLe7EntrySize + f.name.size(), 0);
        std::uint8_t* q = layout.directory.data() + e;
        q[0] = static_cast<std::uint8_t>(f.name.size());
        std::memcpy(q + kLe7EntrySize, f.name.data(), f.name.size());
        PackedEntry packed;
        packed.expanded = static_cast<std::uint32_t>(f.data.size());
        // LZSS wins only when strictly smaller: 100 bytes that pack to 100 stay raw, and an empty
        // file stays method 0 with no stored bytes.
        std::vector<std::uint8_t> lzss = compress_lzss(f.data.data(), f.data.size());
        if (lzss.size() < f.data.size()) {
            packed.method = 1;
            packed.stored = std::move(lzss);
        }
        q[1] = packed.method;
        write_u32le(q + 4, packed.expanded);
        write_u32le(q + 8, packed.method == 1 ? static_cast<std::uint32_t>(packed.stored.size())
                                              : packed.expanded);
        layout.entries.push_back(std::move(packed));
        layout.files.push_back(&f);
    }
    // Subdirectories follow all of this node's files, which is the order patch_offsets replays.
    for (const Le7Node& d : node.dirs) {
        if (!lay_out(d, layout)) return false;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> write_le7_archive(const Le7Node& root, std::string* error) {
    Layout layout;
    // Each node's list sizes are parts of the root's total, so bounding the root bounds every size
    // that lay_out writes as 32 bits.
    if (node_bytes(root) > kLe7MaxExpandedSize) layout.error = "directory too large";
    if (!layout.error.empty() || !lay_out(root, layout)) {
        if (error) *error = layout.error;
        return {};
    }
    const std::uint32_t expanded_dir = static_cast<std::uint32_t>(layout.directory.size());

    // A data offset is where the data would sit if the directory took its expanded size.
    std::uint64_t offset = kLe7HeaderSize + static_cast<std::uint64_t>(expanded_dir);
    // pos and index replay lay_out's pre-order through the directory bytes and the entry list; any
    // other traversal would pair offsets with the wrong entries.
    std::size_t pos = 0;
    std::size_t index = 0;
    auto patch_offsets = [&](auto&& self, const Le7Node& node) -> void {
        pos += kLe7NodeSize + node.name.size();
        for (const Le7File& f : node.files) {
            const PackedEntry& e = layout.entries[index++];
            write_u32le(layout.directory.data() + pos + 12, static_cast<std::uint32_t>(offset));
            // Each entry's data follows the previous one with no gap and takes up its stored size.
            offset += e.method == 1 ? e.stored.size() : e.expanded;
            pos += kLe7EntrySize + f.name.size();
        }
        for (const Le7Node& d : node.dirs) self(self, d);
    };
    patch_offsets(patch_offsets, root);

    std::vector<std::uint8_t> packed_dir =
        compress_lzss(layout.directory.data(), layout.directory.size());
    // The file holds the packed directory, not the expanded one. With a 100-byte directory packed
    // to 60 bytes, every entry's bytes land 40 bytes before its recorded offset, and total drops
    // by the same 40.
    const std::uint64_t total = offset - expanded_dir + packed_dir.size();
    // Offsets and the total both have to fit 32-bit fields and the single 32-bit-sized write.
    if (offset > 0xFFFFFFFFull || total > 0xFFFFFFFFull) {
        if (error) *error = "archive larger than 4 GiB";
        return {};
    }

    std::vector<std::uint8_t> out(kLe7HeaderSize, 0);
    out.reserve(static_cast<std::size_t>(total));
    write_u32le(out.data(), kLe7Magic);
    write_u32le(out.data() + 4, static_cast<std::uint32_t>(packed_dir.size()));
    write_u32le(out.data() + 8, expanded_dir);
    // The directory bytes are stored bitwise complemented after packing.
    for (std::uint8_t b : packed_dir) out.push_back(static_cast<std::uint8_t>(~b));
    for (std::size_t i = 0; i < layout.entries.size(); ++i) {
        const PackedEntry& e = layout.entries[i];
        // Raw entries are copied straight from the caller's file data.
        const std::vector<std::uint8_t>& bytes = e.method == 1 ? e.stored : layout.files[i]->data;
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// An empty buffer always means failure, since a successful archive holds at least its header.
int write_le7_file(const Le7Node& root, const char* path, std::string* error) {
    std::vector<std::uint8_t> bytes = write_le7_archive(root, error);
    if (bytes.empty()) return -1;
    FileHandle file;
    if (file.open(path, FileHandle::kModeWrite) != 0) {
        if (error) *error = std::string("cannot create ") + path;
        return -1;
    }
    const int ok = file.write(static_cast<std::uint32_t>(bytes.size()), bytes.data());
    // The handle is closed before the result is checked, so both paths release it.
    file.close();
    if (!ok) {
        if (error) *error = std::string("cannot write ") + path;
        return -1;
    }
    return 0;
}
