// The processes that show our windows on Windows: the desktop window manager, or under the
// compatibility layer its own server and the X server, each read for its processor time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/system_info.h"
#include "host/win32/display_server.h"

namespace {

TEST(DisplayServer, LocalXDisplayNumbers) {
    const struct {
        const char* name;
        int display;
    } cases[] = {{":0", 0},      {":12.0", 12}, {"unix:3", 3}, {"localhost:10.0", -1},
                 {"host:1", -1}, {":", -1},     {":1x", -1},   {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(host::local_x_display(c.name), c.display) << c.name;
}

TEST(DisplayServer, XLockFileNamesItsServer) {
    EXPECT_EQ(host::x_lock_pid("      4321\n"), 4321);
    EXPECT_EQ(host::x_lock_pid("17"), 17);
    EXPECT_EQ(host::x_lock_pid(""), 0);
    EXPECT_EQ(host::x_lock_pid("  -5\n"), 0);
    EXPECT_EQ(host::x_lock_pid("none"), 0);
}

// A run's description names what was found, "none" where nothing runs and "unknown" where the
// system would not say.
TEST(DisplayServer, NamesWhatWasFound) {
    EXPECT_EQ(host::window_manager_name("dwm.exe"), "dwm.exe (desktop window manager)");
    EXPECT_EQ(host::window_manager_name("DWM.EXE"), "DWM.EXE (desktop window manager)");
    EXPECT_EQ(host::layer_servers_name(true, true), "wineserver and the X server");
    EXPECT_EQ(host::layer_servers_name(true, false), "wineserver");
    EXPECT_EQ(host::layer_servers_name(false, true), "the X server");
    EXPECT_EQ(host::layer_servers_name(false, false), "unknown");
}

// On the machine the tests run on (real Windows with its window manager, or the layer under an
// X server) the display's processes are found, the counters read their time, and forgotten
// they are unknown again.
TEST(DisplayServer, IsFoundAndItsTimeRead) {
    const host::DisplayServers found = host::find_display_servers();
    const std::vector<std::int64_t>& servers = found.pids;
    ASSERT_FALSE(servers.empty()) << found.why_not;
    EXPECT_EQ(servers.size(), host::under_compatibility_layer() ? 2u : 1u);
    // Named as found, for the run's description.
    EXPECT_EQ(found.name, host::under_compatibility_layer() ? "wineserver and the X server"
                                                            : "dwm.exe (desktop window manager)");
    host::watch_display_servers(servers);
    const host::CpuTimes before = host::cpu_times();
    // A moment of readings (under the layer each goes through its server).
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(600)) {
        host::cpu_times();
    }
    const host::CpuTimes after = host::cpu_times();
    host::watch_display_servers({});
    ASSERT_TRUE(before.server_known && after.server_known);
    EXPECT_GE(after.server_ns, before.server_ns);
    EXPECT_GE(host::display_server_share(before, after), 0.0);
    EXPECT_EQ(host::cpu_times().server_known, false);
}

}  // namespace
