/*
 * Shows the box a second start of the program brings up. The dialog procedure puts the wide text,
 * passed as the dialog's init parameter, into the text control and centres the box on the screen.
 * OK and the close box both end it with the same code.
 */
#include "host/win32/already_running_dialog.h"

#include "host/win32/resource_ids.h"
#include "host/win32/wide_text.h"

#include "host/win32/windows_api.h"

namespace host {
namespace {

constexpr INT_PTR kClosed = 2;

INT_PTR CALLBACK already_running_procedure(::HWND dialog, UINT message, ::WPARAM w, ::LPARAM l) {
    switch (message) {
        case WM_INITDIALOG: {
            SetDlgItemTextW(dialog, TESKARN_IDC_MESSAGE_TEXT, reinterpret_cast<const wchar_t*>(l));
            ::RECT r;
            GetWindowRect(dialog, &r);
            // Centres by halving the spare room, so a 1920-pixel screen and a 400-pixel box give x
            // = 760.
            const int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
            const int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
            SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(w) == IDOK) EndDialog(dialog, kClosed);
            return TRUE;
        case WM_CLOSE:
            EndDialog(dialog, kClosed);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

int show_already_running_dialog(const std::string& text) {
    // The text is Shift-JIS whatever the user's code page: put in through the wide call.
    const std::wstring wide_text = cp932_to_wide(text);
    // wide_text lives until the modal call returns, so the pointer passed as the init parameter is
    // still valid when WM_INITDIALOG reads it.
    const INT_PTR result = DialogBoxParamW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TESKARN_IDD_ALREADY_RUNNING), nullptr,
        already_running_procedure, reinterpret_cast<::LPARAM>(wide_text.c_str()));
    // Any other result, including the failure value of DialogBoxParamW, comes back as -1.
    return result == kClosed ? static_cast<int>(kClosed) : -1;
}

}  // namespace host
