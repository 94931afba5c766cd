// teskarn-headless: the real program on the scripted backend. It reads a scenario (virtual clock,
// screen, scripted input and dialog answers), runs the program and writes a log of every dialog
// shown, every note, every file written and the presented frames.
//
//   teskarn-headless SCENARIO [--log FILE]
//
// Exit status: the program's exit code, 2 for a bad scenario, 3 when the scenario ran out of
// time while the program still waited.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "app/entry.h"
#include "host/headless/headless_backend.h"
#include "host/sjis.h"

namespace {

using host::ScriptedEvent;
using Type = ScriptedEvent::Type;

int parse_key(const std::string& word) {
    static const std::map<std::string, int> names = {
        {"enter", 0x0D}, {"return", 0x0D}, {"escape", 0x1B}, {"esc", 0x1B}, {"space", 0x20},
        {"shift", 0x10}, {"ctrl", 0x11},   {"alt", 0x12},    {"tab", 0x09}, {"f4", 0x73},
        {"f7", 0x76},    {"f8", 0x77},     {"f10", 0x79},    {"v", 0x56},   {"t", 0x54},
    };
    auto it = names.find(word);
    if (it != names.end()) return it->second;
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
            std::string path;
            words >> path;
            b.set_executable_path(path);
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
            int id = a == "ok" ? host::IDOK : a == "cancel" ? host::IDCANCEL : a == "yes" ? host::IDYES
                     : a == "no" ? host::IDNO : 0;
            if (id == 0) return fail("unknown answer " + a);
            b.add_dialog_answer(id);
        } else if (verb == "at") {
            std::uint32_t t = 0;
            std::string what;
            if (!(words >> t >> what)) return fail("expected: at TIME EVENT");
            ScriptedEvent e;
            e.time = t;
            std::string arg1, arg2;
            words >> arg1 >> arg2;
            auto add = [&](Type type, int a = 0, int c = 0, std::uint32_t at = 0) {
                ScriptedEvent x;
                x.time = at ? at : t;
                x.type = type;
                x.a = a;
                x.b = c;
                b.add_event(x);
            };
            if (what == "key-down") {
                add(Type::key_down, parse_key(arg1));
            } else if (what == "key-up") {
                add(Type::key_up, parse_key(arg1));
            } else if (what == "key") {
                add(Type::key_down, parse_key(arg1));
                add(Type::key_up, parse_key(arg1), 0, t + 80);  // held like a human press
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
                add(Type::button_up, std::atoi(arg1.c_str()), 0, t + 80);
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
                return fail("unknown event " + what);
            }
        } else {
            return fail("unknown setting " + verb);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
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
        std::ifstream in(argv[1]);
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
        log_file.open(log_path);
        log = &log_file;
    }
    backend.on_dialog = [&](const host::DialogRequest& d) {
        *log << "dialog " << (d.kind == host::DialogRequest::Kind::already_running ? "already-running" : "box")
             << " type=0x" << std::hex << d.type << std::dec << " caption=" << escape(host::cp932_to_utf8(d.caption))
             << " text=" << escape(host::cp932_to_utf8(d.text)) << "\n";
        log->flush();
    };
    int code = run_program(backend);
    for (const std::string& note : backend.notes()) *log << "note " << escape(note) << "\n";
    for (const std::string& file : backend.files_written()) *log << "file " << file << "\n";
    *log << "windows " << backend.windows_created() << "\n";
    *log << "presents " << backend.present_count() << "\n";
    if (!backend.presents().empty()) {
        char hash[32];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(backend.presents().back().hash));
        *log << "last-frame " << hash << "\n";
    }
    *log << "clock " << backend.now_ms() << "\n";
    if (backend.timed_out()) *log << "timeout\n";
    *log << "exit " << code << "\n";
    log->flush();
    if (backend.timed_out()) return 3;
    return code;
}
