#include "render/present.h"

void paint_to_dc(const BackBuffer& bb, host::HDC dc) {
    if (bb.block == nullptr || dc == nullptr || dc->hwnd == nullptr) return;
    host::backend().present(dc->hwnd, bb.pixels, bb.width, bb.height);
}

void present_to_window(host::HWND hwnd, const BackBuffer& bb) {
    if (bb.block == nullptr || hwnd == nullptr) return;
    host::HDC dc = host::get_dc(hwnd);
    paint_to_dc(bb, dc);
    host::release_dc(hwnd, dc);
}
