// Puts the program's RGB555 frames on a window as a 32-bit DIB of our own converting: the
// system's conversion of a 16-bit DIB costs several times ours (bench-limit.exe: under Wine a
// ready 32-bit frame reaches the window four to five times as fast as a ready 16-bit one). With
// the second thread on, a frame is converted while the program draws the next one; the window
// itself is only drawn on from the caller's thread, the window's own, so that no call into the
// window system ever waits on a thread that is waiting for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

struct HWND__;

namespace host {

// Whether frames are converted on a second thread: only with TESKARN_PRESENT_THREADS=1 (any
// machine); unset or 0, on the calling thread.
bool present_thread_wanted();

// Converts RGB555 frames into 32-bit ones on a thread of its own, in bands of rows; whoever
// waits for a frame takes the bands the thread has not reached yet.
class BandConverter {
  public:
    static constexpr int kBandRows = 20;

    BandConverter();
    ~BandConverter();  // lets a started frame finish, then ends the thread
    BandConverter(const BandConverter&) = delete;
    BandConverter& operator=(const BandConverter&) = delete;

    // Hands a frame to the thread; the one before must have been finished. `dst` holds
    // width x height packed 32-bit pixels.
    void start(const std::uint16_t* src, int width, int height, std::uint32_t* dst);
    // Converts what the thread has not taken, then waits for the rest. When this returns the
    // thread no longer reads the source nor writes the destination.
    void finish();
    bool busy() const { return busy_; }

  private:
    struct Job {
        const std::uint16_t* src = nullptr;
        int width = 0;
        int height = 0;
        std::uint32_t* dst = nullptr;
    };
    void run();
    // The next band of generation `generation`, -1 when none is left.
    int claim(std::uint32_t generation, int bands);
    void convert_bands(const Job& job, std::uint32_t generation, int bands);

    std::mutex mutex_;
    std::condition_variable wake_;  // a new frame, or stop
    std::condition_variable done_;  // every band of the frame converted
    Job job_;
    std::uint32_t generation_ = 0;
    int bands_ = 0;
    bool stop_ = false;
    bool busy_ = false;  // the caller's view: started and not finished
    // Generation in the top half, next band in the bottom: a late thread of an old frame can
    // never take a band of a new one.
    std::atomic<std::uint64_t> next_{0};
    std::atomic<int> converted_{0};
    std::atomic<std::uint32_t> posted_{0};  // generation_, for looking without the lock
    std::thread thread_;                    // last: starts once everything above exists
};

class DibPresenter {
  public:
    // `thread`: convert frames started with start() on a second thread.
    explicit DibPresenter(bool thread);
    ~DibPresenter();  // puts a frame still on its way on its window
    DibPresenter(const DibPresenter&) = delete;
    DibPresenter& operator=(const DibPresenter&) = delete;

    // Puts the top-down width x height RGB555 picture unscaled at (0, 0) of the window's client
    // area now, after a frame still on its way.
    void present(HWND__* window, const std::uint16_t* pixels, int width, int height);
    // Like present(), but with the thread on the frame is converted in the background and
    // reaches the window at finish() or the next start() or present(); the caller leaves the
    // pixels untouched until then.
    void start(HWND__* window, const std::uint16_t* pixels, int width, int height);
    // Puts the frame start() began on its window; nothing is read from its pixels afterwards.
    void finish();
    bool thread() const { return thread_wanted_; }
    void set_thread(bool on);
    bool busy() const { return in_flight_; }
    // Frames put on a window so far (read from any thread).
    std::uint32_t frames_put() const { return frames_put_.load(std::memory_order_acquire); }

  private:
    // The 32-bit frame, reallocated only when the size changes.
    std::uint32_t* frame_memory(int width, int height);
    void put(HWND__* window, int width, int height);

    bool thread_wanted_;
    std::unique_ptr<BandConverter> converter_;  // made with the first frame it converts
    std::unique_ptr<std::uint32_t[]> frame_;
    int frame_width_ = 0;
    int frame_height_ = 0;
    bool in_flight_ = false;
    HWND__* window_ = nullptr;  // of the frame in flight
    std::atomic<std::uint32_t> frames_put_{0};
};

}  // namespace host
