#include "host/win32/dib_presenter.h"

#include <cstdlib>
#include <new>

#include "host/pixel_convert.h"
#include "host/win32/windows_api.h"

namespace host {
// Off unless asked for: measured under Wine on an idle two-core machine, the frame converted on
// the drawing thread scored 13,333-19,515 against 10,458-13,469 with the second thread (the
// conversion is a small part of the frame here; the hand-over costs more than it saves).
bool present_thread_wanted() {
    const char* v = std::getenv("TESKARN_PRESENT_THREADS");
    return v != nullptr && v[0] != '\0' && std::atoi(v) > 0;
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
    in_flight_.start(
        ConvertJob{pixels, width, width, height, frame, width * 4, Rgb32Order::argb8888},
        reinterpret_cast<std::uintptr_t>(window));
}

void DibPresenter::finish() {
    if (const auto window = in_flight_.finish())
        put(reinterpret_cast<HWND__*>(*window), frame_width_, frame_height_);
}

void DibPresenter::set_thread(bool on) {
    // Asked again with the same answer, the frame in flight stays in flight (a caller that sets
    // it every frame would otherwise undo the overlap).
    if (on == thread_wanted_) return;
    finish();
    thread_wanted_ = on;
}

}  // namespace host
