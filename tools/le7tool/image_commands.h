// le7tool v12-to-png, png-to-v12, vh-to-png and png-to-vh. argv[0] is the subcommand name.
#pragma once

int run_v12_to_png_command(int argc, char** argv);
int run_png_to_v12_command(int argc, char** argv);
int run_vh_to_png_command(int argc, char** argv);
int run_png_to_vh_command(int argc, char** argv);
