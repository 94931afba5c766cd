// The program's resources as Windows uses them: the window class shows icon 110 (each size
// the drawn picture, not another size scaled), and the already-running box comes up from
// dialog 106 with its two controls laid out in dialog units.
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/program_icon.h"
#include "host/win32/already_running_dialog.h"
#include "host/win32/resource_ids.h"
#include "host/win32/win32_backend.h"

#include <gtest/gtest.h>

#include "host/win32/windows_api.h"

namespace {

// Loads with LR_SHARED, so the system hands back its cached handle for each resource and size; the
// class-icon test compares handles for equality, which works because repeated loads return that
// same handle, and such handles are left undestroyed.
HICON shared_icon(int width, int height) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                         MAKEINTRESOURCEW(TESKARN_IDI_PROGRAM), IMAGE_ICON, width,
                                         height, LR_SHARED));
}

// The icon's colour pixels as ARGB, top-down; empty when it has none of `size` square.
std::vector<std::uint32_t> icon_pixels(HICON icon, int size) {
    // GetIconInfo makes copies of the colour and mask bitmaps, which are deleted below once read;
    // if it fails, the function returns empty before anything is allocated.
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = size;
    // A negative height asks GetDIBits for top-down rows, so the vector starts at the icon's top
    // row.
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    ::HDC dc = GetDC(nullptr);
    // Reads only when the colour bitmap is exactly size by size; for a 32 request answered with a
    // 48 × 48 bitmap, rows stays 0 and the vector is cleared below.
    const int rows = bm.bmWidth == size && bm.bmHeight == size
                         ? GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(size), pixels.data(),
                                     &bi, DIB_RGB_COLORS)
                         : 0;
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // GetDIBits returns the rows it copied; anything short of size, including 0 on failure or on a
    // size mismatch, empties the vector rather than return it partly filled.
    if (rows != size) pixels.clear();
    return pixels;
}

TEST(ProgramIcon, EverySizeOfResource110IsTheDrawnPictureAtThatSize) {
    for (int size : {16, 20, 24, 32, 40, 48, 64, 96, 128, 256}) {
        SCOPED_TRACE(size);
        // Loaded without LR_SHARED, so each size gets its own handle, which is destroyed as soon
        // as its pixels are read.
        HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                                   MAKEINTRESOURCEW(TESKARN_IDI_PROGRAM),
                                                   IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        const std::vector<std::uint32_t> got = icon_pixels(icon, size);
        DestroyIcon(icon);
        // A size missing from the file comes back scaled from another one and differs.
        EXPECT_TRUE(got == host::draw_program_icon(size));
    }
}

TEST(ProgramIcon, WindowClassShowsResource110) {
    host::reset();
    host::Win32Backend backend;
    ASSERT_TRUE(backend.ok()) << backend.error();
    host::set_backend(&backend);
    host::WNDCLASSEX wc;
    // Default processing: on Windows a window whose procedure refuses WM_NCCREATE is never made.
    wc.lpfnWndProc = host::def_window_proc;
    wc.lpszClassName = "icon test";
    wc.hIcon = TESKARN_IDI_PROGRAM;
    host::register_class(wc);
    host::HWND hwnd = host::create_window(0, "icon test", "icon", WS_POPUP | WS_CAPTION, 0, 0, 160,
                                          120, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ::HWND native = backend.native_window(hwnd);
    ASSERT_NE(native, nullptr);

    // The class slots and WM_GETICON are both held to the shared handles at the system's large and
    // small icon metrics, so all four checks compare handle values.
    const HICON big = shared_icon(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    const HICON small = shared_icon(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(native, GCLP_HICON)), big);
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(native, GCLP_HICONSM)), small);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(native, WM_GETICON, ICON_BIG, 0)), big);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(native, WM_GETICON, ICON_SMALL, 0)), small);

    // The window goes before the backend is reset and detached, the same order the other tests
    // here end in.
    host::destroy_window(hwnd);
    host::reset();
    host::set_backend(nullptr);
}

// What the test's timer saw of the dialog while it was up, and what it did to it.
struct DialogVisit {
    // A script consumed one entry per timer tick; next counts how many entries have been posted so
    // far.
    std::vector<UINT> then;  // messages posted to the dialog, one per tick, in order
    std::size_t next = 0;
    // Set on the first tick that finds the dialog, so everything recorded below is captured only
    // once.
    bool seen = false;
    std::wstring caption, text, ok_text, ok_class, text_class, face;
    LONG ok_style = 0, text_style = 0;
    ::RECT client{}, ok{}, text_rect{}, want_client{0, 0, 199, 109}, want_ok{75, 88, 125, 102},
        want_text{7, 7, 192, 83};
    ::RECT window{};
};
// The timer callback takes no user data, so the test points this at its local DialogVisit for the
// length of the modal call and clears it afterwards.
DialogVisit* g_visit = nullptr;

// "#32770" is the system's dialog class; returning FALSE stops EnumThreadWindows at the first
// visible one, after its handle has been written through the LPARAM.
BOOL CALLBACK find_dialog(::HWND w, ::LPARAM out) {
    wchar_t name[16] = {};
    GetClassNameW(w, name, 16);
    if (std::wstring(name) == L"#32770" && IsWindowVisible(w)) {
        *reinterpret_cast<::HWND*>(out) = w;
        return FALSE;
    }
    return TRUE;
}

// Reads at most 255 characters plus the terminator; longer text is cut, and a failed read leaves
// the zeroed buffer, which gives an empty string.
std::wstring text_of(::HWND w) {
    wchar_t buffer[256] = {};
    GetWindowTextW(w, buffer, 256);
    return buffer;
}

std::wstring class_of(::HWND w) {
    wchar_t buffer[64] = {};
    GetClassNameW(w, buffer, 64);
    return buffer;
}

// Control rectangles in the dialog's client coordinates.
::RECT client_rect_of(::HWND dialog, ::HWND control) {
    ::RECT r{};
    GetWindowRect(control, &r);
    // With a null source, the two corners of the RECT are taken as screen points and both are
    // converted to the dialog's client coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<::POINT*>(&r), 2);
    return r;
}

// Runs from inside the dialog's own modal loop, because a timer set with no window is dispatched
// by any message loop on this thread; ticks that come before the dialog exists return early
// without using up the script.
void CALLBACK visit_dialog(::HWND, UINT, UINT_PTR, DWORD) {
    DialogVisit& v = *g_visit;
    ::HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), find_dialog, reinterpret_cast<::LPARAM>(&dialog));
    if (dialog == nullptr) return;
    if (!v.seen) {
        v.seen = true;
        v.caption = text_of(dialog);
        ::HWND ok = GetDlgItem(dialog, IDOK);
        ::HWND text = GetDlgItem(dialog, TESKARN_IDC_MESSAGE_TEXT);
        if (ok != nullptr) {
            v.ok_text = text_of(ok);
            v.ok_class = class_of(ok);
            v.ok_style = GetWindowLongW(ok, GWL_STYLE);
            v.ok = client_rect_of(dialog, ok);
        }
        if (text != nullptr) {
            v.text = text_of(text);
            v.text_class = class_of(text);
            v.text_style = GetWindowLongW(text, GWL_STYLE);
            v.text_rect = client_rect_of(dialog, text);
        }
        GetClientRect(dialog, &v.client);
        GetWindowRect(dialog, &v.window);
        // The layout in dialog units, converted with this dialog's own font.
        MapDialogRect(dialog, &v.want_client);
        MapDialogRect(dialog, &v.want_ok);
        MapDialogRect(dialog, &v.want_text);
        LOGFONTW font{};
        // A dialog with no font set answers WM_GETFONT with null, which leaves font zeroed and
        // face empty.
        if (auto f = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)))
            GetObjectW(f, sizeof font, &font);
        v.face = font.lfFaceName;
    }
    if (v.next < v.then.size()) {
        // next is advanced before the choice below: in the two-entry script, the first tick sees
        // next 1 of 2 and sends the text control's notice, and the second sees 2 of 2 and clicks
        // OK.
        const UINT m = v.then[v.next++];
        if (m == WM_CLOSE) {
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        } else {
            // A notice from the text control, then the OK button's click.
            const WORD id = v.next < v.then.size() ? TESKARN_IDC_MESSAGE_TEXT : IDOK;
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, id == IDOK ? BN_CLICKED : EN_SETFOCUS),
                         0);
        }
    }
}

// The first call, with no buffer and a length of -1, returns the byte count including the
// terminating null; the final resize drops that null.
std::string sjis(const wchar_t* text) {
    const int n = WideCharToMultiByte(932, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(932, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

bool same(const ::RECT& a, const ::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(AlreadyRunningDialog, ComesUpFromResource106WithItsControlsAndClosesOnOkOrClose) {
    const struct {
        const char* how;
        std::vector<UINT> then;  // WM_COMMAND: another control's notice first if more follow
    } cases[] = {
        {"OK after a notice of the text control", {WM_COMMAND, WM_COMMAND}},
        {"the close box", {WM_CLOSE}},
    };
    const std::string text = sjis(L"\r\n\r\nゲームを2つ起動する事はできません！");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        DialogVisit visit;
        visit.then = c.then;
        g_visit = &visit;
        // Started before the call because show_already_running_dialog blocks until the dialog
        // closes; ticks come every 100 ms.
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, visit_dialog);
        const int result = host::show_already_running_dialog(text);
        KillTimer(nullptr, timer);
        g_visit = nullptr;

        // Both the OK click and the close box are expected to return the same value, 2.
        EXPECT_EQ(result, 2);
        ASSERT_TRUE(visit.seen);
        // next equal to the script's size shows the dialog stayed up until the last scripted
        // message; a lower count means it closed early.
        EXPECT_EQ(visit.next, c.then.size()) << "the dialog closed before it was told to";
        EXPECT_EQ(visit.caption, L"TESKARN");
        EXPECT_EQ(visit.face, L"ＭＳ Ｐゴシック");
        EXPECT_EQ(visit.text, L"\r\n\r\nゲームを2つ起動する事はできません！");
        EXPECT_EQ(visit.ok_text, L"OK");
        EXPECT_EQ(_wcsicmp(visit.ok_class.c_str(), L"Button"), 0) << visit.ok_class.c_str();
        // The low four bits of a button's style hold its kind, so masking with 0xF isolates the
        // default push button.
        EXPECT_EQ(visit.ok_style & 0xF, BS_DEFPUSHBUTTON);
        EXPECT_EQ(_wcsicmp(visit.text_class.c_str(), L"Edit"), 0);
        EXPECT_EQ(visit.text_style & (ES_CENTER | ES_MULTILINE | ES_READONLY),
                  ES_CENTER | ES_MULTILINE | ES_READONLY);
        // RECT has no operator==, so same compares all four edges exactly.
        EXPECT_TRUE(same(visit.client, visit.want_client));
        EXPECT_TRUE(same(visit.ok, visit.want_ok));
        EXPECT_TRUE(same(visit.text_rect, visit.want_text));
        const int width = visit.window.right - visit.window.left;
        const int height = visit.window.bottom - visit.window.top;
        // Centred on the primary screen with integer division: a 1920-wide screen and a 300-wide
        // window give a left edge of 810.
        EXPECT_EQ(visit.window.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
        EXPECT_EQ(visit.window.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    }
}

}  // namespace
