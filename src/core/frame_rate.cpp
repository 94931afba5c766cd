/*
 * Counts calls and, on every fifth, turns the milliseconds since the last measurement into frames
 * per second.
 */
#include "core/frame_rate.h"

#include "host/host.h"

std::uint32_t g_frame_rate_value = 0;

namespace {

std::uint32_t g_frame_rate_calls = 0;
std::uint32_t g_frame_rate_last_time = 0;

}  // namespace

void update_frame_rate() {
    if (++g_frame_rate_calls < 5) return;
    g_frame_rate_calls = 0;
    std::uint32_t t = host::time_get_time();
    if (t == g_frame_rate_last_time) {
        g_frame_rate_value = 5000;
    } else {
        // Five frames times 1000 ms over the elapsed time: five frames in 100 ms give 50.
        g_frame_rate_value = 5000u / (t - g_frame_rate_last_time);
        g_frame_rate_last_time = t + 1;
    }
}

void reset_frame_rate() {
    g_frame_rate_value = 0;
    g_frame_rate_calls = 0;
    g_frame_rate_last_time = 0;
}
