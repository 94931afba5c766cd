// The program as far as its measured pass: data loaded by the program's own loaders, the title
// scene's pictures ready, the main window open and its messages handed out. One owned object
// sets it up and tears it down for every program and test that measures the frame, so that each
// leaves the process as the program would: no window, no pictures, no back buffer, and no
// back-buffer surface describing the freed buffer.
#pragma once

#include "host/backend.h"

enum class SceneFailure {
    none,
    back_buffer,         // out of memory for the back buffer
    data,                // data.le7 missing, damaged or of another version
    data_out_of_memory,  // out of memory while loading it
    title_pictures,      // out of memory for the title pictures
    window,              // the window could not be created
    closed,              // a quit came before the first frame
};

// What failed, in one line for the user.
const char* describe(SceneFailure failure);

class MeasuredScene {
  public:
    // Installs `backend` as the host's, on a fresh host state; nothing else until start().
    explicit MeasuredScene(host::Backend& backend);
    // The main window, the title pictures, the back buffer, its surface and the program's
    // process-wide state go, then the host's state, then the backend is uninstalled.
    ~MeasuredScene();
    MeasuredScene(const MeasuredScene&) = delete;
    MeasuredScene& operator=(const MeasuredScene&) = delete;

    // Sets the scene up reading data.le7 from the folder of `program_path` (a file in the
    // folder, or the folder itself ending with a separator, as the program gives its own path).
    // A failure leaves what was set up to the destructor.
    SceneFailure start(const char* program_path);
    bool ok() const { return started_; }

  private:
    bool started_ = false;
};
