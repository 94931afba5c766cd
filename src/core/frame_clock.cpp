/*
 * Holds the frame period and frame count that scenes share, and paces frames against the host's
 * millisecond clock with a private next-tick time that the first pace_frame call starts.
 */
#include "core/frame_clock.h"

#include "host/host.h"

std::uint16_t g_frame_period = kDefaultFramePeriod;
std::uint32_t g_frame_counter = 0;

namespace {

bool g_pacing_started = false;
std::uint32_t g_next_tick = 0;

}  // namespace

void set_frame_period(const std::uint16_t* period) {
    g_frame_period = *period;
}

int pace_frame() {
    if (!g_pacing_started) {
        g_pacing_started = true;
        g_next_tick = host::time_get_time();
    }
    std::uint32_t now = host::time_get_time();
    // A frame is due only once the clock is past the tick: with period 50, tick 1000 and now 1120,
    // the tick moves to 1050, 1100 and then 1150, and one frame runs.
    if (g_next_tick >= now) return 0;
    // A late frame runs once; the ticks missed meanwhile are skipped, not made up.
    g_next_tick += g_frame_period;
    while (g_next_tick < now) g_next_tick += g_frame_period;
    return 1;
}

void reset_frame_clock() {
    g_frame_period = kDefaultFramePeriod;
    g_frame_counter = 0;
    g_pacing_started = false;
    g_next_tick = 0;
}
