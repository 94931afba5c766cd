// The parts of teskarn-score's --help that differ between the editions: each names what its own
// build has.
#pragma once

// What the scorer measures and where its window is, as the opening sentences of --help.
const char* window_help();
// The environment variables that choose how frames reach the window, as --help lists them.
const char* present_help();
// Where the results history is kept on this edition's system, as --help's last lines.
const char* history_folder_help();
