// The LE-7 archive: a 16-byte header, a directory tree stored complemented and LZSS-packed,
// then the entries' data, stored or LZSS-packed. One archive is open at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/owned_buffer.h"
#include "data/file_handle.h"
#include "host/file_io.h"

class CV12HF;
struct RawImage;

inline constexpr std::uint32_t kLe7Magic = 0x372D454C;  // "LE-7"
inline constexpr std::uint32_t kLe7HeaderSize = 16;
inline constexpr std::uint32_t kLe7NodeSize = 12;   // + name
inline constexpr std::uint32_t kLe7EntrySize = 16;  // + name
// Limits on sizes read from the file: an entry or directory beyond them is refused unread.
inline constexpr std::uint32_t kLe7MaxExpandedSize = 256u << 20;
inline constexpr std::uint32_t kLe7LzssSlack = 64u << 10;  // expanded <= 9 x stored + slack

struct Le7Archive {
    Block directory;  // the expanded directory, null when closed
    std::uint32_t directory_size = 0;
    std::uint32_t cursor = 0;
    std::int32_t offset_adjustment = 0;  // stored - expanded directory size
    std::uint32_t file_size = 0;
    FileHandle file;
    std::string path;  // as opened, for the messages

    Le7Archive() = default;
    Le7Archive(const Le7Archive&) = delete;
    Le7Archive& operator=(const Le7Archive&) = delete;
};

extern Le7Archive g_archive;

// What stopped the archive or one of its entries from loading. The program shows its message
// boxes for it in one place (show_le7_error); tools print it as one line (le7_error_line).
enum class Le7Failure {
    none,
    not_found,         // the archive cannot be opened: missing, not a file, or a path too long
    locked,            // the archive exists but another process holds it or reading is denied
    not_le7,           // the file does not start with "LE-7"
    damaged_header,    // the header's sizes or the directory they lead to are not well formed
    entry_missing,     // no entry of that name
    entry_unreadable,  // the entry's record or stored bytes cannot be read as they say
    entry_damaged,     // the entry reads whole but is not the image or table it should be
                       // (`detail` says which check failed, at `offset` of the entry's bytes)
    out_of_memory,     // no memory for the directory or the entry (the out-of-memory flag is set)
};

const char* le7_failure_name(Le7Failure failure);
// Why the archive did not open, from why the system refused the file: one that is there but
// held by another process or not readable for this user is locked, not missing.
Le7Failure le7_open_failure(host::OpenStatus why);

// What an offset counts from. The directory and the entries are packed in the file, so a byte
// of their expanded form has no file offset.
enum class Le7Place { file, directory, entry };

struct Le7Error {
    Le7Failure what = Le7Failure::none;
    std::string file;    // the archive's path
    std::string entry;   // the entry looked for or loaded; empty for the archive itself
    std::string detail;  // the entry's own check that failed, for a damaged entry
    // Where the failed check looked.
    std::uint64_t offset = 0;
    Le7Place place = Le7Place::file;
    explicit operator bool() const { return what != Le7Failure::none; }
};

// One line: "FILE: ENTRY: WHAT at byte N" ("at directory byte N", or "WHAT: DETAIL at entry byte
// N"); paths as they are given.
std::string le7_error_line(const Le7Error& error);
// The program's message boxes for a failure, the same for every loader.
void show_le7_error(const Le7Error& error);

enum class Le7Lookup { found, not_found, not_loadable };

struct Le7Found {
    Le7Lookup result = Le7Lookup::not_found;
    Block block;             // the entry's bytes when found
    std::uint32_t size = 0;  // expanded size
    Le7Error error;          // why not found or not loadable
};

// Opens `name` in the program folder, replacing any open archive, and says nothing.
Le7Error open_archive_quietly(const char* name);
// The same; 0, or -1 after the failure's messages.
[[nodiscard]] int open_archive(const char* name);
// What the program's loader does not ask of the open archive: that the tree accounts for the
// whole expanded directory, as the writer lays it out. A directory whose first bytes were
// overwritten may hold a well-formed empty tree and nothing else would look further.
Le7Error check_directory_layout();
// The message of an archive that cannot be opened, naming its whole path.
void show_archive_not_found(const char* full_path);
void close_archive();
// Looks up a backslash-separated path such as "DATA\\font_alf.v12", ignoring ASCII case.
// Directories match whole; an entry's stored name is matched by its own length against the rest
// of the path, and the first match in directory order wins (a stored "a.bin" also answers
// "a.bin2"), as the format is read. The entry's bytes come back owned by the result.
Le7Found find_entry(const char* path);
// Upper-cases ASCII letters in place, leaving double-byte Shift-JIS characters alone.
void normalise_name(char* text);

// One directory or entry of the open archive, for tools that show or unpack it.
struct Le7Listing {
    std::string path;  // as stored, joined with backslashes: "DATA\\title01.vh"
    bool directory = false;
    std::uint8_t method = 0;
    std::uint32_t expanded_size = 0;
    std::uint32_t stored_size = 0;  // bytes in the file: the expanded size for stored entries
    std::uint32_t position = 0;     // of the record in the directory
};
// Every directory and entry of the open archive, in directory order.
std::vector<Le7Listing> list_archive();
// Loads the entry whose record is at `position` (from list_archive()), as find_entry would.
Le7Found load_listed_entry(std::uint32_t position);

// 0, or -1: an entry that is not found or not a well-formed image shows the load-failure
// message; one found but unreadable returns -1 without a message.
int load_entry_to_buffer(const char* path, OwnedBuffer& buffer);
int load_entry_to_image(const char* path, CV12HF& image);
int load_entry_to_raw_image(const char* path, RawImage& image);
// The same without a message: what failed, and for a damaged image the check and the byte of the
// entry where it failed.
Le7Error load_entry_to_image_quietly(const char* path, CV12HF& image);
Le7Error load_entry_to_raw_image_quietly(const char* path, RawImage& image);
