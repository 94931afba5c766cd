/*
 * Implements the list, extract and pack commands of le7tool on top of the LE7 archive code. list
 * and extract open the archive through open_for_command, walk list_archive, and call close_archive
 * when they finish. extract turns each Shift-JIS entry path into a local path under DIR and
 * refuses any path that would land outside it. pack goes the other way: it walks a folder in
 * sorted order into an Le7Node tree, converts each name to Shift-JIS, and hands the tree to
 * write_le7_archive. Names cross between Shift-JIS and local UTF-8 only when the conversion
 * round-trips exactly.
 */
#include "archive_commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "data/le7_archive.h"
#include "data/le7_writer.h"
#include "host/console_text.h"
#include "host/sjis.h"
#include "tool_support.h"

namespace fs = std::filesystem;

namespace {

// The usage texts are handed to wants_help for each command's --help.
const char kListUsage[] =
    "usage: le7tool list ARCHIVE\n"
    "Prints one line per entry: full path, method (stored or lzss), expanded size, stored size.\n";
const char kExtractUsage[] =
    "usage: le7tool extract ARCHIVE DIR\n"
    "Writes every entry of ARCHIVE under DIR, directories as folders (DIR/DATA/title01.vh).\n"
    "Refuses entry names that would leave DIR.\n";
const char kPackUsage[] =
    "usage: le7tool pack DIR ARCHIVE\n"
    "Packs the files and folders under DIR into ARCHIVE; DIR's own name becomes the root\n"
    "directory. Each file is stored LZSS-compressed when that is smaller, else as it is.\n";

// ASCII names are taken as they stand in both directions, without any conversion.
bool is_ascii(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Copies the path's UTF-8 bytes into a plain std::string, since u8string holds char8_t.
std::string utf8_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The inverse of utf8_of: the bytes of text are read as UTF-8.
fs::path path_of_utf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// Archive names are Shift-JIS on every system; a file name is made of the same characters,
// through UTF-8. Only exact conversions are taken.
bool archive_name_to_local(const std::string& name, fs::path& local) {
    // A non-ASCII name counts only if converting it back to CP932 gives the same bytes. local is
    // set even when the check fails.
    const std::string utf8 = is_ascii(name) ? name : host::cp932_to_utf8(name);
    local = path_of_utf8(utf8);
    return is_ascii(name) || host::utf8_to_cp932(utf8) == name;
}

// The result is kept only if it converts back to the same UTF-8, so a name with characters that
// CP932 lacks is refused.
bool local_name_to_archive(const fs::path& name, std::string& stored) {
    const std::string utf8 = utf8_of(name);
    if (is_ascii(utf8)) {
        stored = utf8;
        return true;
    }
    stored = host::utf8_to_cp932(utf8);
    return host::cp932_to_utf8(stored) == utf8;
}

// Opens the archive and checks, beyond what the program asks, that its tree accounts for the
// whole directory, so a damaged directory is never listed as an empty archive.
int open_for_command(const char* command, const std::string& archive) {
    // Returns 0 with the archive open, or fail's status with the archive closed.
    install_tool_backend();
    Le7Error error = open_archive_quietly(archive.c_str());
    if (!error) {
        error = check_directory_layout();
        // A failed layout check closes the archive again, so a caller that gets a nonzero result
        // has nothing to close.
        if (error) close_archive();
    }
    return error ? fail(command, le7_error_line(error)) : 0;
}

// The local path of an archive path under `base`; false when a component could escape it.
// The next folder separator of a Shift-JIS archive path from `start`, or npos; the trail byte of
// a character such as 表 (0x95 0x5C) is none.
std::size_t next_separator(const std::string& archive_path, std::size_t start) {
    // Skips the byte after each Shift-JIS lead byte, so a trail byte of 0x5C is not taken for a
    // separator. For the bytes 0x95 0x5C 0x5C, only index 2 is returned; a lead byte at the very
    // end is simply passed over.
    for (std::size_t i = start; i < archive_path.size(); ++i) {
        const auto c = static_cast<unsigned char>(archive_path[i]);
        if (c == '\\') return i;
        if (host::is_sjis_lead_byte(c) && i + 1 < archive_path.size()) ++i;
    }
    return std::string::npos;
}

bool local_path_of(const std::string& archive_path, const fs::path& base, fs::path& out,
                   std::string& why) {
    out = base;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = next_separator(archive_path, start);
        const std::string part =
            archive_path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        fs::path local;
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos ||
            part.find('\0') != std::string::npos || !archive_name_to_local(part, local)) {
            // The message shows the whole entry path converted to UTF-8, not just the bad part.
            why = "refusing entry name \"" + host::cp932_to_utf8(archive_path) + "\"";
            return false;
        }
        out /= local;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Resolves both paths against the file system and compares them element by element. It is true
// when every element of base, skipping an empty trailing one, equals the matching element of path.
// So /x/out/DATA/a is inside /x/out, but /x/outer/a is not, because "outer" differs from "out".
bool inside(const fs::path& base, const fs::path& path) {
    std::error_code ec;
    const fs::path b = fs::weakly_canonical(base, ec);
    const fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return false;
    auto bi = b.begin();
    auto pi = p.begin();
    for (; bi != b.end(); ++bi, ++pi) {
        if (bi->empty()) continue;  // a trailing separator
        if (pi == p.end() || *bi != *pi) return false;
    }
    return true;
}

// Fills node's dirs and files from folder recursively, in filename order, so the same folder
// always yields the same tree. It stops at the first unreadable folder, bad name or special file,
// with the reason in why.
bool pack_folder(const fs::path& folder, Le7Node& node, std::string& why) {
    std::vector<fs::directory_entry> children;
    std::error_code ec;
    // On error the iterator yields nothing and ec is set, which is checked next.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) children.push_back(e);
    if (ec) {
        why = "cannot read folder " + system_text(folder) + ": " + ec.message();
        return false;
    }
    std::sort(children.begin(), children.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                  return a.path().filename() < b.path().filename();
              });
    for (const fs::directory_entry& e : children) {
        std::string name;
        // A backslash would read as a folder separator inside the archive.
        if (utf8_of(e.path().filename()).find('\\') != std::string::npos) {
            why = "name holds a backslash: " + system_text(e.path());
            return false;
        }
        if (!local_name_to_archive(e.path().filename(), name)) {
            why = "name has no Shift-JIS form: " + system_text(e.path());
            return false;
        }
        // directory_entry::is_directory follows symbolic links, so a link to a folder is packed as
        // a folder.
        if (e.is_directory(ec)) {
            Le7Node sub;
            sub.name = name;
            if (!pack_folder(e.path(), sub, why)) return false;
            node.dirs.push_back(std::move(sub));
        } else if (e.is_regular_file(ec)) {
            Le7File file;
            file.name = name;
            if (!read_file(e.path(), file.data, &why)) return false;
            node.files.push_back(std::move(file));
        } else {
            // Sockets, devices and links that lead nowhere end up here and stop the pack.
            why = "not a regular file or folder: " + system_text(e.path());
            return false;
        }
    }
    return true;
}

}  // namespace

int run_list_command(int argc, char** argv) {
    if (wants_help(argc, argv, kListUsage)) return 0;
    if (argc != 2) return fail("list", "expected ARCHIVE (see le7tool list --help)");
    if (int r = open_for_command("list", argv[1])) return r;
    // Directory entries are not printed; a method of 0 or 1 is named, and any other value is shown
    // as unknown.
    for (const Le7Listing& e : list_archive()) {
        if (e.directory) continue;
        const char* method = e.method == 0 ? "stored" : e.method == 1 ? "lzss" : "unknown";
        // Paths are converted from Shift-JIS to UTF-8 for printing.
        host::print_text(host::OutputStream::out, "%s\t%s\t%u\t%u\n",
                         host::cp932_to_utf8(e.path).c_str(), method, e.expanded_size,
                         e.stored_size);
    }
    close_archive();
    return 0;
}

int run_extract_command(int argc, char** argv) {
    if (wants_help(argc, argv, kExtractUsage)) return 0;
    if (argc != 3) return fail("extract", "expected ARCHIVE DIR (see le7tool extract --help)");
    // DIR is created before the archive is opened, even if the archive then fails to open.
    const fs::path base = local_path(argv[2]);
    std::error_code ec;
    fs::create_directories(base, ec);
    if (ec) return fail("extract", "cannot create " + system_text(base) + ": " + ec.message());
    if (int r = open_for_command("extract", argv[1])) return r;
    for (const Le7Listing& e : list_archive()) {
        fs::path target;
        std::string why;
        // Both checks run for every entry, directories included, before anything for that entry is
        // created.
        if (!local_path_of(e.path, base, target, why)) return fail("extract", why);
        // inside() resolves the joined path on disk, so a link already under DIR that leads
        // elsewhere is refused as well.
        if (!inside(base, target)) {
            return fail("extract", "refusing " + system_text(target) + ": it lies outside " +
                                       system_text(base));
        }
        if (e.directory) {
            fs::create_directories(target, ec);
            if (ec)
                return fail("extract",
                            "cannot create " + system_text(target) + ": " + ec.message());
            continue;
        }
        // Each entry is loaded by the position that list_archive reported for it.
        Le7Found found = load_listed_entry(e.position);
        if (found.result != Le7Lookup::found) {
            // The error line names the failing entry in UTF-8.
            found.error.entry = host::cp932_to_utf8(e.path);
            return fail("extract", le7_error_line(found.error));
        }
        // Copies found.size bytes out of the loaded block for write_file.
        std::vector<std::uint8_t> bytes(found.block.get(), found.block.get() + found.size);
        if (!write_file(target, bytes, &why)) return fail("extract", why);
    }
    close_archive();
    return 0;
}

int run_pack_command(int argc, char** argv) {
    if (wants_help(argc, argv, kPackUsage)) return 0;
    if (argc != 3) return fail("pack", "expected DIR ARCHIVE (see le7tool pack --help)");
    std::error_code ec;
    // weakly_canonical resolves "." and relative parts, so `pack . out.le7` still takes the
    // folder's real name as the root.
    fs::path folder = local_path(argv[1]);
    if (!fs::is_directory(folder, ec))
        return fail("pack", std::string(argv[1]) + " is not a folder");
    folder = fs::weakly_canonical(folder, ec);
    // A path that ends in a separator has an empty filename, and parent_path drops that separator.
    if (!folder.has_filename()) folder = folder.parent_path();
    Le7Node root;
    std::string why;
    if (!local_name_to_archive(folder.filename(), root.name)) {
        return fail("pack", "name has no Shift-JIS form: " + system_text(folder));
    }
    if (!pack_folder(folder, root, why)) return fail("pack", why);
    // An empty result means write_le7_archive failed, with its reason in why.
    std::vector<std::uint8_t> bytes = write_le7_archive(root, &why);
    if (bytes.empty()) return fail("pack", why);
    // The archive is built fully in memory and written to local_path(argv[2]) in one call.
    if (!write_file(local_path(argv[2]), bytes, &why)) return fail("pack", why);
    return 0;
}
