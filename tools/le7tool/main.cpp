// le7tool: lists, unpacks and packs LE-7 archives, converts V12 and VH images to and from PNG,
// and writes and checks save files.
#include <cstdio>
#include <cstring>

#include "archive_commands.h"
#include "host/command_line.h"
#include "host/console_text.h"
#include "image_commands.h"
#include "save_commands.h"

namespace {

// One subcommand: its name as typed, its entry point, and the line shown for it in the command
// list.
struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* summary;
};

// usage() lists the commands in this order. Names are compared exactly, and the first equal entry
// runs.
const Command kCommands[] = {
    {"list", run_list_command, "list ARCHIVE             one line per entry"},
    {"extract", run_extract_command, "extract ARCHIVE DIR      write every entry under DIR"},
    {"pack", run_pack_command, "pack DIR ARCHIVE         pack a folder into an archive"},
    {"v12-to-png", run_v12_to_png_command, "v12-to-png V12 OUTDIR    one PNG per frame"},
    {"png-to-v12", run_png_to_v12_command, "png-to-v12 OUT.v12 PNG...  one frame per PNG"},
    {"vh-to-png", run_vh_to_png_command, "vh-to-png VH OUT.png     picture to PNG"},
    {"png-to-vh", run_png_to_vh_command, "png-to-vh PNG OUT.vh     PNG to picture"},
    {"save", run_save_command, "save --play-time S OUT   write a save file"},
    {"save-info", run_save_info_command, "save-info FILE           check a save file"},
};

void usage(host::OutputStream out) {
    host::write_text(out, "usage: le7tool COMMAND ARGS... (le7tool COMMAND --help for details)\n");
    for (const Command& c : kCommands) host::print_text(out, "  le7tool %s\n", c.summary);
}

}  // namespace

int main(int system_argc, char** system_argv) {
    // The arguments come from host::Utf8Arguments rather than system_argv, so every subcommand
    // sees UTF-8 text, the form local_path expects.
    host::Utf8Arguments arguments(system_argc, system_argv);
    const int argc = arguments.argc();
    char** argv = arguments.argv();
    // Exit status 2 marks a missing or unknown command; the subcommands themselves return 0 or 1.
    if (argc < 2) {
        usage(host::OutputStream::err);
        return 2;
    }
    // Help is handled here only when it is the first argument; help after a command name goes to
    // that command.
    if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
        usage(host::OutputStream::out);
        return 0;
    }
    for (const Command& c : kCommands) {
        // The subcommand gets argv shifted by one, so its argv[0] is its own name and its options
        // start at argv[1].
        if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1);
    }
    host::print_text(host::OutputStream::err,
                     "le7tool: unknown command \"%s\" (le7tool --help lists them)\n", argv[1]);
    return 2;
}
