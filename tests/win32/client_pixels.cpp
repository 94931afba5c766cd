/*
 * Reads back the 800 x 600 client area of a native window as 32-bit pixels, and shows a 16-bit
 * RGB555 picture through the system's own DIB path, so tests can set a backend's frames beside
 * what the system makes of the same picture. read_client copies the window into a 32-bit DIB
 * section. put_dib16 sends the 16-bit picture straight to the window's device context.
 * as_the_system_shows runs those two in order, so it overwrites the window. first_difference
 * compares two read-backs.
 */
#include "win32/client_pixels.h"

#include "host/win32/windows_api.h"

namespace win32test {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;

BITMAPINFO top_down(WORD bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    // A negative height makes the DIB top-down, so pixel i lies at row i / 800 and column i % 800.
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bits;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

std::vector<std::uint32_t> read_client(HWND__* native) {
    std::vector<std::uint32_t> out;
    BITMAPINFO info = top_down(32);
    void* bits = nullptr;
    ::HDC window = GetDC(native);
    ::HDC memory = CreateCompatibleDC(window);
    HBITMAP dib = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib != nullptr) {
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, kWidth, kHeight, window, 0, 0, SRCCOPY);
        // GDI may batch the blit; flushing makes it finish before the section's memory is copied
        // out.
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        out.assign(p, p + kPixels);
        SelectObject(memory, old);
        DeleteObject(dib);
    }
    DeleteDC(memory);
    ReleaseDC(native, window);
    return out;
}

void put_dib16(HWND__* native, const std::uint16_t* picture) {
    BITMAPINFO info = top_down(16);
    ::HDC dc = GetDC(native);
    SetDIBitsToDevice(dc, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, picture, &info, DIB_RGB_COLORS);
    ReleaseDC(native, dc);
}

std::vector<std::uint32_t> as_the_system_shows(HWND__* native, const std::uint16_t* picture) {
    put_dib16(native, picture);
    return read_client(native);
}

long first_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.empty() || a.size() != b.size()) return -2;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The top byte of a 32-bit read-back carries nothing the screen shows.
        if ((a[i] ^ b[i]) & 0x00FFFFFFu) return static_cast<long>(i);
    }
    return -1;
}

}  // namespace win32test
