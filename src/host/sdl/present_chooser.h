// Which way each frame of a run of full frames reaches the window: converted on a second thread
// while the next frame is drawn, or converted on the drawing thread, one stage after the other.
// The thread wins on an idle machine and loses when another program wants the second processor
// (the two threads then share what is left, and the drawing thread waits for a conversion the
// scheduler has put aside). Neither can be told from the machine beforehand, so the chooser
// measures: it times the frames of each path within the run, keeps the faster one, and tries the
// other again now and then, and at once when the kept one becomes slower than the other was.
// Timing alone cannot see one case: when other programs keep the processors busy, the scheduler
// gives this program its share however many threads it runs, and short windows of either path
// only measure whose turn it was. So the chooser also asks, now and then, how many processors
// the other programs left free; with fewer than the thread needs, frames go one after the other
// without trials until the machine is free again.
#pragma once

#include <cstdint>
#include <functional>

#include "host/system_info.h"

namespace host {

enum class PresentPath { sequential, thread };

// The processors a machine needs before converting on a second thread can be faster than one
// stage after the other: one for drawing, one for converting, and, where a display server
// copies every frame to the screen (an X server, a Wayland compositor), one for that server.
// With fewer, the threads only take turns on the processors the frame already keeps busy
// (measured on two processors under X: the frame one after the other overlaps the server's
// copy already, and the thread took the server's processor from it).
int processors_for_present_thread(bool display_server_copies);

// The processors (a count, fractional) that other programs left free since the last call (or,
// the first time, since it was made); negative when it cannot be told yet.
using FreeProcessors = std::function<double()>;

// Each processor's counters tick every 10 ms: a span of 100 ms on each is the least that says
// how much of it others took.
inline constexpr std::uint64_t kShortestCounterSpanNs = 100'000'000;
// The processors left free from the system's counters, read through `read_counters` (cpu_times()
// in the program) now and at each asking: all `processors` less the share others took since the
// last asking that said something. Unknown (negative) while the counters cannot be read or too
// little time has passed.
FreeProcessors free_processors_from(std::function<CpuTimes()> read_counters, int processors);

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
    // The machine is asked at the first frame, then at the end of the first window this long
    // after the last asking: long enough for the system's processor counters (ticks of 10 ms)
    // to say something.
    static constexpr std::int64_t kProbeNs = 250'000'000;
    // The drawing thread takes a processor, the present thread a share of a second, and the
    // window system works between them; with less left free the two threads wait for each other.
    static constexpr double kThreadNeedsFree = 1.25;

    // Without `free_processors` the machine is taken to be free.
    explicit PresentChooser(FreeProcessors free_processors = {});

    // Called as each frame is handed over, with a monotonic time in nanoseconds; says how that
    // frame goes. The time from one call to the next is the cost of the path the first chose.
    PresentPath next(std::int64_t now_ns);

    PresentPath kept() const { return kept_; }
    // Whether the last asking found too few processors free for the thread.
    bool machine_busy() const { return busy_; }
    // For a caller that stops handing frames over while the machine is busy: asks the machine
    // again when an asking is due (no frame is counted) and says whether it is still busy.
    bool still_busy(std::int64_t now_ns);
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
    void ask_machine(std::int64_t now_ns);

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
    FreeProcessors free_processors_;
    bool busy_ = false;
    bool asked_ = false;
    std::int64_t asked_ns_ = 0;  // when the machine was last asked
};

}  // namespace host
