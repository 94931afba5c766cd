/*
 * Implements the two save-file subcommands. save builds a file with make_save_file from a kind, a
 * play time and a key byte, then writes it with write_save_file. save-info runs read_save_file on
 * a file and prints either the accepted record's fields or the first failed check with the numbers
 * behind it. Both scan their arguments in one pass and take the argument not starting with '-' as
 * the single file operand. They report errors through a local fail that prints one stderr line and
 * returns 1.
 */
#include "save_commands.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/save_data.h"
#include "data/save_writer.h"
#include "host/console_text.h"

namespace {

// This key is used when --key is absent.
constexpr std::uint8_t kDefaultKey = 0x5A;

const char kSaveUsage[] =
    "usage: le7tool save --play-time SECONDS [--kind 100|110] [--key BYTE] OUT\n"
    "Writes a save file the program accepts: an otherwise empty game-data record with the\n"
    "given kind (default 110) and play time (1 to 4294967295 seconds), compressed and\n"
    "scrambled under the key byte (0-255, decimal or 0x hex; default 0x5A).\n";

const char kSaveInfoUsage[] =
    "usage: le7tool save-info FILE\n"
    "Reads FILE as the program reads its save file and prints what it would accept, or the\n"
    "first check the file fails. Exit status 0 when accepted, 1 otherwise.\n";

// Whole unsigned numbers only (no sign, no trailing text); base 0 also takes 0x hex.
bool parse_unsigned(const char* text, int base, std::uint64_t max, std::uint64_t* value) {
    // Requiring a leading digit rejects empty text, signs and leading spaces, which strtoull would
    // otherwise accept; "-1" would wrap to a huge value.
    if (text == nullptr || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    // With base 0, a leading 0x means hex and a leading 0 means octal, so "0x5A" gives 90 and
    // "010" gives 8. "0x" alone stops after the 0 and fails the end check.
    const unsigned long long v = std::strtoull(text, &end, base);
    // errno catches values past unsigned long long, and max then bounds the value to the caller's
    // range.
    if (errno != 0 || end == text || *end != '\0' || v > max) return false;
    *value = v;
    return true;
}

int fail(const char* command, const std::string& message) {
    host::print_text(host::OutputStream::err, "le7tool %s: %s\n", command, message.c_str());
    return 1;
}

}  // namespace

int run_save_command(int argc, char** argv) {
    const char* const name = "save";
    bool have_play_time = false;
    std::uint64_t play_time_value = 0;
    std::uint64_t kind = kGameDataKindB;
    std::uint64_t key = kDefaultKey;
    const char* out = nullptr;

    // Options and the output path may come in any order. Each option that takes a value consumes
    // the argument after it.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            host::write_text(host::OutputStream::out, kSaveUsage);
            return 0;
        }
        if (arg == "--play-time" || arg == "--kind" || arg == "--key") {
            if (i + 1 >= argc) return fail(name, arg + " needs a value");
            // The pre-increment moves past the value so it is not later taken as the output path.
            const char* value = argv[++i];
            if (arg == "--play-time") {
                // Zero is refused separately because parse_unsigned accepts it.
                if (!parse_unsigned(value, 10, 0xFFFFFFFFu, &play_time_value) ||
                    play_time_value == 0) {
                    return fail(name,
                                std::string("play time must be 1 to 4294967295 seconds, not '") +
                                    value + "'");
                }
                have_play_time = true;
            } else if (arg == "--kind") {
                // The kind is first bounded to 16 bits and must then equal one of the two record
                // kinds.
                if (!parse_unsigned(value, 10, 0xFFFF, &kind) ||
                    (kind != kGameDataKindA && kind != kGameDataKindB)) {
                    return fail(name, std::string("kind must be 100 or 110, not '") + value + "'");
                }
            } else if (!parse_unsigned(value, 0, 0xFF, &key)) {
                return fail(name, std::string("key must be a byte 0-255, not '") + value + "'");
            }
            continue;
        }
        // A lone "-" is not treated as an option and becomes the output path.
        if (arg.size() > 1 && arg[0] == '-') return fail(name, "unknown option " + arg);
        if (out != nullptr) return fail(name, "more than one output file given");
        out = argv[i];
    }
    if (!have_play_time) return fail(name, "--play-time is required (see --help)");
    if (out == nullptr) return fail(name, "no output file given (see --help)");

    // The parse ranges make each cast keep its value: play time fits in 32 bits, kind in 16 and
    // key in 8.
    const std::vector<std::uint8_t> file =
        make_save_file(static_cast<std::uint16_t>(kind),
                       static_cast<std::uint32_t>(play_time_value), static_cast<std::uint8_t>(key));
    // make_save_file signals failure with an empty vector.
    if (file.empty()) return fail(name, "could not build the save file");
    if (write_save_file(out, file) != 0) {
        return fail(name, std::string("cannot write ") + out);
    }
    host::print_text(
        host::OutputStream::out, "%s: %zu bytes, kind %u, play time %" PRIu64 " s, key 0x%02X\n",
        out, file.size(), static_cast<unsigned>(kind), play_time_value, static_cast<unsigned>(key));
    return 0;
}

int run_save_info_command(int argc, char** argv) {
    const char* const name = "save-info";
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            host::write_text(host::OutputStream::out, kSaveInfoUsage);
            return 0;
        }
        if (arg.size() > 1 && arg[0] == '-') return fail(name, "unknown option " + arg);
        if (path != nullptr) return fail(name, "more than one file given");
        path = argv[i];
    }
    if (path == nullptr) return fail(name, "no file given (see --help)");

    // The buffer handed to read_save_file is one full game-data record long.
    std::vector<std::uint8_t> record(kGameDataSize);
    SaveFileReport r;
    const SaveCheck check = read_save_file(path, record.data(), &r);
    // Only an unopenable file stops before the size line; every other outcome prints the size and
    // then a verdict.
    if (check == SaveCheck::open_failed) {
        return fail(name, std::string("cannot open ") + path);
    }

    host::print_text(host::OutputStream::out, "%s: %" PRIu32 " bytes\n", path, r.file_size);
    if (check == SaveCheck::accepted) {
        // Play time is also shown as h:mm:ss with unbounded hours, so 3725 s prints as 1:02:05.
        const std::uint32_t t = r.play_time;
        host::print_text(host::OutputStream::out,
                         "accepted: kind %" PRIu32 ", play time %" PRIu32 " s (%" PRIu32
                         ":%02u:%02u), key 0x%02X, block %" PRIu32
                         " bytes, record checksum 0x%08" PRIX32 ", block checksum 0x%08" PRIX32
                         "\n",
                         r.record_kind, t, t / 3600, static_cast<unsigned>(t / 60 % 60),
                         static_cast<unsigned>(t % 60), static_cast<unsigned>(r.key),
                         r.block_length, r.record_checksum, r.header_block_checksum);
        return 0;
    }

    // The check's name comes first. The switch appends the values that explain the checks it
    // lists, and other checks print the name alone.
    host::print_text(host::OutputStream::out, "rejected: %s", save_check_name(check));
    switch (check) {
        case SaveCheck::header_kind:
            host::print_text(host::OutputStream::out, " (%u)",
                             static_cast<unsigned>(r.header_kind));
            break;
        case SaveCheck::record_size:
            host::print_text(host::OutputStream::out, " (%" PRIu32 ")", r.header_record_size);
            break;
        case SaveCheck::block_length:
            // The second number is what the file holds after its header, file_size less
            // kSaveHeaderSize.
            host::print_text(host::OutputStream::out,
                             " (header %" PRIu32 ", file holds %" PRIu32 ")", r.block_length,
                             r.file_size - static_cast<std::uint32_t>(kSaveHeaderSize));
            break;
        case SaveCheck::block_checksum:
            host::print_text(host::OutputStream::out,
                             " (header 0x%08" PRIX32 ", computed 0x%08" PRIX32 ")",
                             r.header_block_checksum, r.computed_block_checksum);
            break;
        case SaveCheck::record_checksum:
            host::print_text(host::OutputStream::out,
                             " (record 0x%08" PRIX32 ", computed 0x%08" PRIX32
                             ", %zu bytes expanded)",
                             r.record_checksum, r.computed_record_checksum, r.expanded_bytes);
            break;
        case SaveCheck::header_checksum:
            host::print_text(host::OutputStream::out,
                             " (header 0x%08" PRIX32 ", record 0x%08" PRIX32 ")",
                             r.header_record_checksum, r.record_checksum);
            break;
        case SaveCheck::record_kind:
            host::print_text(host::OutputStream::out, " (%" PRIu32 ")", r.record_kind);
            break;
        default:
            break;
    }
    host::print_text(host::OutputStream::out, "\n");
    // A rejected file exits with status 1, as the usage text promises, so scripts can test the
    // status.
    return 1;
}
