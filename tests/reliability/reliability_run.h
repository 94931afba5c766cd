// Runs teskarn-headless as a child process with its program folder kept apart from the
// scenario, the log and the lock folder, so the program folder can be made read-only, locked
// or shared by two instances. The child's stderr is kept: sanitizer reports land there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/status.h"
#include "data/save_data.h"
#include "data/save_writer.h"
#include "support/headless_run.h"
#include "support/platform.h"

#if defined(__SANITIZE_ADDRESS__)
#define RELIABILITY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RELIABILITY_ASAN 1
#endif
#endif
#ifndef RELIABILITY_ASAN
#define RELIABILITY_ASAN 0
#endif

struct ProgramRun : HeadlessResult {
    std::string errors;  // the child's stderr

    // A number following `key=` on the line that starts with `prefix`, or -1.
    long long field(const std::string& prefix, const std::string& key) const {
        for (const auto& l : lines_starting(prefix)) {
            auto at = l.find(" " + key + "=");
            if (at != std::string::npos) return std::atoll(l.c_str() + at + key.size() + 2);
        }
        return -1;
    }
    // What a sanitizer or a failed check printed, if anything.
    bool sanitizer_report() const {
        return errors.find("Sanitizer") != std::string::npos ||
               errors.find("runtime error") != std::string::npos;
    }
};

class ReliabilityFolder {
  public:
    explicit ReliabilityFolder(const std::string& name) {
        root_ = test_support::make_temp_folder("teskarn-rel-" + name);
        std::filesystem::create_directories(program());
        std::filesystem::create_directories(work());
    }
    ~ReliabilityFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ReliabilityFolder(const ReliabilityFolder&) = delete;
    ReliabilityFolder& operator=(const ReliabilityFolder&) = delete;

    std::filesystem::path program() const { return root_ / "program"; }
    std::filesystem::path work() const { return root_ / "work"; }
    std::filesystem::path archive() const { return program() / "data.le7"; }

    bool add_default_data() const {
        std::filesystem::path data = std::filesystem::path(TESKARN_BINARY_DIR) / "data.le7";
        if (!std::filesystem::exists(data)) return false;
        std::filesystem::copy_file(data, archive(),
                                   std::filesystem::copy_options::overwrite_existing);
        return true;
    }

    // A valid save file with the given play time, in the slot the default settings select.
    bool add_save_file(std::uint32_t play_seconds) const {
        reset_settings();
        std::string name = "save_tk" + std::to_string(save_slot_number()) + ".dat";
        return write_save_file((program() / name).string().c_str(),
                               make_save_file(kGameDataKindB, play_seconds, 7)) == 0;
    }

    // Starts the program on `scenario` (after the folder's own settings); `tag` names the files
    // of this run in the work folder.
    bool start(test_support::Child& child, const std::string& scenario, const std::string& tag,
               const std::map<std::string, std::string>& env = {}) const {
        std::filesystem::path scenario_path = work() / (tag + ".scenario");
        {
            std::ofstream s(scenario_path);
            s << "exe " << (program() / "teskarn-bench").string() << "\n";
            s << "lock-folder " << work().string() << "\n";
            s << scenario << "\n";
        }
        std::filesystem::remove(work() / (tag + ".log"));
        std::string log = (work() / (tag + ".log")).string();
        std::string err = (work() / (tag + ".err")).string();
        return child.start(test_support::built_program("teskarn-headless"),
                           {scenario_path.string(), "--log", log}, {}, err, env);
    }

    ProgramRun finish(test_support::Child& child, const std::string& tag) const {
        ProgramRun r;
        r.exit_code = child.wait();
        std::ifstream log(work() / (tag + ".log"));
        for (std::string line; std::getline(log, line);) r.log.push_back(line);
        std::ifstream err(work() / (tag + ".err"));
        std::stringstream text;
        text << err.rdbuf();
        r.errors = text.str();
        return r;
    }

    ProgramRun run(const std::string& scenario, const std::string& tag = "run",
                   const std::map<std::string, std::string>& env = {}) const {
        test_support::Child child;
        start(child, scenario, tag, env);
        return finish(child, tag);
    }

    // The scenario file of a run, for replaying a failure by hand.
    std::string scenario_text(const std::string& tag) const {
        std::ifstream s(work() / (tag + ".scenario"));
        std::stringstream text;
        text << s.rdbuf();
        return text.str();
    }

  private:
    std::filesystem::path root_;
};
