// A fresh program folder in a temporary directory, the scripted clock installed, slot 1.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"
#include "data/paths.h"
#include "data/save_data.h"
#include "data/save_writer.h"
#include "host/headless/headless_backend.h"
#include "support/platform.h"

class SaveFolderTest : public ::testing::Test {
  protected:
    // Runs before each test, so every test starts from the same state: a new temporary folder,
    // settings reset, the headless backend installed and game data cleared.
    void SetUp() override {
        folder_ = test_support::make_temp_folder("teskarn-save").string();
        // The program folder is given as a path inside the temporary folder, while save_path()
        // names the save file directly in folder_.
        set_program_folder((folder_ + "/x").c_str());
        reset_settings();
        host::set_backend(&backend_);
        backend_.set_clock(100000);
        // Set to the same value as the backend clock, so both start at the same instant.
        set_play_time_mark(100000);
        clear_game_data();
    }

    void TearDown() override {
        // Uninstalled before backend_ is destroyed with the fixture, so no pointer to it outlives
        // the test.
        host::set_backend(nullptr);
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string save_path() const { return folder_ + "/save_tk1.dat"; }

    void put_save(const std::vector<std::uint8_t>& file) {
        // A failed ASSERT here only returns from put_save, so callers should check
        // HasFatalFailure() before continuing.
        ASSERT_EQ(write_save_file(save_path().c_str(), file), 0);
    }

    host::HeadlessBackend backend_;
    std::string folder_;
};
