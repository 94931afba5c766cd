// The program as teskarn-score measures it: its data found, loaded by its own loaders, the title
// scene's pictures set up and the real main window open on the platform's desktop backend.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/backend.h"
#include "program/measured_scene.h"

inline constexpr const char* kArchiveName = "data.le7";

// The folder the loaders read data.le7 from, given --data (empty: the program's own folder);
// false with one line in `error` when `data` cannot be one.
bool data_folder(const std::string& data, std::string& folder, std::string& error);

// The program's message boxes become the reason of one error line instead of a box that nobody
// is there to close: the first box's text, on one line.
class FirstDialog {
  public:
    int answer(const host::DialogRequest& request);
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// The started program: its measured scene on the platform's desktop backend, torn down before
// the backend it stands on.
class ScoreProgram {
  public:
    ScoreProgram() = default;
    ScoreProgram(const ScoreProgram&) = delete;
    ScoreProgram& operator=(const ScoreProgram&) = delete;

    // Starts it for --data `data`; false with one line in `error`. remark() may hold a fallback
    // taken on the way, whether or not it started.
    bool start(const std::string& data, std::string& error);

    host::Backend& backend() { return *backend_; }
    const std::string& archive() const { return archive_; }
    const std::string& remark() const { return remark_; }

  private:
    FirstDialog first_dialog_;
    std::unique_ptr<host::Backend> backend_;
    std::optional<MeasuredScene> scene_;  // after the backend: goes first
    std::string archive_;
    std::string remark_;
};
