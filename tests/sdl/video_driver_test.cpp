// Which SDL video driver is asked for, from the window systems the session names.
#include "host/sdl/video_driver.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(VideoDriverChoice, OnlyTheWindowSystemsTheSessionNames) {
    struct Case {
        const char* sdl_videodriver;
        const char* display;
        const char* wayland_display;
        const char* drivers;  // the hint; "" leaves SDL_VIDEODRIVER to SDL
        const char* shown;    // the display named to the user
        bool none;
    };
    const Case cases[] = {
        {nullptr, ":55", nullptr, "x11", ":55", false},
        {nullptr, nullptr, "wayland-0", "wayland", "wayland-0", false},
        {nullptr, ":0", "wayland-0", "x11,wayland", ":0 or wayland-0", false},
        {"", ":1", "", "x11", ":1", false},  // empty counts as unset
        {nullptr, nullptr, nullptr, "", "", true},
        {nullptr, "", "", "", "", true},
        {"offscreen", nullptr, nullptr, "", "SDL_VIDEODRIVER=offscreen", false},
        {"wayland", ":0", nullptr, "", ":0", false},  // the user's choice stands
    };
    for (const Case& c : cases) {
        const VideoDriverChoice got =
            choose_video_driver(c.sdl_videodriver, c.display, c.wayland_display);
        SCOPED_TRACE(std::string("SDL_VIDEODRIVER=") +
                     (c.sdl_videodriver ? c.sdl_videodriver : "-") +
                     " DISPLAY=" + (c.display ? c.display : "-") +
                     " WAYLAND_DISPLAY=" + (c.wayland_display ? c.wayland_display : "-"));
        EXPECT_EQ(got.drivers, c.drivers);
        EXPECT_EQ(got.display, c.shown);
        EXPECT_EQ(got.none, c.none);
    }
}

}  // namespace
}  // namespace host
