// The main window's native handle once it exists: the owner of every message box.
#pragma once

#include "host/host.h"

extern host::HWND g_main_window_handle;
