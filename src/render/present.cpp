#include "render/present.h"

#include <cstring>
#include <utility>

#include "core/owned_buffer.h"

namespace {

// The loop of full frames in progress: whose back buffer, its second block, and the frame on
// its way to the window (the picture the window is to show).
// The two blocks take turns: whichever is not the back buffer's is the spare, owned here until
// it becomes the back buffer's again (the back buffer frees its own block).
struct FullFrames {
    BackBuffer* bb = nullptr;
    host::HWND hwnd = nullptr;
    Block spare_block;
    std::uint16_t* spare_pixels = nullptr;
    const std::uint16_t* latest = nullptr;
};
FullFrames g_full;

void swap_blocks(BackBuffer& bb) {
    const std::uint16_t* old_pixels = bb.pixels;
    std::uint8_t* shown = bb.block;
    bb.block = g_full.spare_block.release();
    g_full.spare_block.reset(shown);
    std::swap(bb.pixels, g_full.spare_pixels);
    if (g_back_buffer_surface.pixels == old_pixels) g_back_buffer_surface.pixels = bb.pixels;
}

bool begin_full_frames(host::HWND hwnd, BackBuffer& bb) {
    const std::size_t bytes = kBitmapHeaderSize + kBackBufferBytes;
    Block block(allocate_block(bytes));
    if (block == nullptr) return false;  // then frames go one after the other
    std::memcpy(block.get(), bb.block, bytes);
    auto* pixels = reinterpret_cast<std::uint16_t*>(block.get() + kBitmapHeaderSize);
    g_full = FullFrames{&bb, hwnd, std::move(block), pixels, nullptr};
    return true;
}

// Ends the loop keeping the frame just drawn in the back buffer (bring_back_last_frame keeps the
// frame last handed over instead).
void leave_full_frames() {
    host::backend().finish_present();
    g_full = FullFrames{};  // frees the spare block
}

}  // namespace

void paint_to_dc(const BackBuffer& bb, host::HDC dc) {
    if (bb.block == nullptr || dc == nullptr || dc->hwnd == nullptr) return;
    // Mid-loop the back buffer is behind the window: a repaint shows the latest frame.
    const std::uint16_t* pixels =
        g_full.bb == &bb && g_full.latest != nullptr ? g_full.latest : bb.pixels;
    host::backend().present(dc->hwnd, pixels, bb.width, bb.height);
}

void present_to_window(host::HWND hwnd, const BackBuffer& bb) {
    if (bb.block == nullptr || hwnd == nullptr) return;
    host::HDC dc = host::get_dc(hwnd);
    paint_to_dc(bb, dc);
    host::release_dc(hwnd, dc);
}

void present_full_frame_to_window(host::HWND hwnd, BackBuffer& bb) {
    if (bb.block == nullptr || hwnd == nullptr) return;
    if (g_full.bb != nullptr && (g_full.bb != &bb || g_full.hwnd != hwnd))
        bring_back_last_frame(*g_full.bb);
    if (!host::backend().presents_in_background()) {
        // The backend stopped presenting in the background mid-loop (a busy machine): the
        // frame just drawn goes on from one block, one frame after the other.
        if (g_full.bb == &bb) leave_full_frames();
        present_to_window(hwnd, bb);
        return;
    }
    if (g_full.bb == nullptr && !begin_full_frames(hwnd, bb)) {
        present_to_window(hwnd, bb);
        return;
    }
    // The backend puts the frame before on the window, then starts this one.
    host::backend().present_async(hwnd, bb.pixels, bb.width, bb.height);
    g_full.latest = bb.pixels;
    swap_blocks(bb);
}

void bring_back_last_frame(BackBuffer& bb) {
    if (g_full.bb != &bb) return;
    host::backend().finish_present();
    if (g_full.latest != nullptr && bb.pixels != g_full.latest) swap_blocks(bb);
    g_full = FullFrames{};
}
