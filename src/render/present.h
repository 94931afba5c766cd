// Copies the back buffer unscaled to the window's client area at (0, 0).
#pragma once

#include "host/host.h"
#include "render/back_buffer.h"

void paint_to_dc(const BackBuffer& bb, host::HDC dc);
void present_to_window(host::HWND hwnd, const BackBuffer& bb);
