// The program's own scores sent to the results server, when one is configured (server.conf or
// TESKARN_SERVER with a token): on a thread of their own, so that neither the program nor its
// end waits on the network more than a bounded time. A run not acknowledged stays pending in the
// history for the next submit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// One request of the program's own: its runs are small, and its end waits at most this long
// for a request under way.
inline constexpr std::uint32_t kBackgroundRequestMs = 5000;
// How long the program's end lets a send under way finish before it stops it.
inline constexpr auto kExitSubmitGrace = std::chrono::milliseconds(2000);

// Starts sending `history`'s pending runs and returns at once; a send under way sends again
// when it ends, so a run written meanwhile goes too. False when no server is configured:
// nothing is sent.
bool submit_in_background(const std::string& history);

// Lets a send under way go on for at most `grace`, then stops it (no new request or retry) and
// waits for its request under way, which ends within kBackgroundRequestMs.
void finish_background_submit(std::chrono::milliseconds grace);
