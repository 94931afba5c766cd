// A private X server (Xvfb) for one test: started on a free display number with DISPLAY pointing
// at it and SDL left to pick its X11 driver, stopped with the object (and by the kernel should
// the test die first).
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace sdltest {

class PrivateXServer {
  public:
    // `extra`: more arguments for Xvfb ("-extension", "MIT-SHM" takes that extension away).
    explicit PrivateXServer(const std::vector<std::string>& extra = {}) {
        for (int n = kFirstDisplay; n < kLastDisplay && pid_ <= 0; ++n) {
            if (access(socket_path(n).c_str(), F_OK) == 0 ||
                access(lock_path(n).c_str(), F_OK) == 0)
                continue;
            start(n, extra);
        }
        if (pid_ <= 0) return;
        setenv("DISPLAY", display_.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
    }
    ~PrivateXServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }

  private:
    static constexpr int kFirstDisplay = 140;
    static constexpr int kLastDisplay = 200;
    static constexpr auto kStartTimeout = std::chrono::seconds(20);

    static std::string socket_path(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }
    static std::string lock_path(int n) { return "/tmp/.X" + std::to_string(n) + "-lock"; }

    // The process holding display :n, as its lock file names it (0: none readable). Two tests
    // starting at the same moment may both find :n free; only one server takes the lock, and the
    // socket answers for that one alone.
    static pid_t lock_holder(int n) {
        FILE* lock = std::fopen(lock_path(n).c_str(), "r");
        if (lock == nullptr) return 0;
        long pid = 0;
        if (std::fscanf(lock, "%ld", &pid) != 1) pid = 0;
        std::fclose(lock);
        return static_cast<pid_t>(pid);
    }

    static bool accepts(const std::string& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return ok;
    }

    // Starts Xvfb on :n; leaves pid_ at 0 when it does not come up (the number was taken after
    // all, by a server starting at the same moment: then the socket answers, but for the other).
    void start(int n, const std::vector<std::string>& extra) {
        const std::string name = ":" + std::to_string(n);
        std::vector<std::string> args = {"Xvfb",        name,        "-screen", "0",
                                         "1664x768x24", "-nolisten", "tcp"};
        args.insert(args.end(), extra.begin(), extra.end());
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid < 0) return;
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
            if (freopen("/dev/null", "w", stdout) == nullptr ||
                freopen("/dev/null", "w", stderr) == nullptr)
                _exit(1);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) return;  // it gave up
            if (lock_holder(n) == pid && accepts(socket_path(n))) {
                pid_ = pid;
                display_ = name;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    pid_t pid_ = 0;
    std::string display_;
};

}  // namespace sdltest
