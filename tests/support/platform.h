// What the tests need from the operating system, on Linux and on Windows alike: child processes
// with their output in files, unique temporary folders, a file held exclusively as another
// writer would, and the memory a process uses.
#pragma once

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace test_support {

#ifdef _WIN32
inline constexpr const char* kExeSuffix = ".exe";
#else
inline constexpr const char* kExeSuffix = "";
#endif

inline int process_id() {
#ifdef _WIN32
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

#ifdef TESKARN_BINARY_DIR
// A built program of this build by its base name ("le7tool").
inline std::string built_program(const std::string& name) {
    return std::string(TESKARN_BINARY_DIR) + "/" + name + kExeSuffix;
}
#endif

// The words of a command line split at spaces (for arguments without spaces).
inline std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = line.find(' ', at);
        const std::size_t stop = end == std::string::npos ? line.size() : end;
        if (stop > at) words.push_back(line.substr(at, stop - at));
        at = stop + 1;
    }
    return words;
}

// A new empty folder under the system's temporary folder, its name from `prefix`, this process
// and a counter.
inline std::filesystem::path make_temp_folder(const std::string& prefix) {
    static int counter = 0;
    namespace fs = std::filesystem;
    for (;;) {
        fs::path dir = fs::temp_directory_path() / (prefix + "-" + std::to_string(process_id()) +
                                                    "-" + std::to_string(counter++));
        std::error_code ec;
        if (fs::create_directories(dir, ec)) return dir;
        if (ec) return dir;  // let the caller's first file operation report it
    }
}

// A started child process. Output files: empty keeps this process's stream; the same path for
// both streams merges them.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { kill(); }

    bool start(const std::string& program, const std::vector<std::string>& args,
               const std::string& out_path = {}, const std::string& err_path = {},
               const std::map<std::string, std::string>& env = {}) {
#ifdef _WIN32
        std::string command = quote(program);
        for (const std::string& a : args) command += " " + quote(a);
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        auto open_out = [&](const std::string& path) {
            return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        };
        HANDLE out = out_path.empty() ? GetStdHandle(STD_OUTPUT_HANDLE) : open_out(out_path);
        HANDLE err = err_path.empty()       ? GetStdHandle(STD_ERROR_HANDLE)
                     : err_path == out_path ? out
                                            : open_out(err_path);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = out;
        si.hStdError = err;
        std::string block;
        if (!env.empty()) {
            std::map<std::string, std::string> all;
            char* strings = GetEnvironmentStringsA();
            for (const char* p = strings; *p != '\0'; p += std::strlen(p) + 1) {
                const char* eq = std::strchr(p + 1, '=');
                if (eq != nullptr) all[std::string(p, eq)] = eq + 1;
            }
            FreeEnvironmentStringsA(strings);
            for (const auto& [k, v] : env) all[k] = v;
            for (const auto& [k, v] : all) block += k + "=" + v + '\0';
            block += '\0';
        }
        PROCESS_INFORMATION pi{};
        const BOOL ok = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                       block.empty() ? nullptr : block.data(), nullptr, &si, &pi);
        if (!out_path.empty()) CloseHandle(out);
        if (!err_path.empty() && err_path != out_path) CloseHandle(err);
        if (!ok) return false;
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        return true;
#else
        pid_ = fork();
        if (pid_ == 0) {
            auto redirect = [](const std::string& path, int stream) {
                if (path.empty()) return;
                int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) dup2(fd, stream);
            };
            redirect(out_path, 1);
            if (!err_path.empty() && err_path == out_path) {
                dup2(1, 2);
            } else {
                redirect(err_path, 2);
            }
            for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
            std::vector<char*> argv;
            std::vector<std::string> copy = args;
            std::string name = program;
            argv.push_back(name.data());
            for (auto& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid_ > 0;
#endif
    }

    bool running() const {
#ifdef _WIN32
        return process_ != nullptr;
#else
        return pid_ > 0;
#endif
    }

    // The exit code; 128 + the signal for a process a signal ended; -1 if none was started.
    int wait() {
#ifdef _WIN32
        if (process_ == nullptr) return -1;
        WaitForSingleObject(process_, INFINITE);
        DWORD code = static_cast<DWORD>(-1);
        GetExitCodeProcess(process_, &code);
        CloseHandle(process_);
        process_ = nullptr;
        return static_cast<int>(code);
#else
        if (pid_ <= 0) return -1;
        int status = 0;
        const pid_t waited = waitpid(pid_, &status, 0);
        pid_ = -1;
        if (waited <= 0) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
    }

    void kill() {
#ifdef _WIN32
        if (process_ == nullptr) return;
        TerminateProcess(process_, 137);
#else
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
#endif
        wait();
    }

  private:
#ifdef _WIN32
    // One argument as the C run-time splits a command line: quotes, and backslashes doubled
    // where they precede a quote.
    static std::string quote(const std::string& arg) {
        if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
        std::string out = "\"";
        std::size_t backslashes = 0;
        for (const char c : arg) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            out += c;
        }
        out.append(backslashes * 2, '\\');
        return out + "\"";
    }
    HANDLE process_ = nullptr;
#else
    pid_t pid_ = -1;
#endif
};

// Runs a program to its end; its exit code (see Child::wait), -1 if it could not start.
inline int run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& out_path = {}, const std::string& err_path = {},
                       const std::map<std::string, std::string>& env = {}) {
    Child child;
    if (!child.start(program, args, out_path, err_path, env)) return -1;
    return child.wait();
}

// A file held open with no sharing, as another program writing it holds it: the program's
// shared reads are refused while it lasts.
class ExclusiveHold {
  public:
    ExclusiveHold() = default;
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;
    ~ExclusiveHold() { release(); }

    bool hold(const std::string& path) {
        release();
#ifdef _WIN32
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        handle_ = h;
#else
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return false;
        if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            release();
            return false;
        }
#endif
        return true;
    }
    bool held() const {
#ifdef _WIN32
        return handle_ != nullptr;
#else
        return fd_ >= 0;
#endif
    }
    void release() {
#ifdef _WIN32
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = nullptr;
#else
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
#endif
    }

  private:
#ifdef _WIN32
    HANDLE handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Peak and current memory of this process in kB (the resident set on Linux, the working set on
// Windows); -1 where the system does not say.
inline void memory_kb(long* peak, long* resident) {
    *peak = *resident = -1;
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        *peak = static_cast<long>(counters.PeakWorkingSetSize / 1024);
        *resident = static_cast<long>(counters.WorkingSetSize / 1024);
    }
#else
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) *peak = std::atol(line.c_str() + 6);
        if (line.rfind("VmRSS:", 0) == 0) *resident = std::atol(line.c_str() + 6);
    }
#endif
}

}  // namespace test_support
