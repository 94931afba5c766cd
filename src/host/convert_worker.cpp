#include "host/convert_worker.h"

#include <algorithm>
#include <chrono>

#include "host/thread_switches.h"

namespace host {
namespace {

constexpr std::chrono::microseconds kLookForWork{2000};

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void convert_rows(const ConvertJob& job, int first, int last) {
    auto* dst = static_cast<unsigned char*>(job.dst) + std::size_t(job.dst_pitch) * first;
    convert_rgb555_image(job.src + std::size_t(job.src_pitch) * first, job.src_pitch, job.width,
                         last - first, dst, job.dst_pitch, job.order);
}

void convert_band(const ConvertJob& job, int band) {
    const int first = band * ConvertWorker::kBandRows;
    convert_rows(job, first, std::min(first + ConvertWorker::kBandRows, job.height));
}

}  // namespace

void convert(const ConvertJob& job) {
    convert_rows(job, 0, job.height);
}

bool LookPolicy::look(long switches) {
    const bool switched = last_ >= 0 && switches != last_;
    last_ = switches;
    if (switched) {
        quiet_ = kQuietJobs;
        return false;
    }
    if (quiet_ > 0) {
        --quiet_;
        return false;
    }
    return true;
}

ConvertWorker::ConvertWorker() : thread_([this] { run(); }) {}

ConvertWorker::~ConvertWorker() {
    finish();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void ConvertWorker::start(const ConvertJob& job) {
    if (busy_) finish();
    const int bands = job.height > 0 ? (job.height + kBandRows - 1) / kBandRows : 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = job;
        bands_ = bands;
        ++generation_;
        converted_.store(0, std::memory_order_relaxed);
        next_.store(static_cast<std::uint64_t>(generation_) << 32, std::memory_order_release);
        posted_.store(generation_, std::memory_order_release);
    }
    busy_ = true;
    wake_.notify_one();
}

int ConvertWorker::claim(std::uint32_t generation, int bands) {
    std::uint64_t n = next_.load(std::memory_order_acquire);
    for (;;) {
        const auto band = static_cast<int>(n & 0xFFFFFFFFu);
        if (static_cast<std::uint32_t>(n >> 32) != generation || band >= bands) return -1;
        if (next_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return band;
    }
}

void ConvertWorker::convert_bands(const ConvertJob& job, std::uint32_t generation, int bands) {
    for (int band = claim(generation, bands); band >= 0; band = claim(generation, bands)) {
        convert_band(job, band);
        if (converted_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_all();
        }
    }
}

void ConvertWorker::finish() {
    if (!busy_) return;
    ConvertJob job;
    std::uint32_t generation;
    int bands;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job = job_;
        generation = generation_;
        bands = bands_;
    }
    convert_bands(job, generation, bands);
    // The thread's last band is a few microseconds away: look a while before sleeping (giving
    // up the processor instead would hand it to another program on a busy machine).
    for (int i = 0; i < 1000 && converted_.load(std::memory_order_acquire) != bands; ++i) {
        spin_pause();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return converted_.load(std::memory_order_acquire) == bands; });
    busy_ = false;
}

void ConvertWorker::run() {
    std::uint32_t seen = 0;
    LookPolicy policy;
    for (;;) {
        ConvertJob job;
        std::uint32_t generation;
        int bands;
        {
            // In a pass the next frame comes a fraction of a millisecond after this one: look
            // for it a while before sleeping. On an idle machine a thread woken from sleep
            // started late enough that the main thread converted most of the frame itself
            // (measured: the thread then lost frames against no thread at all; looking, it
            // gains them). On a busy one looking took the drawing thread's time (LookPolicy).
            const bool look = policy.look(thread_involuntary_switches());
            const auto until = std::chrono::steady_clock::now() + kLookForWork;
            while (look && posted_.load(std::memory_order_acquire) == seen) {
                for (int i = 0; i < 64; ++i) spin_pause();
                if (std::chrono::steady_clock::now() >= until) break;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            job = job_;
            generation = generation_;
            bands = bands_;
        }
        convert_bands(job, generation, bands);
    }
}

}  // namespace host
