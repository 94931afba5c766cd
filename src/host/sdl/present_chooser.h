// Which way each frame of a run of full frames reaches the window: converted on a second thread
// while the next frame is drawn, or converted on the drawing thread, one stage after the other.
// The thread wins on an idle machine and loses when another program wants the second processor
// (the two threads then share what is left, and the drawing thread waits for a conversion the
// scheduler has put aside). Neither can be told from the machine beforehand, so the chooser
// measures: it times the frames of each path within the run, keeps the faster one, and tries the
// other again now and then, and at once when the kept one becomes slower than the other was.
#pragma once

#include <cstdint>

namespace host {

enum class PresentPath { sequential, thread };

class PresentChooser {
  public:
    // Windows and holds are counted in frame time, not frames: a window must span several of the
    // scheduler's time slices to say anything on a busy machine, whatever a frame costs.
    // A trial is three windows: the kept path, the other, the kept again.
    static constexpr std::int64_t kWindowNs = 30'000'000;
    static constexpr int kTrialWindows = 3;
    // Time on the kept path before the next trial: doubled each time a trial confirms it.
    static constexpr std::int64_t kFirstHoldNs = 500'000'000;
    static constexpr std::int64_t kLongestHoldNs = 2'000'000'000;
    // Frames further apart than this are not one run (a pause, a dialog): not counted.
    static constexpr std::int64_t kGapNs = 50'000'000;

    // Called as each frame is handed over, with a monotonic time in nanoseconds; says how that
    // frame goes. The time from one call to the next is the cost of the path the first chose.
    PresentPath next(std::int64_t now_ns);

    PresentPath kept() const { return kept_; }
    // Frames handed out on each path so far.
    std::int64_t frames(PresentPath path) const { return frames_[path == PresentPath::thread]; }

  private:
    struct Sum {
        std::int64_t ns = 0;
        std::int64_t frames = 0;
    };
    void count(PresentPath path, std::int64_t ns);
    void end_window();
    void decide();
    PresentPath window_path() const;
    void start_trial();

    PresentPath kept_ = PresentPath::thread;
    bool in_trial_ = true;                 // the first frames of a run try both
    int window_index_ = 0;                 // within the trial
    Sum window_;                           // the current window
    Sum trial_[2];                         // this trial's, by path
    std::int64_t hold_ns_ = kFirstHoldNs;  // the length of the current hold
    std::int64_t held_ns_ = 0;             // and how much of it has passed
    // The other path's mean frame in the last trial: a window of the kept path slower than that
    // (the machine got busy, or free) starts a trial at once.
    std::int64_t other_ns_ = 0;
    int trials_ = 0;
    std::int64_t frames_[2] = {0, 0};
    bool has_last_ = false;
    std::int64_t last_ns_ = 0;
    PresentPath last_ = PresentPath::thread;  // the path of the frame before
    PresentPath before_last_ = PresentPath::thread;
};

}  // namespace host
