/*
 * Maps the program's box kinds to the host's dialog types, shows the box through the backend with
 * the main window as owner, and folds the answer into 0, 1 or -1; the formatted helper builds its
 * text first and shows it as an OK box.
 */
#include "core/message_box.h"

#include <cstdarg>
#include <cstdio>

#include "core/main_window_handle.h"
#include "core/status.h"
#include "host/host.h"

namespace {

std::uint32_t message_box_type(int kind) {
    std::uint32_t type;
    switch (kind & kBoxButtonsMask) {
        case kBoxOk:
            type = host::MB_OK;
            break;
        case kBoxYesNo:
            type = host::MB_YESNO;
            break;
        case kBoxOkCancel:
            type = host::MB_OKCANCEL;
            break;
        case kBoxYesNoCancel:
            type = host::MB_YESNOCANCEL;
            break;
        default:
            // Kinds 4 to 15 go to the system as they are, any icon bits left raw, without the icon
            // mapping below.
            return static_cast<std::uint32_t>(kind);
    }
    if (kind & kBoxWarningIcon) type |= host::MB_ICONEXCLAMATION;
    if (kind & kBoxQuestionIcon) type |= host::MB_ICONQUESTION;
    if (kind & kBoxErrorIcon) type |= host::MB_ICONHAND;
    return type;
}

}  // namespace

host::HWND g_main_window_handle = nullptr;

int show_message_box(int kind, const char* text, const char* caption) {
    host::DialogRequest request;
    request.kind = host::DialogRequest::Kind::message_box;
    request.type = message_box_type(kind);
    // A null caption or text is shown as an empty one.
    request.caption = caption ? caption : "";
    request.text = text ? text : "";
    int answer = host::backend().show_dialog(g_main_window_handle, request);
    // Cancel, a closed box and every other answer fall through to -1.
    if (answer == host::IDOK || answer == host::IDYES) return 0;
    if (answer == host::IDNO) return 1;
    return -1;
}

void show_formatted_message(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);  // an over-long text is cut
    va_end(args);
    show_message_box(kBoxOk, buffer, window_title());
}
