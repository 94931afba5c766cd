// Puts the program's RGB555 frames on a window as a 32-bit DIB of our own converting: the
// system's conversion of a 16-bit DIB costs several times ours (bench-limit.exe: under Wine a
// ready 32-bit frame reaches the window four to five times as fast as a ready 16-bit one). With
// the second thread on, a frame is converted while the program draws the next one; the window
// itself is only drawn on from the caller's thread, the window's own, so that no call into the
// window system ever waits on a thread that is waiting for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "host/frame_in_flight.h"

struct HWND__;

namespace host {

// Whether frames are converted on a second thread: only with TESKARN_PRESENT_THREADS=1 (any
// machine); unset or 0, on the calling thread.
bool present_thread_wanted();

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
    bool busy() const { return in_flight_.in_flight(); }
    // Frames put on a window so far (read from any thread).
    std::uint32_t frames_put() const { return frames_put_.load(std::memory_order_acquire); }

  private:
    // The 32-bit frame, reallocated only when the size changes.
    std::uint32_t* frame_memory(int width, int height);
    void put(HWND__* window, int width, int height);

    bool thread_wanted_;
    std::unique_ptr<std::uint32_t[]> frame_;
    int frame_width_ = 0;
    int frame_height_ = 0;
    FrameInFlight in_flight_;  // its target is the frame's window
    std::atomic<std::uint32_t> frames_put_{0};
};

}  // namespace host
