/*
 * Gives the benchmark a bare GDI window per BareLoop and several ways of putting an 800 x 600
 * frame onto it. The constructor creates the hidden window, both bitmap headers and a 32-bit DIB
 * section selected into a memory context. show(true) then takes the window's device context, which
 * frame, frame_floor and frame_through_section draw through, so it must come before them. Only
 * frame_fetching_dc gets its own context each time. Every frame method ends by draining the
 * thread's messages.
 */
#include "bare_loop.h"

#include <vector>

#include "host/pixel_convert.h"
#include "host/win32/windows_api.h"
#include "support/floor_frame.h"

struct BareLoop::Native {
    ::HWND window = nullptr;
    ::HDC dc = nullptr;  // held while shown: the floor fetches no context per frame
    // These are the headers for the 16-bit and 32-bit puts, both top-down at the window's size.
    BITMAPINFO info16{};
    BITMAPINFO info32{};
    ::HDC memory_dc = nullptr;  // holds the section
    ::HBITMAP section = nullptr;
    ::HGDIOBJ memory_dc_bitmap = nullptr;  // the one the memory context came with
    // This is the section's pixel memory, written by frame_through_section and freed along with
    // the section.
    void* section_bits = nullptr;
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> floor_buffer;  // floor_frame's 16-bit copy
    std::vector<std::uint32_t> floor_image;   // and its 32-bit frame
};

namespace {

void drain() {
    ::MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // A WM_QUIT is dropped instead of dispatched, so the drain keeps going until the queue is
        // empty.
        if (m.message == WM_QUIT) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void describe(BITMAPINFO& info, int width, int height, WORD bits) {
    BITMAPINFOHEADER& h = info.bmiHeader;
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = -height;  // top-down, as the program's back buffer
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = BI_RGB;
}

}  // namespace

BareLoop::BareLoop(int x, int y, int width, int height, bool own_dc)
    : native_(std::make_unique<Native>()) {
    WNDCLASSW wc{};
    wc.style = own_dc ? CS_OWNDC : 0;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    // Class styles belong to the class, so the CS_OWNDC window needs a class name of its own.
    wc.lpszClassName = own_dc ? L"TeskarnLimitBareOwnDc" : L"TeskarnLimitBare";
    RegisterClassW(&wc);
    ::RECT r{x, y, x + width, y + height};
    // Grows the rectangle to the outer window size whose client area is width x height at (x, y).
    AdjustWindowRectEx(&r, WS_POPUP, FALSE, 0);
    native_->window =
        CreateWindowExW(0, wc.lpszClassName, L"bare", WS_POPUP, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    native_->width = width;
    native_->height = height;
    describe(native_->info16, width, height, 16);
    describe(native_->info32, width, height, 32);
    native_->memory_dc = CreateCompatibleDC(nullptr);
    native_->section = CreateDIBSection(native_->memory_dc, &native_->info32, DIB_RGB_COLORS,
                                        &native_->section_bits, nullptr, 0);
    // The section is selected only when both objects exist. The bitmap it replaces is kept for the
    // destructor, and ok() reads it as the sign that both were made.
    if (native_->memory_dc != nullptr && native_->section != nullptr)
        native_->memory_dc_bitmap = SelectObject(native_->memory_dc, native_->section);
}

BareLoop::~BareLoop() {
    // The original bitmap goes back into the memory context first, because a bitmap still selected
    // into a context cannot be deleted.
    if (native_->memory_dc_bitmap != nullptr)
        SelectObject(native_->memory_dc, native_->memory_dc_bitmap);
    if (native_->section != nullptr) DeleteObject(native_->section);
    if (native_->memory_dc != nullptr) DeleteDC(native_->memory_dc);
    if (native_->dc != nullptr) ReleaseDC(native_->window, native_->dc);
    if (native_->window != nullptr) DestroyWindow(native_->window);
}

bool BareLoop::ok() const {
    return native_->window != nullptr && native_->memory_dc_bitmap != nullptr;
}

void BareLoop::show(bool on) {
    // A context held from an earlier show is released first, so showing twice does not hold two
    // contexts.
    if (native_->dc != nullptr) {
        ReleaseDC(native_->window, native_->dc);
        native_->dc = nullptr;
    }
    // SW_SHOWNA shows the window without activating it, leaving the focus where it was.
    ShowWindow(native_->window, on ? SW_SHOWNA : SW_HIDE);
    if (on) {
        SetWindowPos(native_->window, HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        native_->dc = GetDC(native_->window);
    }
    drain();
}

void BareLoop::frame(const std::uint16_t* pixels) {
    SetDIBitsToDevice(native_->dc, 0, 0, static_cast<DWORD>(native_->width),
                      static_cast<DWORD>(native_->height), 0, 0, 0,
                      static_cast<UINT>(native_->height), pixels, &native_->info16, DIB_RGB_COLORS);
    drain();
}

void BareLoop::frame(const std::uint32_t* pixels) {
    SetDIBitsToDevice(native_->dc, 0, 0, static_cast<DWORD>(native_->width),
                      static_cast<DWORD>(native_->height), 0, 0, 0,
                      static_cast<UINT>(native_->height), pixels, &native_->info32, DIB_RGB_COLORS);
    drain();
}

void BareLoop::frame_floor(const std::uint16_t* picture) {
    Native& n = *native_;
    const std::size_t pixels = static_cast<std::size_t>(n.width) * n.height;
    // The buffers are resized only when the window's pixel count changes, so steady frames
    // allocate nothing. The image rows are width * 4 bytes apart.
    if (n.floor_image.size() != pixels) {
        n.floor_buffer.resize(pixels);
        n.floor_image.resize(pixels);
    }
    bench::floor_pixel_work(picture, n.floor_buffer.data(), n.floor_image.data(), n.width * 4,
                            bench::FloorOrder::red_high);
    frame(n.floor_image.data());
}

void BareLoop::frame_fetching_dc(const std::uint32_t* pixels) {
    ::HDC dc = GetDC(native_->window);
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(native_->width),
                      static_cast<DWORD>(native_->height), 0, 0, 0,
                      static_cast<UINT>(native_->height), pixels, &native_->info32, DIB_RGB_COLORS);
    ReleaseDC(native_->window, dc);
    drain();
}

void BareLoop::frame_through_section(const std::uint16_t* pixels) {
    // GDI may still be reading the section from the last frame's copy.
    GdiFlush();
    // Source and destination strides are passed separately: width pixels in, and width * 4 bytes
    // out.
    host::convert_rgb555_image(pixels, native_->width, native_->width, native_->height,
                               native_->section_bits, native_->width * 4,
                               host::Rgb32Order::argb8888);
    BitBlt(native_->dc, 0, 0, native_->width, native_->height, native_->memory_dc, 0, 0, SRCCOPY);
    drain();
}
