#include "host/win32/dib_presenter.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>

#include "host/pixel_convert.h"
#include "host/win32/windows_api.h"

namespace host {
namespace {

// In a pass the next frame comes a fraction of a millisecond after the last one, and a thread
// woken from sleep starts late (under Wine every wake is a trip through the server): the thread
// looks for the next frame a while before it sleeps.
constexpr std::chrono::microseconds kLookForWork{2000};

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

// Off unless asked for: measured under Wine on an idle two-core machine, the frame converted on
// the drawing thread scored 13,333-19,515 against 10,458-13,469 with the second thread (the
// conversion is a small part of the frame here; the hand-over costs more than it saves).
bool present_thread_wanted() {
    const char* v = std::getenv("TESKARN_PRESENT_THREADS");
    return v != nullptr && v[0] != '\0' && std::atoi(v) > 0;
}

BandConverter::BandConverter() : thread_([this] { run(); }) {}

BandConverter::~BandConverter() {
    finish();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BandConverter::start(const std::uint16_t* src, int width, int height, std::uint32_t* dst) {
    if (busy_) finish();
    const int bands = height > 0 ? (height + kBandRows - 1) / kBandRows : 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = Job{src, width, height, dst};
        bands_ = bands;
        ++generation_;
        converted_.store(0, std::memory_order_relaxed);
        next_.store(static_cast<std::uint64_t>(generation_) << 32, std::memory_order_release);
        posted_.store(generation_, std::memory_order_release);
    }
    busy_ = true;
    wake_.notify_one();
}

int BandConverter::claim(std::uint32_t generation, int bands) {
    std::uint64_t n = next_.load(std::memory_order_acquire);
    for (;;) {
        const auto band = static_cast<int>(n & 0xFFFFFFFFu);
        if (static_cast<std::uint32_t>(n >> 32) != generation || band >= bands) return -1;
        if (next_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return band;
    }
}

void BandConverter::convert_bands(const Job& job, std::uint32_t generation, int bands) {
    const auto width = static_cast<std::size_t>(job.width);
    for (int band = claim(generation, bands); band >= 0; band = claim(generation, bands)) {
        const int first = band * kBandRows;
        const int rows = std::min(kBandRows, job.height - first);
        const std::size_t at = width * static_cast<std::size_t>(first);
        convert_rgb555_row(job.src + at, job.dst + at, width * static_cast<std::size_t>(rows),
                           Rgb32Order::argb8888);
        if (converted_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_all();
        }
    }
}

void BandConverter::finish() {
    if (!busy_) return;
    Job job;
    std::uint32_t generation;
    int bands;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job = job_;
        generation = generation_;
        bands = bands_;
    }
    convert_bands(job, generation, bands);
    // The thread's last band is a few microseconds away: look a while before sleeping.
    for (int i = 0; i < 1000 && converted_.load(std::memory_order_acquire) != bands; ++i) {
        spin_pause();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return converted_.load(std::memory_order_acquire) == bands; });
    busy_ = false;
}

void BandConverter::run() {
    std::uint32_t seen = 0;
    for (;;) {
        Job job;
        std::uint32_t generation;
        int bands;
        {
            const auto until = std::chrono::steady_clock::now() + kLookForWork;
            while (posted_.load(std::memory_order_acquire) == seen) {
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

DibPresenter::DibPresenter(bool thread) : thread_wanted_(thread) {}

DibPresenter::~DibPresenter() {
    finish();
}

std::uint32_t* DibPresenter::frame_memory(int width, int height) {
    if (!frame_ || width != frame_width_ || height != frame_height_) {
        frame_.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(width) * height]);
        frame_width_ = frame_ ? width : 0;
        frame_height_ = frame_ ? height : 0;
    }
    return frame_.get();
}

void DibPresenter::put(HWND__* window, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as the back buffer
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::HDC dc = GetDC(window);
    if (dc == nullptr) return;
    if (SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(height), frame_.get(), &info, DIB_RGB_COLORS) > 0)
        frames_put_.fetch_add(1, std::memory_order_acq_rel);
    ReleaseDC(window, dc);
}

void DibPresenter::present(HWND__* window, const std::uint16_t* pixels, int width, int height) {
    finish();
    if (window == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
    std::uint32_t* frame = frame_memory(width, height);
    if (frame == nullptr) return;
    convert_rgb555_image(pixels, width, width, height, frame, width * 4, Rgb32Order::argb8888);
    put(window, width, height);
}

void DibPresenter::start(HWND__* window, const std::uint16_t* pixels, int width, int height) {
    if (!thread_wanted_) {
        present(window, pixels, width, height);
        return;
    }
    finish();  // the frame before lands first, and frees the 32-bit frame for this one
    if (window == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
    std::uint32_t* frame = frame_memory(width, height);
    if (frame == nullptr) return;
    if (!converter_) converter_ = std::make_unique<BandConverter>();
    converter_->start(pixels, width, height, frame);
    window_ = window;
    in_flight_ = true;
}

void DibPresenter::finish() {
    if (!in_flight_) return;
    converter_->finish();
    in_flight_ = false;
    put(window_, frame_width_, frame_height_);
    window_ = nullptr;
}

void DibPresenter::set_thread(bool on) {
    // Asked again with the same answer, the frame in flight stays in flight (a caller that sets
    // it every frame would otherwise undo the overlap).
    if (on == thread_wanted_) return;
    finish();
    thread_wanted_ = on;
    if (!on) converter_.reset();
}

}  // namespace host
