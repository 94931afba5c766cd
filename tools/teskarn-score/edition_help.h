// The parts of teskarn-score's --help that differ between the editions: each names what its own
// build has.
#pragma once

// How the scorer gets a window where there is no desktop, as a sentence.
const char* window_help();
// The environment variables that choose how frames reach the window, as --help lists them.
const char* present_help();
