/*
 * Reads LE-7 archives into the single global g_archive. Opening checks the 16-byte header, inverts
 * and LZSS-expands the directory, and verifies the whole tree before any lookup uses it. A lookup
 * upper-cases the path and walks the tree from the root with a cursor kept in the archive. It then
 * reads the matched entry's data, stored or LZSS-packed, into a new block owned by the result.
 * Failures travel as Le7Error values: the quiet functions return them and the others turn them
 * into message boxes through show_le7_error. Listing walks the checked tree by its recorded
 * lengths, and load_listed_entry loads a record by its directory position.
 */
#include "data/le7_archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/bytes.h"
#include "core/message_box.h"
#include "core/status.h"
#include "data/lzss.h"
#include "data/paths.h"
#include "host/sjis.h"
#include "host/system_info.h"
#include "render/raw_image.h"
#include "render/v12_image.h"

Le7Archive g_archive;

namespace {

// Bounds check_node's recursion, so a directory built as one very deep chain fails the check
// instead of exhausting the stack.
constexpr int kMaxDepth = 300;  // deeper than any 259-byte path can reach
// Holds up to 259 characters and the terminator; find_entry treats a longer path as missing.
constexpr std::size_t kPathBuffer = 260;

void show_entry_failure() {
    show_message_box(kBoxOk, host::sjis("LOADに失敗しました。 又はバージョンが違います。"),
                     window_title());
}

// A size read from the file is plausible for an entry of this method.
bool plausible_size(std::uint32_t expanded, std::uint32_t stored, bool lzss) {
    // For example, an LZSS entry stored in 1000 bytes may expand to at most 9 x 1000 + 65536 =
    // 74536 bytes.
    if (expanded > kLe7MaxExpandedSize) return false;
    if (lzss && expanded > 9ull * stored + kLe7LzssSlack) return false;
    return true;
}

// Checks the node at `pos` and everything below it within `limit`; the end of its subtree,
// or -1 with `*stop` at the record that failed. Lists must be tiled exactly by their records,
// so the lookup never reads a record that crosses a list's end or the directory's end.
std::int64_t check_node(const std::uint8_t* dir, std::uint64_t pos, std::uint64_t limit, int depth,
                        std::uint64_t* stop) {
    *stop = pos;
    // The node's 12 fixed bytes must lie inside the limit, and nesting beyond kMaxDepth fails.
    if (depth > kMaxDepth || pos + kLe7NodeSize > limit) return -1;
    const std::uint8_t* node = dir + pos;
    // Node layout: byte 0 is the name length, bytes 4-7 the length of the file-record list, and
    // bytes 8-11 the length of the child nodes; the name follows the 12 fixed bytes.
    const std::uint64_t lists = pos + kLe7NodeSize + node[0];
    const std::uint64_t files_end = lists + read_u32le(node + 4);
    const std::uint64_t subtree_end = files_end + read_u32le(node + 8);
    // The 64-bit sums cannot wrap, since each adds at most 255 and two 32-bit lengths to a
    // position below the limit.
    if (lists > limit || files_end > limit || subtree_end > limit) return -1;
    std::uint64_t p = lists;
    while (p < files_end) {
        *stop = p;
        // Each file record is 16 fixed bytes plus a name whose length is the record's byte 0, and
        // the whole record must end inside the list.
        if (p + kLe7EntrySize > files_end) return -1;
        p += kLe7EntrySize + dir[p];
        if (p > files_end) return -1;
    }
    // The children must tile the rest of the subtree exactly: each recursive call returns where
    // the next child starts, and the limit keeps children inside this node.
    while (p < subtree_end) {
        const std::int64_t end = check_node(dir, p, subtree_end, depth + 1, stop);
        if (end < 0) return -1;
        p = static_cast<std::uint64_t>(end);
    }
    return static_cast<std::int64_t>(subtree_end);
}

// The first length(name) bytes of rest equal name (rest is a terminated string).
bool prefix_matches(const char* rest, const char* name, std::size_t length) {
    // Checking the length first keeps memcmp from reading past the terminator of a shorter rest.
    return std::strlen(rest) >= length && std::memcmp(rest, name, length) == 0;
}

std::string entry_name_at(const Le7Archive& a, std::uint32_t pos) {
    // The name follows the record's 16 fixed bytes, and byte 0 gives its length, so no terminator
    // is needed.
    return std::string(reinterpret_cast<const char*>(a.directory.get() + pos + kLe7EntrySize),
                       a.directory[pos]);
}

Le7Found load_entry_at(Le7Archive& a, std::uint32_t pos) {
    const std::uint8_t* entry = a.directory.get() + pos;
    // Record layout: byte 0 name length, byte 1 method (0 stored, 1 LZSS), bytes 4-7 expanded
    // size, bytes 8-11 stored size, bytes 12-15 data position.
    const std::uint8_t method = entry[1];
    const std::uint32_t expanded = read_u32le(entry + 4);
    const std::uint32_t stored = read_u32le(entry + 8);
    // The recorded position is adjusted by the stored minus expanded directory size set at open.
    // For example, a directory stored in 800 bytes that expands to 1000 moves every position back
    // by 200.
    const std::int64_t position =
        static_cast<std::int64_t>(read_u32le(entry + 12)) + a.offset_adjustment;
    // The result starts as not_loadable with the record's directory offset, so each early return
    // reports the record. Once the position is known, the offset names the file byte instead.
    Le7Found r;
    r.result = Le7Lookup::not_loadable;
    r.size = expanded;
    r.error.what = Le7Failure::entry_unreadable;
    r.error.offset = pos;
    r.error.place = Le7Place::directory;
    if (method > 1 || !plausible_size(expanded, stored, method == 1)) return r;
    const std::uint32_t in_file = method == 0 ? expanded : stored;
    if (position < 0) return r;
    r.error.offset = static_cast<std::uint64_t>(position);
    r.error.place = Le7Place::file;
    // The whole stored range must lie inside the file size measured at open.
    if (static_cast<std::uint64_t>(position) + in_file > a.file_size) return r;
    // The seek must land exactly on the position, or the entry is reported unreadable there.
    if (a.file.seek(static_cast<std::uint32_t>(position)) != static_cast<std::uint32_t>(position)) {
        return r;
    }
    std::uint8_t* block = allocate_block(expanded);
    if (block == nullptr) {
        set_out_of_memory();
        r.error.what = Le7Failure::out_of_memory;
        return r;
    }
    bool ok = false;
    if (method == 0) {
        // A stored entry must be read to its last byte; a short read counts as a failure.
        ok = a.file.read(expanded, block) != 0 && a.file.transferred() == expanded;
    } else {
        OwnedBuffer packed;
        // A failed allocation of the packed copy reports out of memory; ok stays false, so the
        // block is freed below.
        if (packed.allocate(static_cast<std::int32_t>(stored)) != 0) {
            r.error.what = Le7Failure::out_of_memory;
        } else if (a.file.read(stored, packed.data) != 0 && a.file.transferred() == stored) {
            const std::size_t written = expand_lzss(block, expanded, packed.data, stored);
            // A stream that ends early leaves the rest of the entry zero.
            std::memset(block + written, 0, expanded - written);
            ok = true;
        }
    }
    if (!ok) {
        free_block(block);
        return r;
    }
    // The error is cleared, so a found result carries no failure, and the block now belongs to the
    // result.
    r.result = Le7Lookup::found;
    r.block.reset(block);
    r.error = Le7Error{};
    return r;
}

// The search below a directory node at the cursor, in pre-order.
Le7Found search(Le7Archive& a, const char* rest) {
    // Each failure path below moves the cursor to the end of the node it gave up on, so the
    // caller's loop goes on to the next sibling or stops.
    Le7Found not_found;
    const std::uint32_t size = a.directory_size;
    if (a.cursor >= size || size - a.cursor < kLe7NodeSize) {
        a.cursor = size;
        return not_found;
    }
    const std::uint8_t* node = a.directory.get() + a.cursor;
    const std::uint32_t n = node[0];
    if (size - a.cursor < kLe7NodeSize + n) {
        a.cursor = size;
        return not_found;
    }
    // Holds a name of up to 255 bytes plus a backslash and the terminator. The backslash makes a
    // directory match only a whole component: node DATA matches "DATA\FONT" but not "DATAX\FONT".
    char candidate[256 + 2];
    std::memcpy(candidate, node + kLe7NodeSize, n);
    candidate[n] = '\\';
    candidate[n + 1] = '\0';
    normalise_name(candidate);
    const std::uint64_t lists = a.cursor + kLe7NodeSize + n;
    // Both ends are clamped to the directory, so a bad length cannot move the cursor past its end.
    const std::uint64_t files_end = std::min<std::uint64_t>(lists + read_u32le(node + 4), size);
    const std::uint32_t subtree_end =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(files_end + read_u32le(node + 8), size));
    a.cursor = static_cast<std::uint32_t>(lists);
    if (!prefix_matches(rest, candidate, n + 1)) {
        a.cursor = subtree_end;
        return not_found;
    }
    const char* next = rest + n + 1;
    // More backslashes remain, so the next component names a directory: each child after the file
    // records is searched in turn.
    if (std::strchr(next, '\\') != nullptr) {
        a.cursor = static_cast<std::uint32_t>(files_end);
        while (a.cursor < subtree_end) {
            const std::uint32_t before = a.cursor;
            Le7Found r = search(a, next);
            if (r.result != Le7Lookup::not_found) return r;
            // A child that did not move the cursor would repeat forever, so the loop stops.
            if (a.cursor <= before) break;
        }
        a.cursor = subtree_end;
        return not_found;
    }
    // Only the last component reaches the file records. They are tried in directory order, and the
    // first whose stored name is a prefix of the rest wins.
    while (a.cursor < files_end && files_end - a.cursor >= kLe7EntrySize) {
        const std::uint32_t pos = a.cursor;
        const std::uint8_t* entry = a.directory.get() + pos;
        const std::uint32_t length = entry[0];
        if (files_end - pos < kLe7EntrySize + length) break;
        a.cursor = pos + kLe7EntrySize + length;
        char name[256 + 1];
        std::memcpy(name, entry + kLe7EntrySize, length);
        name[length] = '\0';
        normalise_name(name);
        // Whatever load_entry_at returns ends the search, so a matched but unreadable entry is not
        // passed over for a later record.
        if (prefix_matches(next, name, length)) return load_entry_at(a, pos);
    }
    a.cursor = subtree_end;
    return not_found;
}

// Appends the node, then its file records, then each child in turn, so the listing is in
// pre-order. Each name is added to its parent's path with a backslash.
void list_node(std::uint32_t pos, const std::string& parent, std::vector<Le7Listing>& out) {
    const std::uint8_t* dir = g_archive.directory.get();
    const std::uint8_t* node = dir + pos;
    Le7Listing d;
    d.path = parent + std::string(reinterpret_cast<const char*>(node + kLe7NodeSize), node[0]);
    d.directory = true;
    d.position = pos;
    out.push_back(d);
    const std::uint32_t lists = pos + kLe7NodeSize + node[0];
    const std::uint32_t files_end = lists + read_u32le(node + 4);
    const std::uint32_t subtree_end = files_end + read_u32le(node + 8);
    std::uint32_t p = lists;
    while (p < files_end) {
        const std::uint8_t* entry = dir + p;
        Le7Listing e;
        e.path = d.path + "\\" +
                 std::string(reinterpret_cast<const char*>(entry + kLe7EntrySize), entry[0]);
        e.method = entry[1];
        e.expanded_size = read_u32le(entry + 4);
        // Method 1 uses the record's stored size; any other method lists the expanded size as the
        // bytes in the file.
        e.stored_size = e.method == 1 ? read_u32le(entry + 8) : e.expanded_size;
        e.position = p;
        out.push_back(e);
        p += kLe7EntrySize + entry[0];
    }
    while (p < subtree_end) {
        list_node(p, d.path + "\\", out);
        const std::uint8_t* sub = dir + p;
        // The next sibling starts after this child's 12 bytes, its name, its file list and its
        // subtree, the same sum check_node accepted.
        p += kLe7NodeSize + sub[0] + read_u32le(sub + 4) + read_u32le(sub + 8);
    }
}

}  // namespace

const char* le7_failure_name(Le7Failure failure) {
    switch (failure) {
        case Le7Failure::none:
            return "no failure";
        case Le7Failure::not_found:
            return "cannot be opened";
        case Le7Failure::locked:
            return "cannot be opened: held by another process, or reading it is not permitted";
        case Le7Failure::not_le7:
            return "not an LE-7 archive";
        case Le7Failure::damaged_header:
            return "damaged header or directory";
        case Le7Failure::entry_missing:
            return "no such entry";
        case Le7Failure::entry_unreadable:
            return "entry record or data damaged";
        case Le7Failure::entry_damaged:
            return "entry damaged";
        case Le7Failure::out_of_memory:
            return "out of memory";
    }
    // Reached only for a value outside the enumeration.
    return "unknown failure";
}

Le7Failure le7_open_failure(host::OpenStatus why) {
    switch (why) {
        case host::OpenStatus::sharing_violation:
        case host::OpenStatus::denied:
            return Le7Failure::locked;
        case host::OpenStatus::ok:
            return Le7Failure::none;
        case host::OpenStatus::missing:
        case host::OpenStatus::failed:
            break;
    }
    // A missing file, a general failure and any value outside the switch are all reported as
    // not_found.
    return Le7Failure::not_found;
}

std::string le7_error_line(const Le7Error& error) {
    // For example, damaged_header in the directory at offset 12 gives "PATH: damaged header or
    // directory at directory byte 12".
    std::string line = error.file + ": ";
    if (!error.entry.empty()) line += error.entry + ": ";
    line += le7_failure_name(error.what);
    if (!error.detail.empty()) line += ": " + error.detail;
    // Where a file cannot be opened there is no byte to name.
    if (error.what == Le7Failure::not_found || error.what == Le7Failure::locked ||
        error.what == Le7Failure::entry_missing) {
        return line;
    }
    switch (error.place) {
        case Le7Place::file:
            line += " at byte ";
            break;
        case Le7Place::directory:
            line += " at directory byte ";
            break;
        case Le7Place::entry:
            line += " at entry byte ";
            break;
    }
    return line + std::to_string(error.offset);
}

void show_le7_error(const Le7Error& error) {
    switch (error.what) {
        case Le7Failure::none:
        case Le7Failure::entry_unreadable:
            return;  // an entry found but unreadable ends its load without a message
        case Le7Failure::not_le7:
            // A file of the wrong format shows two boxes: the format message, then the not-found
            // message.
            show_message_box(kBoxOk, host::sjis("ファイル形式が違います！"), window_title());
            show_archive_not_found(error.file.c_str());
            return;
        case Le7Failure::not_found:
        case Le7Failure::locked:
        case Le7Failure::damaged_header:
            show_archive_not_found(error.file.c_str());
            return;
        case Le7Failure::out_of_memory:
            // The caller reports the memory; only an archive without its directory says so here.
            if (error.entry.empty()) show_archive_not_found(error.file.c_str());
            return;
        case Le7Failure::entry_missing:
        // A missing entry and a damaged one show the same load-failure message.
        case Le7Failure::entry_damaged:
            show_entry_failure();
            return;
    }
}

void show_archive_not_found(const char* full_path) {
    // Sized to the path, which may be far longer than any other message.
    const char* format =
        host::sjis("%s が見つかりません\n又はバージョンが違います\n強制的に終了します。");
    const std::string path = path_for_message(full_path);
    // The format's length already counts the two bytes of "%s", so this size always holds the
    // formatted text.
    std::vector<char> text(std::strlen(format) + path.size() + 1);
    std::snprintf(text.data(), text.size(), format, path.c_str());
    show_message_box(kBoxErrorIcon, text.data(), window_title());
}

void normalise_name(char* text) {
    for (std::size_t i = 0; text[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The byte after a double-byte lead byte is skipped, so a trail byte in the a-z range is
        // never upper-cased. A lead byte just before the terminator ends the scan.
        if (host::is_sjis_lead_byte(c)) {
            if (text[i + 1] == '\0') break;
            ++i;
        } else if (c >= 'a' && c <= 'z') {
            text[i] = static_cast<char>(c - 'a' + 'A');
        }
    }
}

void close_archive() {
    // A null directory is what the lookup, listing and layout check take to mean that no archive
    // is open.
    g_archive.directory.reset();
    g_archive.directory_size = 0;
    g_archive.cursor = 0;
    g_archive.file.close();
    g_archive.path.clear();
}

Le7Error open_archive_quietly(const char* name) {
    const std::string full_path = make_data_path(name);
    // Closing first means a failed open leaves no archive open, rather than the previous one.
    close_archive();
    Le7Archive& a = g_archive;
    Le7Error error;
    error.file = full_path;
    // Each failure closes again, so no half-opened file or directory remains.
    const auto fail = [&](Le7Failure what, std::uint64_t offset, Le7Place place = Le7Place::file) {
        close_archive();
        error.what = what;
        error.offset = offset;
        error.place = place;
        return error;
    };
    // A path too long to be opened is reported, never cut to one naming another file.
    if (!data_path_fits(full_path.c_str())) return fail(Le7Failure::not_found, 0);
    if (a.file.open(full_path.c_str(), FileHandle::kModeRead) != 0) {
        return fail(le7_open_failure(a.file.open_status()), 0);
    }
    std::uint8_t header[kLe7HeaderSize];
    // Measured once here; every entry's stored range is later checked against this size.
    a.file_size = a.file.size();
    if (a.file.seek(0) != 0 || a.file.read(kLe7HeaderSize, header) == 0 ||
        a.file.transferred() != kLe7HeaderSize) {
        // The offset is the number of header bytes that were read.
        return fail(Le7Failure::damaged_header, a.file.transferred());
    }
    // Header layout: bytes 0-3 the magic, bytes 4-7 the stored directory size, bytes 8-11 the
    // expanded size.
    if (read_u32le(header) != kLe7Magic) return fail(Le7Failure::not_le7, 0);
    const std::uint32_t stored = read_u32le(header + 4);
    const std::uint32_t expanded = read_u32le(header + 8);
    if (stored > a.file_size - kLe7HeaderSize) return fail(Le7Failure::damaged_header, 4);
    // The expanded directory must hold at least the root node's 12 bytes.
    if (!plausible_size(expanded, stored, true) || expanded < kLe7NodeSize) {
        return fail(Le7Failure::damaged_header, 8);
    }
    OwnedBuffer packed;
    if (packed.allocate(static_cast<std::int32_t>(stored)) != 0) {
        return fail(Le7Failure::out_of_memory, kLe7HeaderSize);
    }
    if (a.file.read(stored, packed.data) == 0 || a.file.transferred() != stored) {
        return fail(Le7Failure::damaged_header, kLe7HeaderSize + a.file.transferred());
    }
    // The directory is stored with every byte inverted, so each byte is complemented back before
    // expanding.
    for (std::uint32_t i = 0; i < stored; ++i) packed.data[i] = ~packed.data[i];
    Block directory(allocate_block(expanded));
    if (!directory) {
        set_out_of_memory();
        return fail(Le7Failure::out_of_memory, kLe7HeaderSize);
    }
    // A directory must expand whole and hold a well-formed tree from its first byte.
    const std::size_t written = expand_lzss(directory.get(), expanded, packed.data, stored);
    // An expansion that stops short is reported at the directory byte where output ended.
    if (written != expanded) return fail(Le7Failure::damaged_header, written, Le7Place::directory);
    std::uint64_t stop = 0;
    // Only the root's subtree is checked here; whether that subtree covers the whole directory is
    // left to check_directory_layout.
    if (check_node(directory.get(), 0, expanded, 0, &stop) < 0) {
        return fail(Le7Failure::damaged_header, stop, Le7Place::directory);
    }
    a.directory = std::move(directory);
    a.directory_size = expanded;
    a.path = full_path;
    a.cursor = 0;
    // load_entry_at adds this to every recorded data position.
    a.offset_adjustment = static_cast<std::int32_t>(static_cast<std::int64_t>(stored) -
                                                    static_cast<std::int64_t>(expanded));
    return Le7Error{};
}

int open_archive(const char* name) {
    const Le7Error error = open_archive_quietly(name);
    if (!error) return 0;
    show_le7_error(error);
    return -1;
}

Le7Error check_directory_layout() {
    const Le7Archive& a = g_archive;
    Le7Error error;
    // With no archive open, an error of what none is returned.
    if (a.directory == nullptr) return error;
    error.file = a.path;
    const std::uint8_t* root = a.directory.get();
    const std::uint64_t end =
        kLe7NodeSize + std::uint64_t{root[0]} + read_u32le(root + 4) + read_u32le(root + 8);
    if (end != a.directory_size) {
        error.what = Le7Failure::damaged_header;
        error.offset = end;
        error.place = Le7Place::directory;
    }
    return error;
}

Le7Found find_entry(const char* path) {
    Le7Found r;
    Le7Archive& a = g_archive;
    // Preset to entry_missing, so each early return reports a missing entry.
    r.error.what = Le7Failure::entry_missing;
    r.error.file = a.path;
    r.error.entry = path != nullptr ? path : "";
    if (a.directory == nullptr || path == nullptr) return r;
    char buffer[kPathBuffer];
    const std::size_t length = std::strlen(path);
    // A path of 260 bytes or more is reported missing, never cut short.
    if (length >= sizeof buffer) return r;
    std::memcpy(buffer, path, length + 1);
    normalise_name(buffer);
    // Each lookup starts again from the root node at byte 0.
    a.cursor = 0;
    r = search(a, buffer);
    // search's not_found carries no failure, so it is marked missing here. The archive path and
    // the entry name are then attached to every outcome.
    if (r.result == Le7Lookup::not_found) r.error.what = Le7Failure::entry_missing;
    r.error.file = a.path;
    r.error.entry = path;
    return r;
}

std::vector<Le7Listing> list_archive() {
    std::vector<Le7Listing> out;
    // open_archive checked the whole tree, so the walk can follow the recorded lengths.
    if (g_archive.directory != nullptr) list_node(0, std::string(), out);
    return out;
}

Le7Found load_listed_entry(std::uint32_t position) {
    Le7Found not_found;
    const Le7Archive& a = g_archive;
    // Refuses a position whose 16-byte record or name would cross the directory's end; the
    // subtractions compare without overflowing.
    if (a.directory == nullptr || position > a.directory_size ||
        a.directory_size - position < kLe7EntrySize ||
        a.directory_size - position < kLe7EntrySize + a.directory[position]) {
        return not_found;
    }
    Le7Found r = load_entry_at(g_archive, position);
    r.error.file = a.path;
    // The entry's stored name is attached only when loading failed.
    if (r.error) r.error.entry = entry_name_at(a, position);
    return r;
}

namespace {

// The failure of an entry that reads whole but is not what it should be: the check that
// failed and the byte of the entry where it looked.
Le7Error damaged_entry(const char* path, const std::string& detail, std::uint64_t offset) {
    Le7Error error;
    error.what = Le7Failure::entry_damaged;
    error.file = g_archive.path;
    error.entry = path;
    error.detail = detail;
    error.offset = offset;
    error.place = Le7Place::entry;
    return error;
}

// Looks the entry up; on failure shows its messages and gives nothing.
Le7Found load_or_report(const char* path) {
    Le7Found r = find_entry(path);
    if (r.result != Le7Lookup::found) {
        show_le7_error(r.error);
    }
    return r;
}

}  // namespace

int load_entry_to_buffer(const char* path, OwnedBuffer& buffer) {
    Le7Found r = load_or_report(path);
    if (r.result != Le7Lookup::found) return -1;
    // The buffer takes the block with its expanded size, so the result no longer frees it.
    buffer.adopt(r.block.release(), static_cast<std::int32_t>(r.size));
    return 0;
}

Le7Error load_entry_to_image_quietly(const char* path, CV12HF& image) {
    Le7Found r = find_entry(path);
    if (r.result != Le7Lookup::found) return r.error;
    V12Error refused;
    // The block moves into the image, so it is freed there whether or not the image accepts it.
    if (image.load_from_memory(std::move(r.block), static_cast<std::int32_t>(r.size), &refused) ==
        0) {
        return Le7Error{};
    }
    if (refused) return damaged_entry(path, v12_failure_name(refused.what), refused.offset);
    // Past the check only memory can fail; an image without its colour table is not loaded.
    Le7Error error;
    error.what = Le7Failure::out_of_memory;
    error.file = g_archive.path;
    error.entry = path;
    return error;
}

Le7Error load_entry_to_raw_image_quietly(const char* path, RawImage& image) {
    Le7Found r = find_entry(path);
    if (r.result != Le7Lookup::found) return r.error;
    // The block is checked before it is handed over; a refused block is still owned by r and freed
    // with it.
    if (const VhError refused = validate_vh(r.block.get(), r.size))
        return damaged_entry(path, refused.what, refused.offset);
    // Checked above: the picture takes the block whole.
    load_from_memory(image, r.block.release(), static_cast<std::int32_t>(r.size));
    return Le7Error{};
}

int load_entry_to_image(const char* path, CV12HF& image) {
    const Le7Error error = load_entry_to_image_quietly(path, image);
    // On failure, show_le7_error shows the messages, and a found but unreadable entry shows none.
    if (!error) return 0;
    show_le7_error(error);
    return -1;
}

int load_entry_to_raw_image(const char* path, RawImage& image) {
    const Le7Error error = load_entry_to_raw_image_quietly(path, image);
    if (!error) return 0;
    show_le7_error(error);
    return -1;
}
