// The window system's own headers, for the Windows backend's sources only.
//
// Include this after every host header: those headers define our message, key and style
// constants under the names the window system's headers turn into macros. Included last, the
// macros carry the same values, and a qualified use such as host::WM_PAINT fails to compile
// instead of meaning something else.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>
