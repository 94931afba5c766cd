// teskarn-headless: the real program on the scripted backend. It reads a scenario (virtual clock,
// screen, scripted input and dialog answers), runs the program and writes a log of every dialog
// shown, every note, every file written and the presented frames.
//
//   teskarn-headless SCENARIO [--log FILE]
//
// Besides `at` events, a scenario may hold:
//   monkey SEED COUNT [SKIP]        COUNT random input events from SEED (the first SKIP left out),
//                                   then a close
//   on-message N[-M] DELAY EVENT..  when the program shows its Nth (to Mth) message window,
//                                   the event follows DELAY ms later, as a user's answer would
//   records off                     notes are logged as they come and nothing is kept
//   memory-log                      logs the peak memory after each measurement pass
//   lock-file PATH FROM UNTIL       holds an exclusive lock on PATH from virtual time FROM
//                                   to UNTIL, as another process writing it would
//   leak BYTES                      allocates and drops BYTES: proves a run's leak check is live
//   handshake AT SIGNAL WAIT        at virtual time AT creates the file SIGNAL, then waits (real
//                                   time, up to a minute) for the file WAIT to appear
//   exe PATH                        the program's path (`self`: this executable's, as the
//                                   system reports it)
//
// Exit status: the program's exit code, 2 for a bad scenario, 3 when the scenario ran out of
// time while the program still waited.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/command_line.h"
#include "host/headless/headless_backend.h"
#include "host/sjis.h"
#include "host/system_info.h"
#include "program/entry.h"
#include "support/platform.h"

namespace {

using host::ScriptedEvent;
using Type = ScriptedEvent::Type;

// A key by name ("enter", "f8"), a letter ("v" or "V": the letter's key), or a number.
int parse_key(const std::string& word) {
    static const std::map<std::string, int> names = {
        {"enter", host::VK_RETURN}, {"return", host::VK_RETURN}, {"escape", host::VK_ESCAPE},
        {"esc", host::VK_ESCAPE},   {"space", host::VK_SPACE},   {"shift", host::VK_SHIFT},
        {"ctrl", host::VK_CONTROL}, {"alt", host::VK_MENU},      {"tab", host::VK_TAB},
        {"f4", host::VK_F4},        {"f7", host::VK_F7},         {"f8", host::VK_F8},
        {"f10", host::VK_F10},
    };
    auto it = names.find(word);
    if (it != names.end()) return it->second;
    // A letter's key code is the capital letter.
    if (word.size() == 1 && std::isalpha(static_cast<unsigned char>(word[0]))) {
        return std::toupper(static_cast<unsigned char>(word[0]));
    }
    return static_cast<int>(std::strtol(word.c_str(), nullptr, 0));
}

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

struct Reaction {
    unsigned long first = 0, last = 0;  // message window numbers, from 1
    std::uint32_t delay = 0;
    std::vector<ScriptedEvent> events;
};

struct LockHold {
    std::string path;
    std::uint64_t from = 0, until = 0;
    std::shared_ptr<test_support::ExclusiveHold> holder =
        std::make_shared<test_support::ExclusiveHold>();
};

struct Handshake {
    std::uint64_t at = 0;
    std::string signal, wait;
    bool done = false;
};

struct Options {
    std::vector<Reaction> reactions;
    std::vector<LockHold> locks;
    std::vector<Handshake> handshakes;
    bool keep_records = true;
    bool memory_log = false;
} g_options;

// The holder is a separate open file: its lock conflicts with the program's opens exactly as
// another process's would.
void update_locks(std::uint64_t elapsed) {
    for (LockHold& h : g_options.locks) {
        bool due = elapsed >= h.from && elapsed < h.until;
        if (due && !h.holder->held()) {
            if (!h.holder->hold(h.path))
                std::fprintf(stderr, "teskarn-headless: cannot lock %s\n", h.path.c_str());
        } else if (!due && h.holder->held()) {
            h.holder->release();
        }
    }
}

void update_handshakes(std::uint64_t elapsed) {
    for (Handshake& h : g_options.handshakes) {
        if (h.done || elapsed < h.at) continue;
        h.done = true;
        std::ofstream(h.signal) << elapsed << "\n";
        for (int i = 0; i < 6000 && !std::filesystem::exists(h.wait); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// Kept scrambled, so that no pointer to the block remains for a leak checker to find.
volatile std::uintptr_t g_leaked_block = 0;

[[gnu::noinline]] void leak_bytes(std::size_t bytes) {
    g_leaked_block = reinterpret_cast<std::uintptr_t>(std::malloc(bytes)) ^ 0x5A5A5A5A5A5A5A5Aull;
}

// Turns one event word with its arguments into scripted events at times relative to 0.
bool parse_event(const std::string& what, const std::string& arg1, const std::string& arg2,
                 std::vector<ScriptedEvent>* out) {
    auto add = [&](Type type, int a = 0, int c = 0, std::uint32_t at = 0) {
        ScriptedEvent x;
        x.time = at;
        x.type = type;
        x.a = a;
        x.b = c;
        out->push_back(x);
    };
    if (what == "key-down") {
        add(Type::key_down, parse_key(arg1));
    } else if (what == "key-up") {
        add(Type::key_up, parse_key(arg1));
    } else if (what == "key") {
        add(Type::key_down, parse_key(arg1));
        add(Type::key_up, parse_key(arg1), 0, 80);  // held like a human press
    } else if (what == "sys-key-down") {
        add(Type::sys_key_down, parse_key(arg1));
    } else if (what == "sys-key-up") {
        add(Type::sys_key_up, parse_key(arg1));
    } else if (what == "move") {
        add(Type::mouse_move, std::atoi(arg1.c_str()), std::atoi(arg2.c_str()));
    } else if (what == "down") {
        add(Type::button_down, std::atoi(arg1.c_str()));
    } else if (what == "up") {
        add(Type::button_up, std::atoi(arg1.c_str()));
    } else if (what == "click") {
        add(Type::button_down, std::atoi(arg1.c_str()));
        add(Type::button_up, std::atoi(arg1.c_str()), 0, 80);
    } else if (what == "focus-lost") {
        add(Type::focus_lost);
    } else if (what == "focus-gained") {
        add(Type::focus_gained);
    } else if (what == "minimise") {
        add(Type::minimise);
    } else if (what == "restore") {
        add(Type::restore);
    } else if (what == "close") {
        add(Type::close);
    } else if (what == "depth") {
        add(Type::display_depth, std::atoi(arg1.c_str()));
    } else {
        return false;
    }
    return true;
}

// Deterministic on every platform, unlike the standard distributions.
struct MonkeyRandom {
    std::uint64_t state;
    // The seed goes through the mixer first: seeds next to each other must not give the same
    // stream shifted by one.
    explicit MonkeyRandom(std::uint64_t seed) : state(mix(seed ^ 0x2545F4914F6CDD1Dull)) {}
    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t next() { return mix(state += 0x9E3779B97F4A7C15ull); }  // splitmix64
    int below(int n) { return static_cast<int>((next() >> 33) % static_cast<std::uint64_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
};

// Random input as a careless user and a busy desktop make it: the program's keys and others,
// the pointer inside and outside the window, all three buttons, focus and minimising. Mostly
// dense bursts, now and then a pause. The stream depends only on the seed; SKIP drops its
// first events (to go on after a run the program ended) and starts the rest at 10 ms.
void add_monkey_events(host::HeadlessBackend& b, std::uint64_t seed, std::uint64_t count,
                       std::uint64_t skip) {
    static const int program_keys[] = {host::VK_RETURN,
                                       host::VK_SPACE,
                                       host::VK_ESCAPE,
                                       host::VK_SHIFT,
                                       host::VK_CONTROL,
                                       host::VK_TAB,
                                       'V',
                                       'T',
                                       host::VK_F8,
                                       host::VK_F7,
                                       host::VK_F10};
    MonkeyRandom rng(seed);
    std::uint64_t t = 0;
    std::uint64_t shift = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        t +=
            rng.below(1000) == 0 ? static_cast<std::uint64_t>(rng.between(50, 1000)) : rng.below(2);
        ScriptedEvent e;
        int kind = rng.below(1000);
        if (kind < 450) {
            bool down = rng.below(2) == 0;
            int key = rng.below(5) == 0 ? rng.between(1, 254) : program_keys[rng.below(11)];
            if (rng.below(30) == 0) {
                // Alt with a key (Alt+F4 among them) arrives as a system key.
                e.type = down ? Type::sys_key_down : Type::sys_key_up;
                key = rng.below(2) == 0 ? host::VK_F4 : key;
            } else {
                e.type = down ? Type::key_down : Type::key_up;
            }
            e.a = key;
        } else if (kind < 750) {
            e.type = Type::mouse_move;
            if (rng.below(5) == 0) {
                e.a = rng.between(-400, 1200);
                e.b = rng.between(-300, 900);
            } else {
                e.a = rng.between(0, 799);
                e.b = rng.between(0, 599);
            }
        } else if (kind < 970) {
            e.type = rng.below(2) == 0 ? Type::button_down : Type::button_up;
            e.a = rng.between(1, 3);
        } else {
            static const Type window_events[] = {Type::focus_lost,   Type::focus_gained,
                                                 Type::minimise,     Type::restore,
                                                 Type::focus_gained, Type::restore};
            int w = rng.below(61);
            if (w == 60) {
                e.type = Type::display_depth;
                static const int depths[] = {8, 16, 24, 32};
                e.a = depths[rng.below(4)];
            } else {
                e.type = window_events[w % 6];
            }
        }
        if (i < skip) continue;
        if (i == skip) shift = t >= 10 ? t - 10 : 0;
        e.time = static_cast<std::uint32_t>(t - shift);
        b.add_event(e);
    }
    if (skip >= count) shift = t >= 10 ? t - 10 : 0;
    ScriptedEvent close;
    close.type = Type::close;
    close.time = static_cast<std::uint32_t>(t - shift + 500);
    b.add_event(close);
}

bool parse_scenario(std::istream& in, host::HeadlessBackend& b, std::string* error) {
    std::string line;
    int line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb)) continue;
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(line_number) + ": " + why;
            return false;
        };
        if (verb == "clock") {
            std::string v;
            words >> v;
            b.set_clock(static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 0)));
        } else if (verb == "present-cost") {
            std::uint32_t ms = 0;
            words >> ms;
            b.set_present_cost(ms);
        } else if (verb == "limit") {
            std::uint32_t ms = 0;
            words >> ms;
            b.set_time_limit(ms);
        } else if (verb == "screen") {
            host::ScreenMetrics m;
            words >> m.width >> m.height;
            if (!(words >> m.caption_height)) m.caption_height = 23;
            if (!(words >> m.bits_per_pixel)) m.bits_per_pixel = 32;
            b.set_metrics(m);
        } else if (verb == "disk-free") {
            std::uint64_t bytes = 0;
            words >> bytes;
            b.set_free_disk_bytes(bytes);
        } else if (verb == "exe") {
            // The rest of the line: folders may have spaces in their names.
            std::string path;
            std::getline(words >> std::ws, path);
            b.set_executable_path(path == "self" ? host::executable_path() : path);
        } else if (verb == "lock-folder") {
            std::string path;
            words >> path;
            b.set_lock_folder(path);
        } else if (verb == "swapped") {
            b.set_buttons_swapped(true);
        } else if (verb == "audio-fails") {
            b.set_audio_fails(true);
        } else if (verb == "answer") {
            std::string a;
            words >> a;
            int id = a == "ok"       ? host::IDOK
                     : a == "cancel" ? host::IDCANCEL
                     : a == "yes"    ? host::IDYES
                     : a == "no"     ? host::IDNO
                                     : 0;
            if (id == 0) return fail("unknown answer " + a);
            b.add_dialog_answer(id);
        } else if (verb == "at") {
            std::uint32_t t = 0;
            std::string what, arg1, arg2;
            if (!(words >> t >> what)) return fail("expected: at TIME EVENT");
            words >> arg1 >> arg2;
            std::vector<ScriptedEvent> events;
            if (!parse_event(what, arg1, arg2, &events)) return fail("unknown event " + what);
            for (ScriptedEvent e : events) {
                e.time += t;
                b.add_event(e);
            }
        } else if (verb == "on-message") {
            std::string range, what, arg1, arg2;
            Reaction r;
            if (!(words >> range >> r.delay >> what))
                return fail("expected: on-message N[-M] DELAY EVENT");
            words >> arg1 >> arg2;
            r.first = std::strtoul(range.c_str(), nullptr, 10);
            auto dash = range.find('-');
            r.last = dash == std::string::npos
                         ? r.first
                         : std::strtoul(range.c_str() + dash + 1, nullptr, 10);
            if (r.first == 0 || r.last < r.first) return fail("bad message range " + range);
            if (!parse_event(what, arg1, arg2, &r.events)) return fail("unknown event " + what);
            g_options.reactions.push_back(r);
        } else if (verb == "monkey") {
            std::uint64_t seed = 0, count = 0, skip = 0;
            if (!(words >> seed >> count)) return fail("expected: monkey SEED COUNT [SKIP]");
            words >> skip;
            add_monkey_events(b, seed, count, skip);
        } else if (verb == "records") {
            std::string v;
            words >> v;
            g_options.keep_records = v != "off";
            b.set_keep_records(g_options.keep_records);
        } else if (verb == "memory-log") {
            g_options.memory_log = true;
        } else if (verb == "lock-file") {
            LockHold h;
            if (!(words >> h.path >> h.from >> h.until))
                return fail("expected: lock-file PATH FROM UNTIL");
            g_options.locks.push_back(h);
        } else if (verb == "leak") {
            std::size_t bytes = 0;
            words >> bytes;
            leak_bytes(bytes);
        } else if (verb == "handshake") {
            Handshake h;
            if (!(words >> h.at >> h.signal >> h.wait))
                return fail("expected: handshake AT SIGNAL WAIT");
            g_options.handshakes.push_back(h);
        } else {
            return fail("unknown setting " + verb);
        }
    }
    return true;
}

// A path of the command line (UTF-8) as the file streams take it.
std::filesystem::path file_path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

int main(int system_argc, char** system_argv) {
    host::Utf8Arguments arguments(system_argc, system_argv);
    const int argc = arguments.argc();
    char** argv = arguments.argv();
    if (argc < 2) {
        std::fprintf(stderr, "usage: teskarn-headless SCENARIO [--log FILE]\n");
        return 2;
    }
    std::string log_path;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--log") log_path = argv[i + 1];
    }
    static host::HeadlessBackend backend;
    {
        std::ifstream in(file_path(argv[1]));
        if (!in) {
            std::fprintf(stderr, "teskarn-headless: cannot read %s\n", argv[1]);
            return 2;
        }
        std::string error;
        if (!parse_scenario(in, backend, &error)) {
            std::fprintf(stderr, "teskarn-headless: %s: %s\n", argv[1], error.c_str());
            return 2;
        }
    }
    std::ofstream log_file;
    std::ostream* log = &std::cout;
    if (!log_path.empty()) {
        log_file.open(file_path(log_path));
        log = &log_file;
    }
    backend.on_dialog = [&](const host::DialogRequest& d) {
        *log << "dialog "
             << (d.kind == host::DialogRequest::Kind::already_running ? "already-running" : "box")
             << " type=0x" << std::hex << d.type << std::dec
             << " caption=" << escape(host::cp932_to_utf8(d.caption))
             << " text=" << escape(host::message_to_utf8(d.text)) << "\n";
        *log << "dialog-clock " << backend.now_ms() << "\n";
        log->flush();
    };
    unsigned long messages = 0, passes = 0;
    std::vector<std::uint32_t> message_clocks;  // when each message window opened
    backend.on_note = [&](const std::string& what, const std::string& detail) {
        if (!g_options.keep_records) *log << "note " << escape(what + " " + detail) << "\n";
        if (what == "message") {
            ++messages;
            message_clocks.push_back(backend.now_ms());
            for (const Reaction& r : g_options.reactions) {
                if (messages < r.first || messages > r.last) continue;
                for (ScriptedEvent e : r.events) backend.add_event_after(r.delay + e.time, e);
            }
        } else if (what == "score" && g_options.memory_log) {
            long peak, resident;
            test_support::memory_kb(&peak, &resident);
            *log << "memory pass=" << ++passes << " peak-kb=" << peak << " rss-kb=" << resident
                 << "\n";
        }
    };
    backend.on_advance = [](std::uint64_t elapsed) {
        update_locks(elapsed);
        update_handshakes(elapsed);
    };
    update_locks(0);
    int code = run_program(backend);
    for (const std::string& note : backend.notes()) *log << "note " << escape(note) << "\n";
    for (const std::string& file : backend.files_written()) *log << "file " << file << "\n";
    for (const std::uint32_t clock : message_clocks) *log << "message-clock " << clock << "\n";
    *log << "windows " << backend.windows_created() << "\n";
    *log << "presents " << backend.present_count() << "\n";
    if (!backend.presents().empty()) {
        char hash[32];
        std::snprintf(hash, sizeof hash, "%016llx",
                      static_cast<unsigned long long>(backend.presents().back().hash));
        *log << "last-frame " << hash << "\n";
    }
    *log << "events released=" << backend.events_released()
         << " delivered=" << backend.events_delivered() << "\n";
    long peak, resident;
    test_support::memory_kb(&peak, &resident);
    *log << "peak-memory-kb " << peak << "\n";
    *log << "clock " << backend.now_ms() << "\n";
    if (backend.timed_out()) *log << "timeout\n";
    *log << "exit " << code << "\n";
    log->flush();
    if (backend.timed_out()) return 3;
    return code;
}
