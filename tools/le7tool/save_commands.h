// The save-file subcommands of le7tool. argv[0] is the subcommand name.
#pragma once

// le7tool save --play-time SECONDS [--kind 100|110] [--key BYTE] OUT
int run_save_command(int argc, char** argv);
// le7tool save-info FILE
int run_save_info_command(int argc, char** argv);
