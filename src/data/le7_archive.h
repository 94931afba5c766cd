// The LE-7 archive: a 16-byte header, a directory tree stored complemented and LZSS-packed,
// then the entries' data, stored or LZSS-packed. One archive is open at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/owned_buffer.h"
#include "data/file_handle.h"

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
    std::uint8_t* directory = nullptr;  // the expanded directory, null when closed
    std::uint32_t directory_size = 0;
    std::uint32_t cursor = 0;
    std::int32_t offset_adjustment = 0;  // stored - expanded directory size
    std::uint32_t file_size = 0;
    FileHandle file;

    Le7Archive() = default;
    ~Le7Archive();
    Le7Archive(const Le7Archive&) = delete;
    Le7Archive& operator=(const Le7Archive&) = delete;
};

extern Le7Archive g_archive;

enum class Le7Lookup { found, not_found, not_loadable };

struct Le7Found {
    Le7Lookup result = Le7Lookup::not_found;
    Block block;             // the entry's bytes when found
    std::uint32_t size = 0;  // expanded size
};

// Opens `name` in the program folder, replacing any open archive. 0, or -1 after a message.
[[nodiscard]] int open_archive(const char* name);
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
