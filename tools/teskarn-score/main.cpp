// teskarn-score: the benchmark's measurement without a desktop or a person. It loads data.le7
// with the program's own loaders, sets up the title scene's pictures as the scene does, opens
// the real main window on the platform's desktop backend (on Linux without a display, SDL's
// offscreen driver) and counts frames of draw_title_frame + present_frame per pass, as the scene
// counts them. The work is done by the tool's library (score_command.h).
#include <string>

#include "host/command_line.h"
#include "host/console_text.h"
#include "score_command.h"
#include "score_console.h"
#include "score_options.h"

namespace {

int run(int argc, char** argv) {
    ScoreOptions options;
    std::string error;
    if (!parse_score_options(argc, argv, options, error)) return fail(error);
    return run_score_command(options);
}

}  // namespace

int main(int system_argc, char** system_argv) {
    host::Utf8Arguments arguments(system_argc, system_argv);
    const int status = run(arguments.argc(), arguments.argv());
    // Started from Explorer, the console would close over the result (or the error).
    host::hold_own_console();
    return status;
}
