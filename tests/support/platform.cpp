// The system calls behind platform.h, for Linux and Windows.
#include "support/platform.h"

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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>

namespace test_support {

#ifdef _WIN32
namespace {

// Child and ExclusiveHold keep a HANDLE in a std::intptr_t field; this casts it back to the handle
// it was stored from.
HANDLE handle_of(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}

// One argument as the C run-time splits a command line: quotes, and backslashes doubled where
// they precede a quote.
std::string quote(const std::string& arg) {
    // An argument with no space, tab or quote is passed as it is. An empty one still gets quotes,
    // so it stays one empty argument instead of vanishing.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes matter only before a quote. There each is doubled and one more escapes the
        // quote, so a\"b becomes "a\\\"b". Before any other character they are copied unchanged.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

std::wstring wide(const std::string& utf8) {
    // This first call only measures the length in wide characters. A failure or an empty input
    // gives 0, and the result is an empty string.
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

}  // namespace
#endif

int process_id() {
#ifdef _WIN32
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    // Repeated spaces give no empty words, so "a  b " yields {"a","b"}. Tabs are not separators.
    while (at < line.size()) {
        const std::size_t end = line.find(' ', at);
        const std::size_t stop = end == std::string::npos ? line.size() : end;
        if (stop > at) words.push_back(line.substr(at, stop - at));
        at = stop + 1;
    }
    return words;
}

std::filesystem::path make_temp_folder(const std::string& prefix) {
    // One counter serves every call in this process. The process id keeps names from different
    // processes apart.
    static int counter = 0;
    namespace fs = std::filesystem;
    for (;;) {
        fs::path dir = fs::temp_directory_path() / (prefix + "-" + std::to_string(process_id()) +
                                                    "-" + std::to_string(counter++));
        std::error_code ec;
        // create_directories returns false with no error when the folder already exists, so the
        // loop moves to the next number. A real error ends the loop with that path.
        if (fs::create_directories(dir, ec)) return dir;
        if (ec) return dir;  // the caller's first file operation reports it
    }
}

bool Child::start(const std::string& program, const std::vector<std::string>& args,
                  const std::string& out_path, const std::string& err_path,
                  const std::map<std::string, std::string>& env) {
    // A child still running from an earlier start is killed and reaped first, so native_ only ever
    // names the newest process.
    kill();
#ifdef _WIN32
    // Every text here is UTF-8, as inside the programs: the wide calls take any name.
    std::string command = quote(program);
    for (const std::string& a : args) command += " " + quote(a);
    std::wstring wide_command = wide(command);
    // The handles opened below are inheritable, and CreateProcessW is told to inherit handles, so
    // the child writes to the same files.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto open_out = [&](const std::string& path) {
        // CREATE_ALWAYS empties an existing file. Read and write sharing lets other code open the
        // file while the child writes it.
        return CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE out = out_path.empty() ? GetStdHandle(STD_OUTPUT_HANDLE) : open_out(out_path);
    // When both paths are the same, one handle is reused. Both streams then share a single file
    // position instead of two handles overwriting each other.
    HANDLE err = err_path.empty()       ? GetStdHandle(STD_ERROR_HANDLE)
                 : err_path == out_path ? out
                                        : open_out(err_path);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    std::wstring block;
    // The block is this process's environment with env laid over it. std::map keeps the names
    // sorted, as a Windows environment block expects.
    if (!env.empty()) {
        std::map<std::wstring, std::wstring> all;
        wchar_t* strings = GetEnvironmentStringsW();
        for (const wchar_t* p = strings; *p != L'\0'; p += wcslen(p) + 1) {
            // The search for '=' starts one character in because some entries begin with '=' (the
            // per-drive current folders).
            const wchar_t* eq = wcschr(p + 1, L'=');
            if (eq != nullptr) all[std::wstring(p, eq)] = eq + 1;
        }
        FreeEnvironmentStringsW(strings);
        for (const auto& [k, v] : env) all[wide(k)] = wide(v);
        for (const auto& [k, v] : all) block += k + L"=" + v + L'\0';
        // A second NUL after the last entry's own NUL ends the block.
        block += L'\0';
    }
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command buffer, so it gets the string's writable data.
    // With no application name, the program is taken from the first token of the command line.
    const BOOL ok = CreateProcessW(nullptr, wide_command.data(), nullptr, nullptr, TRUE,
                                   CREATE_UNICODE_ENVIRONMENT,
                                   block.empty() ? nullptr : block.data(), nullptr, &si, &pi);
    // The error code is read before the CloseHandle calls, which could replace it.
    const DWORD start_error = ok ? 0 : GetLastError();
    // Only the files opened here are closed, on success or failure. The child keeps its own
    // inherited copies, and the standard handles stay open.
    if (!out_path.empty()) CloseHandle(out);
    if (!err_path.empty() && err_path != out_path) CloseHandle(err);
    if (!ok) {
        // Said here, since a caller only sees the failed start.
        std::fprintf(stderr, "cannot start %s: Windows error %lu\n", program.c_str(),
                     static_cast<unsigned long>(start_error));
        return false;
    }
    // Only the process handle is kept, for wait and kill.
    CloseHandle(pi.hThread);
    native_ = reinterpret_cast<std::intptr_t>(pi.hProcess);
    return true;
#else
    const pid_t pid = fork();
    if (pid == 0) {
        auto redirect = [](const std::string& path, int stream) {
            if (path.empty()) return;
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // When the file cannot be opened, the stream is left as it was.
            if (fd >= 0) dup2(fd, stream);
        };
        redirect(out_path, 1);
        // Descriptor 1 is already redirected here, so copying it to 2 puts both streams on one
        // file and one offset.
        if (!err_path.empty() && err_path == out_path) {
            dup2(1, 2);
        } else {
            redirect(err_path, 2);
        }
        // These variables change only in the child, just before exec.
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        // execv takes non-const char pointers, so the strings are copied into writable buffers.
        std::vector<std::string> copy = args;
        std::string name = program;
        std::vector<char*> argv{name.data()};
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        // execv does not search PATH, so program must be a path. If it returns, _exit(127) ends
        // the child without running the parent's exit handlers or flushing its copied stdio
        // buffers.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Only a failed fork (-1) reaches this point without a child, because the child never returns
    // from the block above.
    if (pid <= 0) return false;
    native_ = pid;
    return true;
#endif
}

int Child::wait() {
    if (native_ == kNone) return -1;
#ifdef _WIN32
    HANDLE process = handle_of(native_);
    // native_ is cleared before waiting, so a later wait or kill sees no process.
    native_ = kNone;
    WaitForSingleObject(process, INFINITE);
    DWORD code = static_cast<DWORD>(-1);
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return static_cast<int>(code);
#else
    const pid_t pid = static_cast<pid_t>(native_);
    native_ = kNone;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A signal death maps to 128 plus the signal, so SIGKILL (9) gives 137, the code kill gives a
    // Windows process. A failed waitpid gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
}

void Child::kill() {
    if (native_ == kNone) return;
#ifdef _WIN32
    TerminateProcess(handle_of(native_), 137);
#else
    ::kill(static_cast<pid_t>(native_), SIGKILL);
#endif
    // wait reaps the killed process and clears native_.
    wait();
}

int run_program(const std::string& program, const std::vector<std::string>& args,
                const std::string& out_path, const std::string& err_path,
                const std::map<std::string, std::string>& env) {
    Child child;
    if (!child.start(program, args, out_path, err_path, env)) return -1;
    return child.wait();
}

ProgramOutput run_captured(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env) {
    const std::filesystem::path folder = make_temp_folder("teskarn-run");
    // The path goes through u8string so its bytes stay UTF-8, as start expects, whatever the
    // locale.
    auto utf8_of = [](const std::filesystem::path& p) {
        const std::u8string text = p.u8string();
        return std::string(text.begin(), text.end());
    };
    const std::string out = utf8_of(folder / "stdout.txt");
    const std::string err = utf8_of(folder / "stderr.txt");
    ProgramOutput r;
    r.status = run_program(program, args, out, err, env);
    auto text_of = [](const std::string& path) {
        // A file that was never created, because the program did not start, reads as an empty
        // string.
        std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    r.out = text_of(out);
    r.err = text_of(err);
    std::error_code ignored;
    // Failure to remove the folder is ignored, and the captured text is returned anyway.
    std::filesystem::remove_all(folder, ignored);
    return r;
}

bool ExclusiveHold::hold(const std::string& path) {
    release();
#ifdef _WIN32
    // Share mode 0 refuses every other open of the file while this handle lives. OPEN_EXISTING
    // never creates the file.
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    native_ = reinterpret_cast<std::intptr_t>(h);
#else
    // O_CLOEXEC keeps the descriptor out of processes started later with exec, such as the ones
    // Child starts.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // LOCK_NB makes the call fail at once on a file already locked, instead of waiting. The flock
    // lock only stops other flock users.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    native_ = fd;
#endif
    return true;
}

void ExclusiveHold::release() {
    // Release is a no-op when nothing is held, so hold can call it unconditionally.
    if (native_ == kNone) return;
#ifdef _WIN32
    CloseHandle(handle_of(native_));
#else
    ::close(static_cast<int>(native_));
#endif
    native_ = kNone;
}

void memory_kb(long* peak, long* resident) {
    *peak = *resident = -1;
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // When the query fails, both values stay -1.
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        *peak = static_cast<long>(counters.PeakWorkingSetSize / 1024);
        *resident = static_cast<long>(counters.WorkingSetSize / 1024);
    }
#else
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // These lines give kB after the label, for example "VmHWM:\t  1234 kB". atol skips the
        // blanks and stops at " kB", giving 1234.
        if (line.rfind("VmHWM:", 0) == 0) *peak = std::atol(line.c_str() + 6);
        if (line.rfind("VmRSS:", 0) == 0) *resident = std::atol(line.c_str() + 6);
    }
#endif
}

}  // namespace test_support
