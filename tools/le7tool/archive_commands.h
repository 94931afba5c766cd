// le7tool list, extract and pack. argv[0] is the subcommand name.
#pragma once

int run_list_command(int argc, char** argv);
int run_extract_command(int argc, char** argv);
int run_pack_command(int argc, char** argv);
