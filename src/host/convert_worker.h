// A second thread that converts a frame into the window's memory while the program draws the
// next one. The picture is cut into bands of rows; the thread takes bands one by one, and the
// thread that waits for the frame takes the bands left over, so nobody idles while work remains.
// It touches no window-system object: it only reads the RGB555 pixels and writes the 32-bit
// ones it is given, so every presenter of every platform hands its frames to it alike.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "host/pixel_convert.h"

namespace host {

struct ConvertJob {
    const std::uint16_t* src = nullptr;
    int src_pitch = 0;  // pixels between source rows
    int width = 0;
    int height = 0;
    void* dst = nullptr;
    int dst_pitch = 0;  // bytes between destination rows
    Rgb32Order order = Rgb32Order::argb8888;
};

// The whole job on the calling thread.
void convert(const ConvertJob& job);

// Whether the thread may look for the next job before sleeping. Looking costs a processor; it
// pays only while this thread has one to itself. Once the scheduler has switched the thread out
// against its will (another thread of the machine wanted the processor), looking would take
// time from the drawing thread or from another program, so the thread sleeps between jobs for
// the next kQuietJobs jobs, then tries again.
class LookPolicy {
  public:
    static constexpr int kQuietJobs = 64;
    // `switches`: the thread's involuntary context switches so far, read before each job.
    bool look(long switches);

  private:
    long last_ = -1;
    int quiet_ = 0;  // jobs left before looking again
};

class ConvertWorker {
  public:
    static constexpr int kBandRows = 20;

    ConvertWorker();
    ~ConvertWorker();  // lets a started job finish, then ends the thread
    ConvertWorker(const ConvertWorker&) = delete;
    ConvertWorker& operator=(const ConvertWorker&) = delete;

    // Hands a job to the thread; the previous one must have been finished.
    void start(const ConvertJob& job);
    // Converts what the thread has not taken yet, then waits for the rest. When this returns
    // the thread no longer reads the source nor writes the destination.
    void finish();
    bool busy() const { return busy_; }

  private:
    void run();
    // Claims the next band of generation `generation`, -1 when there is none left.
    int claim(std::uint32_t generation, int bands);
    void convert_bands(const ConvertJob& job, std::uint32_t generation, int bands);

    std::mutex mutex_;
    std::condition_variable wake_;  // a new job, or stop
    std::condition_variable done_;  // every band of the job converted
    ConvertJob job_;
    std::uint32_t generation_ = 0;
    int bands_ = 0;
    bool stop_ = false;
    bool busy_ = false;  // the caller's view: started and not finished
    // Generation in the top half, next band in the bottom: a late thread of an old job can never
    // take a band of a new one.
    std::atomic<std::uint64_t> next_{0};
    std::atomic<int> converted_{0};
    std::atomic<std::uint32_t> posted_{0};  // generation_, for looking without the lock
    std::thread thread_;                    // last: starts once everything above exists
};

}  // namespace host
