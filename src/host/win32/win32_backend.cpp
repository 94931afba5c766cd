#include "host/win32/win32_backend.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/dialog_answer.h"
#include "host/host.h"
#include "host/sjis.h"
#include "host/system_info.h"
#include "host/win32/already_running_dialog.h"
#include "host/win32/display_server.h"
#include "host/win32/resource_ids.h"
#include "host/win32/wide_text.h"

#include "host/win32/windows_api.h"

#include <mmsystem.h>

#include <dsound.h>
#include <imm.h>

namespace host {
namespace {

constexpr wchar_t kWindowClass[] = L"TeskarnBenchWindow";

LRESULT CALLBACK window_procedure(::HWND native, UINT message, ::WPARAM w, ::LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
        SetWindowLongPtrW(native, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* backend = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(native, GWLP_USERDATA));
    if (backend == nullptr) return DefWindowProcW(native, message, w, l);
    return backend->native_message(native, message, w, l);
}

// Shared: loaded once per size, never destroyed. Null when the executable has no icon 110.
HICON program_icon(int width_metric, int height_metric) {
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TESKARN_IDI_PROGRAM), IMAGE_ICON,
                   GetSystemMetrics(width_metric), GetSystemMetrics(height_metric), LR_SHARED));
}

bool register_window_class() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Each window keeps a device context of its own: every frame fetches one, and a context from
    // the shared cache costs a tenth of the whole put under Wine (bench-limit.exe, getdc_32
    // against own_dc_32). Whoever changes its state (clip, selected objects) puts it back.
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    // The program's icon resource, at the sizes the system shows a window's icons in.
    wc.hIcon = program_icon(SM_CXICON, SM_CYICON);
    wc.hIconSm = program_icon(SM_CXSMICON, SM_CYSMICON);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kWindowClass;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

Win32Backend::Win32Backend() {
    if (!register_window_class()) {
        error_ = "cannot register the window class";
        return;
    }
    timer_period_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    // The display's own processes work for our frames: the busy-machine readings count their
    // time as ours. Unknown: counted as others'.
    const DisplayServers servers = find_display_servers();
    watch_display_servers(servers.pids);
    display_server_ = servers.name;
    ok_ = true;
}

Win32Backend::~Win32Backend() {
    finish_present();
    close_audio();
    while (!windows_.empty()) drop(windows_.back().get());
    if (timer_period_) timeEndPeriod(1);
}

Win32Backend::NativeWindow* Win32Backend::find(HWND hwnd) {
    for (auto& w : windows_) {
        if (w->hwnd == hwnd) return w.get();
    }
    return nullptr;
}

Win32Backend::NativeWindow* Win32Backend::find_native(HWND__* native) {
    for (auto& w : windows_) {
        if (w->native == native) return w.get();
    }
    return nullptr;
}

::HWND Win32Backend::main_native() {
    return windows_.empty() ? nullptr : windows_.front()->native;
}

HWND__* Win32Backend::native_window(HWND hwnd) {
    NativeWindow* w = find(hwnd);
    return w != nullptr ? w->native : nullptr;
}

std::uint32_t Win32Backend::now_ms() {
    return timeGetTime();
}

void Win32Backend::sleep_ms(std::uint32_t ms) {
    Sleep(ms);
}

bool Win32Backend::create(HWND hwnd, const char* title, const RECT& client, std::uint32_t style,
                          std::uint32_t ex_style, HWND owner) {
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (!ok_ || width <= 0 || height <= 0 || find(hwnd) != nullptr) return false;
    // The client area goes exactly where the program placed it, whatever frame the system
    // draws around it (the program's own frame arithmetic assumed the classic one).
    ::RECT r{client.left, client.top, client.right, client.bottom};
    AdjustWindowRectEx(&r, style, FALSE, ex_style);
    NativeWindow* parent = owner != nullptr ? find(owner) : nullptr;
    auto w = std::make_unique<NativeWindow>();
    w->hwnd = hwnd;
    w->width = width;
    w->height = height;
    NativeWindow* record = w.get();
    windows_.push_back(std::move(w));
    // The title is Shift-JIS whatever the user's code page: created through the wide call.
    const std::wstring wide_title = cp932_to_wide(title != nullptr ? title : "");
    ::HWND native = CreateWindowExW(ex_style, kWindowClass, wide_title.c_str(), style, r.left,
                                    r.top, r.right - r.left, r.bottom - r.top,
                                    parent != nullptr ? parent->native : nullptr, nullptr,
                                    GetModuleHandleW(nullptr), this);
    if (native == nullptr) {
        std::erase_if(windows_, [record](const auto& p) { return p.get() == record; });
        return false;
    }
    record->native = native;
    return true;
}

void Win32Backend::drop(NativeWindow* w) {
    finish_present();  // the frame in flight may be this window's
    ::HWND native = w->native;
    std::erase_if(windows_, [w](const auto& p) { return p.get() == w; });
    if (native != nullptr) {
        SetWindowLongPtrW(native, GWLP_USERDATA, 0);
        DestroyWindow(native);
    }
}

void Win32Backend::set_native_icon(HWND hwnd, int resource) {
    NativeWindow* w = find(hwnd);
    // The class carries the program's icon already; another resource number names none.
    if (w == nullptr || resource != TESKARN_IDI_PROGRAM) return;
    SendMessageW(w->native, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(program_icon(SM_CXICON, SM_CYICON)));
    SendMessageW(w->native, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(program_icon(SM_CXSMICON, SM_CYSMICON)));
}

void Win32Backend::present(HWND hwnd, const std::uint16_t* pixels, int width, int height) {
    NativeWindow* w = find(hwnd);
    if (w == nullptr) {
        finish_present();
        return;
    }
    presenter_.present(w->native, pixels, width, height);
}

void Win32Backend::present_async(HWND hwnd, const std::uint16_t* pixels, int width, int height) {
    NativeWindow* w = find(hwnd);
    if (w == nullptr) {
        finish_present();
        return;
    }
    presenter_.start(w->native, pixels, width, height);
}

void Win32Backend::finish_present() {
    presenter_.finish();
}

int Win32Backend::show_dialog(HWND owner, const DialogRequest& request) {
    finish_present();
    int answer;
    if (request.kind == DialogRequest::Kind::already_running) {
        // The dialog resource has its own caption; the program gives the text.
        answer = show_already_running_dialog(request.text) == -1 ? -1 : IDOK;
    } else {
        NativeWindow* parent = owner != nullptr ? find(owner) : nullptr;
        // Shift-JIS texts whatever the user's code page, with any path in its own characters:
        // shown through the wide call.
        answer = MessageBoxW(parent != nullptr ? parent->native : nullptr,
                             utf8_to_wide(message_to_utf8(request.text)).c_str(),
                             cp932_to_wide(request.caption).c_str(), request.type);
    }
    if (answer <= 0) {
        // The box could not be shown; the text still reaches whoever watches the output.
        std::fprintf(stderr, "%s: %s\n", wide_to_utf8(cp932_to_wide(request.caption)).c_str(),
                     message_to_utf8(request.text).c_str());
        return unshown_box_answer(request.type);
    }
    return answer;
}

ScreenMetrics Win32Backend::screen_metrics() {
    ScreenMetrics m;
    m.width = GetSystemMetrics(SM_CXSCREEN);
    m.height = GetSystemMetrics(SM_CYSCREEN);
    m.caption_height = GetSystemMetrics(SM_CYCAPTION);
    if (::HDC ic = CreateICW(L"DISPLAY", nullptr, nullptr, nullptr)) {
        m.bits_per_pixel = GetDeviceCaps(ic, BITSPIXEL) * GetDeviceCaps(ic, PLANES);
        DeleteDC(ic);
    }
    return m;
}

POINT Win32Backend::cursor_position() {
    ::POINT p{};
    GetCursorPos(&p);
    return POINT{p.x, p.y};
}

POINT Win32Backend::client_origin(HWND hwnd) {
    ::POINT p{};
    if (NativeWindow* w = find(hwnd)) ClientToScreen(w->native, &p);
    return POINT{p.x, p.y};
}

void Win32Backend::stop_text_input(HWND hwnd) {
    if (NativeWindow* w = find(hwnd)) ImmAssociateContext(w->native, nullptr);
}

std::uint64_t Win32Backend::free_disk_bytes() {
    ULARGE_INTEGER available, total, free;
    if (!GetDiskFreeSpaceExW(nullptr, &available, &total, &free)) return 0;
    return free.QuadPart;
}

std::string Win32Backend::executable_path() {
    return host::executable_path();
}

bool Win32Backend::swap_mouse_buttons(bool swap) {
    return SwapMouseButton(swap ? TRUE : FALSE) != 0;
}

void Win32Backend::ComRelease::operator()(IDirectSound* p) const {
    p->Release();
}

void Win32Backend::ComRelease::operator()(IDirectSoundBuffer* p) const {
    p->Release();
}

bool Win32Backend::open_audio() {
    if (sound_ != nullptr) return true;
    IDirectSound* device = nullptr;
    if (FAILED(DirectSoundCreate(nullptr, &device, nullptr))) return false;
    sound_.reset(device);
    ::HWND window = main_native();
    sound_->SetCooperativeLevel(window != nullptr ? window : GetDesktopWindow(), DSSCL_NORMAL);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    // The program plays nothing; a device without a primary buffer serves as well.
    IDirectSoundBuffer* primary = nullptr;
    if (SUCCEEDED(sound_->CreateSoundBuffer(&desc, &primary, nullptr))) primary_.reset(primary);
    return true;
}

void Win32Backend::close_audio() {
    primary_.reset();  // before the device it belongs to
    sound_.reset();
}

std::string Win32Backend::lock_folder() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    return n > 0 && n <= MAX_PATH ? wide_to_utf8(std::wstring_view(folder, n)) : std::string(".");
}

}  // namespace host
