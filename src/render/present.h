// Copies the back buffer unscaled to the window's client area at (0, 0).
#pragma once

#include "host/host.h"
#include "render/back_buffer.h"

void paint_to_dc(const BackBuffer& bb, host::HDC dc);
void present_to_window(host::HWND hwnd, const BackBuffer& bb);

// For loops whose every frame repaints the whole back buffer (the measured pass). Where the
// backend presents in the background, the frame is handed on as it is and the back buffer
// moves to a second block, so the next frame is drawn while this one is converted; the block
// then holds an older picture, which the loop paints over. Each frame reaches the window, in
// order, before the one after it is handed on. Elsewhere this is present_to_window.
void present_full_frame_to_window(host::HWND hwnd, BackBuffer& bb);
// Ends such a loop over `bb`: waits until the last frame handed on is on the window and puts
// it back into the back buffer, as after present_to_window. Also right after a frame the loop
// gives up on (a quit).
void bring_back_last_frame(BackBuffer& bb);
