// What the tests need from the operating system, on Linux and on Windows alike: child processes
// with their output in files, unique temporary folders, a file held exclusively as another
// writer would, and the memory a process uses. (platform.cpp; no system header leaks from here.)
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test_support {

#ifdef _WIN32
inline constexpr const char* kExeSuffix = ".exe";
#else
inline constexpr const char* kExeSuffix = "";
#endif

int process_id();

#ifdef TESKARN_BINARY_DIR
// A built program of this build by its base name ("le7tool").
inline std::string built_program(const std::string& name) {
    return std::string(TESKARN_BINARY_DIR) + "/" + name + kExeSuffix;
}
#endif

// The words of a command line split at spaces (for arguments without spaces).
std::vector<std::string> split_words(const std::string& line);

// A new empty folder under the system's temporary folder, its name from `prefix`, this process
// and a counter.
std::filesystem::path make_temp_folder(const std::string& prefix);

// A started child process, killed if it is still running when this goes. Program, arguments and
// paths are UTF-8 (on Windows given to the wide calls). Output files: empty
// keeps this process's stream; the same path for both streams merges them.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { kill(); }

    bool start(const std::string& program, const std::vector<std::string>& args,
               const std::string& out_path = {}, const std::string& err_path = {},
               const std::map<std::string, std::string>& env = {});
    bool running() const { return native_ != kNone; }
    // The exit code; 128 + the signal for a process a signal ended; -1 if none was started.
    int wait();
    void kill();

  private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t native_ = kNone;  // process id or process handle
};

// Runs a program to its end; its exit code (see Child::wait), -1 if it could not start.
int run_program(const std::string& program, const std::vector<std::string>& args,
                const std::string& out_path = {}, const std::string& err_path = {},
                const std::map<std::string, std::string>& env = {});

// What a program said by the time it ended: its exit code (as run_program gives it) and all it
// wrote to its output and error streams.
struct ProgramOutput {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end with both its streams caught (in a temporary folder that goes again
// afterwards); status -1 if it could not start. Text is read as text, so Windows' line ends
// come back as '\n'.
ProgramOutput run_captured(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env = {});

// A file held open with no sharing, as another program writing it holds it: the program's
// shared reads are refused while it lasts.
class ExclusiveHold {
  public:
    ExclusiveHold() = default;
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;
    ~ExclusiveHold() { release(); }

    bool hold(const std::string& path);
    bool held() const { return native_ != kNone; }
    void release();

  private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t native_ = kNone;  // descriptor or handle
};

// Peak and current memory of this process in kB (the resident set on Linux, the working set on
// Windows); -1 where the system does not say.
void memory_kb(long* peak, long* resident);

}  // namespace test_support
