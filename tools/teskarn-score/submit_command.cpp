/*
 * Sends the runs pending in `history` to the server once a URL and token are set, printing
 * submit_pending's progress lines and then a summary. It returns 0 only when no run is left
 * pending and 1 otherwise; a missing setting or an error returns what fail returns.
 */
#include "submit_command.h"

#include "app/outbox.h"
#include "score_console.h"

int submit_command(const std::string& url_option, const std::string& history) {
    const SubmitSettings settings = submit_settings(url_option);
    if (settings.url.empty())
        return fail("--submit needs the server's address: --submit URL, or TESKARN_SERVER");
    if (settings.token.empty())
        return fail("--submit needs the machine's token in TESKARN_SERVER_TOKEN or server.conf");
    const SubmitResult r =
        submit_pending(settings, history, [](const std::string& line) { print_line(line); });
    if (!r.error.empty()) return fail(r.error);
    // Runs stored earlier count as sent.
    print_line("sent " + std::to_string(r.stored + r.stored_before) + " of " +
               std::to_string(r.pending) + " pending runs (" + std::to_string(r.stored_before) +
               " stored before); " + std::to_string(r.left()) + " pending");
    flush_output();
    return r.left() == 0 ? 0 : 1;
}
