#include "bare_loop.h"

#include "host/win32/windows_api.h"

struct BareLoop::Native {
    ::HWND window = nullptr;
    ::HDC dc = nullptr;  // held while shown: the floor fetches no context per frame
    BITMAPINFO info16{};
    BITMAPINFO info32{};
    int width = 0;
    int height = 0;
};

namespace {

void drain() {
    ::MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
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

BareLoop::BareLoop(int x, int y, int width, int height) : native_(std::make_unique<Native>()) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TeskarnLimitBare";
    RegisterClassW(&wc);
    ::RECT r{x, y, x + width, y + height};
    AdjustWindowRectEx(&r, WS_POPUP, FALSE, 0);
    native_->window =
        CreateWindowExW(0, wc.lpszClassName, L"bare", WS_POPUP, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    native_->width = width;
    native_->height = height;
    describe(native_->info16, width, height, 16);
    describe(native_->info32, width, height, 32);
}

BareLoop::~BareLoop() {
    if (native_->dc != nullptr) ReleaseDC(native_->window, native_->dc);
    if (native_->window != nullptr) DestroyWindow(native_->window);
}

bool BareLoop::ok() const {
    return native_->window != nullptr;
}

void BareLoop::show(bool on) {
    if (native_->dc != nullptr) {
        ReleaseDC(native_->window, native_->dc);
        native_->dc = nullptr;
    }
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
