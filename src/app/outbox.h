// The results history as an outbox: every run the results server has not acknowledged is sent,
// oldest first, and listed as sent (in a dot file per server, beside the runs) only after the
// server answered that it is stored. The server keeps a run once however often it comes, so a
// run is simply sent again until it is acknowledged. Used by teskarn-score --submit and by the
// program after each title-scene score.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The server's address from TESKARN_SERVER; the token from TESKARN_SERVER_TOKEN.
inline constexpr const char* kServerVariable = "TESKARN_SERVER";
inline constexpr const char* kServerTokenVariable = "TESKARN_SERVER_TOKEN";
// How long one submit keeps retrying a server that does not answer, in seconds.
inline constexpr const char* kSubmitSecondsVariable = "TESKARN_SUBMIT_SECONDS";
// The settings file beside the results folder ("server = URL", "token = TOKEN").
inline constexpr const char* kServerSettingsFile = "server.conf";

inline constexpr std::uint32_t kSubmitRequestMs = 30000;

struct SubmitSettings {
    std::string url;    // the server's address, "https://results.lab:8443"
    std::string token;  // never printed
    double give_up_seconds = 120;
    std::uint32_t request_timeout_ms = kSubmitRequestMs;  // one request, answer included
    bool configured() const { return !url.empty() && !token.empty(); }
};

// The settings a submit uses: server.conf in the data folder beside the results history, then
// the environment over it; `url` given overrides the address.
SubmitSettings submit_settings(const std::string& url);

// The file that keeps the runs `url` acknowledged, in `history`.
std::string acknowledged_file(const std::string& history, const std::string& url);

// The delay before retry number `attempt` (0-based): doubling from 0.5 s up to 8 s, each with
// up to half of it again at random so that many machines do not retry in step.
double retry_delay_seconds(int attempt, double random01);

struct SubmitResult {
    std::size_t pending = 0;        // runs not acknowledged when the submit began
    std::size_t stored = 0;         // stored by this submit
    std::size_t stored_before = 0;  // stored already (an earlier answer was lost)
    std::string error;  // what ended the submit before its runs were tried; empty otherwise
    std::size_t left() const { return pending - stored - stored_before; }
};

// Sends `history`'s unacknowledged runs with `settings` (configured). `say` is told, in one line
// each, of a run refused or left pending; `stop`, when given and set, ends the submit before its
// next request or retry, leaving the rest pending.
SubmitResult submit_pending(const SubmitSettings& settings, const std::string& history,
                            const std::function<void(const std::string&)>& say,
                            const std::atomic<bool>* stop = nullptr);
