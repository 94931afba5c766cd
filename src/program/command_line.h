// The benchmark's command line where it is read (see host::kAnswersHelpOptions): --help and
// --version are answered, every other argument is ignored.
#pragma once

enum class StandardOption { none, help, version };

// The first --help or --version among the arguments, or none.
StandardOption standard_option(int argc, const char* const* argv);
// What --help prints: the manual page in short.
const char* bench_usage();
