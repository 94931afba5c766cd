// The display server's work for our frames is not counted as other programs' load: found as the
// peer of a display connection, its processor time read from the system, and kept out of
// others' share, while processes that merely spin still make the machine busy. Real processes
// on a shared machine: each check compares figures taken over the same span, with wide margins.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/sdl/display_server.h"
#include "host/system_info.h"
#include "support/platform.h"
#include "support/private_x_server.h"

namespace {

// The scorer marks a pass busy when others took more than this share.
constexpr double kBusyShare = 0.25;
// What the fake server spends for each request, and how much it spends in all.
constexpr std::uint64_t kWorkPerRequestNs = 4'000'000;
constexpr std::uint64_t kServerWorkNs = 500'000'000;
// A loaded machine may give it little: the span ends here whatever it did.
constexpr auto kLongestSpan = std::chrono::seconds(10);

std::uint64_t process_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000ull +
           static_cast<std::uint64_t>(t.tv_nsec);
}

// A child that dies with the test should the test die first.
pid_t fork_child() {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
    }
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A stand-in for a display server: a process listening on a local socket that, for each byte
// it is sent, spends kWorkPerRequestNs of processor time and answers; sent 'q', it answers
// with the processor time it spent in all, and ends.
class FakeServer {
  public:
    FakeServer() {
        folder_ = test_support::make_temp_folder("display-server");
        const std::string path = (folder_ / "socket").string();
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork_child();
        if (pid_ == 0) serve(path, ready[1]);
        close(ready[1]);
        char byte = 0;
        const bool listening = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        if (!listening) return;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~FakeServer() {
        if (fd_ >= 0) close(fd_);
        stop(pid_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    bool ok() const { return fd_ >= 0; }
    int connection() const { return fd_; }
    pid_t pid() const { return pid_; }

    bool request() {
        char byte = 'w';
        return write(fd_, &byte, 1) == 1 && read(fd_, &byte, 1) == 1;
    }
    // The processor time the server spent, by its own clock.
    std::uint64_t spent_ns() {
        char byte = 'q';
        std::uint64_t ns = 0;
        if (write(fd_, &byte, 1) != 1 || read(fd_, &ns, sizeof ns) != sizeof ns) return 0;
        return ns;
    }

  private:
    [[noreturn]] static void serve(const std::string& path, int ready) {
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 1) != 0)
            _exit(1);
        const char byte = 1;
        if (write(ready, &byte, 1) != 1) _exit(1);
        const int client = accept(listener, nullptr, nullptr);
        char request = 0;
        while (read(client, &request, 1) == 1) {
            if (request == 'q') {
                const std::uint64_t ns = process_cpu_ns();
                _exit(write(client, &ns, sizeof ns) == sizeof ns ? 0 : 1);
            }
            const std::uint64_t until = process_cpu_ns() + kWorkPerRequestNs;
            while (process_cpu_ns() < until) {
            }
            if (write(client, &request, 1) != 1) _exit(1);
        }
        _exit(0);
    }

    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int fd_ = -1;
};

// Processes that only spin, for as long as the test holds them.
class Spinners {
  public:
    explicit Spinners(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork_child();
            if (pid == 0) {
                for (;;) {
                }
            }
            pids_.push_back(pid);
        }
    }
    ~Spinners() {
        for (const pid_t pid : pids_) stop(pid);
    }

  private:
    std::vector<pid_t> pids_;
};

TEST(DisplayServer, IsThePeerOfALocalConnectionAndNoneOverTcp) {
    FakeServer server;
    ASSERT_TRUE(server.ok());
    EXPECT_EQ(host::socket_peer_pid(server.connection()), server.pid());

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int tcp = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(tcp, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(host::socket_peer_pid(tcp), 0);
    EXPECT_EQ(host::socket_peer_pid(-1), 0);
    close(tcp);
    close(listener);
}

TEST(DisplayServer, OfAnXDisplayIsItsServer) {
    sdltest::PrivateXServer x;
    ASSERT_TRUE(x.ok());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::string why_not;
    EXPECT_EQ(host::find_display_server(why_not), x.pid()) << why_not;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(DisplayServer, WaylandSocketIsInTheRuntimeFolderUnlessAPathIsGiven) {
    EXPECT_EQ(host::wayland_socket_path("wayland-1", "/run/user/5"), "/run/user/5/wayland-1");
    EXPECT_EQ(host::wayland_socket_path(nullptr, "/run/user/5"), "/run/user/5/wayland-0");
    EXPECT_EQ(host::wayland_socket_path("/tmp/w", nullptr), "/tmp/w");
    EXPECT_EQ(host::wayland_socket_path("wayland-1", nullptr), "");
}

// The fake server works for us all through each span. Idle, its work leaves others' share (it
// would mark the pass busy if counted); beside one or two spinning processes the pass is busy.
TEST(DisplayServer, WorkForUsIsNoLoadButSpinningProcessesAre) {
    const struct {
        int spinners;
        bool busy;
    } rows[] = {{0, false}, {1, true}, {2, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.spinners) + " spinning processes");
        FakeServer server;
        ASSERT_TRUE(server.ok());
        host::watch_display_servers({server.pid()});
        Spinners spinners(row.spinners);
        const host::CpuTimes before = host::cpu_times();
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t requests = 0;
        while (requests * kWorkPerRequestNs < kServerWorkNs &&
               std::chrono::steady_clock::now() - start < kLongestSpan) {
            ASSERT_TRUE(server.request());
            ++requests;
        }
        const host::CpuTimes after = host::cpu_times();
        const std::uint64_t spent = server.spent_ns();
        host::watch_display_servers({});
        ASSERT_TRUE(before.server_known && after.server_known);

        // The server's time as the system counts it is what it spent by its own clock, give
        // or take a few ticks.
        const double total = static_cast<double>(after.total_ns - before.total_ns);
        const double counted_s = static_cast<double>(after.server_ns - before.server_ns) / 1e9;
        EXPECT_NEAR(counted_s, static_cast<double>(spent) / 1e9,
                    0.05 + 0.1 * static_cast<double>(spent) / 1e9);
        const double server_share = host::display_server_share(before, after);
        EXPECT_NEAR(server_share, static_cast<double>(spent) / total, 0.05);

        // Counted among others' (the server unknown), the same span would carry its work too.
        host::CpuTimes unknown_before = before, unknown_after = after;
        unknown_before.server_known = unknown_after.server_known = false;
        const double counted = host::others_share(unknown_before, unknown_after);
        const double others = host::others_share(before, after);
        if (row.busy) {
            EXPECT_GT(others, kBusyShare);
        } else {
            // Whatever else the shared machine was doing stays in; the server's work does not
            // (a machine so loaded that others' share is all of it cannot tell).
            EXPECT_GT(server_share, 0.0);
            if (counted < 1) {
                EXPECT_LE(others, counted - 0.75 * server_share);
            }
        }
    }
}

}  // namespace
