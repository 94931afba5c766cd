// Runs teskarn-headless on a scenario in a fresh program folder and reads back its log.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/platform.h"

// `exit_code` stays -1 until run() stores the program's result.
struct HeadlessResult {
    int exit_code = -1;
    std::vector<std::string> log;

    // Lines that begin with `prefix`, in log order; rfind(prefix, 0) == 0 tests for a prefix only.
    std::vector<std::string> lines_starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : log) {
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        }
        return out;
    }
    // The rest of the first line reading "key value". The space is required, so a key that is only
    // a prefix of a longer word does not match. A missing key and an empty value both give "".
    std::string value(const std::string& key) const {
        for (const auto& l : log) {
            if (l.rfind(key + " ", 0) == 0) return l.substr(key.size() + 1);
        }
        return {};
    }
};

// Makes a fresh temporary folder on construction and removes it with everything in it on
// destruction.
class HeadlessFolder {
  public:
    explicit HeadlessFolder(const std::string& name) {
        dir_ = test_support::make_temp_folder("teskarn-" + name);
    }
    ~HeadlessFolder() { std::filesystem::remove_all(dir_); }

    const std::filesystem::path& path() const { return dir_; }
    // Puts the default archive of the build into the program folder.
    bool add_default_data() const {
        // Returns false when the build has no archive. copy_file with default options fails if the
        // archive was already copied, so this is called at most once per folder.
        std::filesystem::path data = std::filesystem::path(TESKARN_BINARY_DIR) / "data.le7";
        if (!std::filesystem::exists(data)) return false;
        std::filesystem::copy_file(data, dir_ / "data.le7");
        return true;
    }

    // Scenario lines after the folder's own settings (program path, lock folder).
    HeadlessResult run(const std::string& scenario) const {
        // The scenario file is rewritten on every run.
        std::filesystem::path scenario_path = dir_ / "scenario.txt";
        std::filesystem::path log_path = dir_ / "log.txt";
        {
            std::ofstream s(scenario_path);
            s << "exe " << (dir_ / "teskarn-bench").string() << "\n";
            s << "lock-folder " << dir_.string() << "\n";
            s << scenario << "\n";
        }
        HeadlessResult r;
        r.exit_code =
            test_support::run_program(test_support::built_program("teskarn-headless"),
                                      {scenario_path.string(), "--log", log_path.string()});
        // The log is read whatever the exit code; a program that wrote no log gives an empty
        // `log`.
        std::ifstream log(log_path);
        for (std::string line; std::getline(log, line);) r.log.push_back(line);
        return r;
    }

  private:
    std::filesystem::path dir_;
};
