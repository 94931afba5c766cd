// What a native window shows, read back, and the system's own way of showing an RGB555 picture,
// for tests that compare the two. Free of the window system's headers, so that tests of the
// program's own window types can use it too.
#pragma once

#include <cstdint>
#include <vector>

struct HWND__;

namespace win32test {

// The 800 x 600 client area as the window system has it, 32-bit top-down; empty if unreadable.
std::vector<std::uint32_t> read_client(HWND__* native);

// Puts an 800 x 600 top-down RGB555 picture on the window as a 16-bit DIB, converted by the
// system itself.
void put_dib16(HWND__* native, const std::uint16_t* picture);

// How the system itself shows the picture as a 16-bit DIB on this window (which it overwrites):
// put_dib16, then read_client.
std::vector<std::uint32_t> as_the_system_shows(HWND__* native, const std::uint16_t* picture);

// Index of the first pixel where two read-backs differ; -1 when they are equal, -2 when either
// is empty or their sizes differ.
long first_difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

}  // namespace win32test
