// --submit [URL]: sends every run of the history that the results server has not acknowledged.
// The history folder is the outbox; what the server said it stored is kept beside the runs in a
// dot file per server, written only after the server's answer, so a run is sent again until the
// server has it (the server keeps it once however often it comes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The server's address from TESKARN_SERVER; the token from TESKARN_SERVER_TOKEN.
inline constexpr const char* kServerVariable = "TESKARN_SERVER";
inline constexpr const char* kServerTokenVariable = "TESKARN_SERVER_TOKEN";
// How long one --submit keeps retrying a server that does not answer, in seconds.
inline constexpr const char* kSubmitSecondsVariable = "TESKARN_SUBMIT_SECONDS";

struct SubmitSettings {
    std::string url;    // the server's address, "https://results.lab:8443"
    std::string token;  // never printed
    double give_up_seconds = 120;
};

// The settings a --submit without a URL (or the title scene) uses: the environment, else
// server.conf in the data folder beside the results history ("server = URL", "token = TOKEN").
// `url` given overrides the address.
SubmitSettings submit_settings(const std::string& url);

// The file that keeps the runs `url` acknowledged, in `history`.
std::string acknowledged_file(const std::string& history, const std::string& url);

// Sends the history's unacknowledged runs; the exit code (0 when none is left pending).
int submit_command(const std::string& url, const std::string& history);

// The delay before retry number `attempt` (0-based): doubling from 0.5 s up to 8 s, each with
// up to half of it again at random so that many machines do not retry in step.
double retry_delay_seconds(int attempt, double random01);
