// A window object owning one native window: one static window procedure finds the object through
// the window's user-data slot and calls its virtual WindowProc; handlers have defaults.
#pragma once

#include <cstdint>

#include "host/host.h"

using host::HDC;
using host::HWND;
using host::LPARAM;
using host::LRESULT;
using host::WPARAM;

// Copying is deleted because the window's user-data slot holds this object's address; a copy would
// share the window without receiving its messages.
class CWind {
  public:
    // State flags
    static constexpr std::uint32_t kTracking = 0x10;
    // Set by TrackMouse while the pointer is over the window and cleared when it leaves; kTracking
    // enables that tracking.
    static constexpr std::uint32_t kHover = 0x20;
    // Set when a modal popup has disabled its owner; WM_DESTROY re-enables the owner and clears
    // the bit.
    static constexpr std::uint32_t kOwnerDisabled = 0x40;
    static constexpr std::uint32_t kPopup = 0x80;
    // Held-button bits. They are set on button-down and cleared on button-up, on application
    // switches and by Destroy; while either is set, WM_MOUSEACTIVATE is swallowed.
    static constexpr std::uint32_t kLeftDown = 0x200;
    static constexpr std::uint32_t kRightDown = 0x400;

    CWind() = default;
    virtual ~CWind();
    CWind(const CWind&) = delete;
    CWind& operator=(const CWind&) = delete;

    // Returns 0 on success or -1, destroying any earlier window first.
    virtual int Create(HWND owner, std::uint32_t user_value, int x, int y, int width, int height,
                       std::uint32_t style_flags, const char* title);
    // The caller's class must use static_window_proc for messages to reach this object.
    virtual int CreateWithClass(const char* class_name, HWND owner, std::uint32_t user_value, int x,
                                int y, int width, int height, std::uint32_t style_flags,
                                const char* title);
    virtual void Destroy();
    virtual LRESULT WindowProc(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l);
    virtual void OnActivateApp(HWND hwnd, WPARAM w, LPARAM l);
    virtual void OnPaint(HDC dc, int x, int y, int width, int height);
    virtual void OnMouseMove(HWND hwnd, WPARAM w, LPARAM l, int y);
    virtual void OnLButtonDown(HWND hwnd, WPARAM w, LPARAM l, int y);
    virtual void OnLButtonUp(HWND hwnd, WPARAM w, LPARAM l, int y);
    virtual void OnRButtonDown(HWND hwnd, WPARAM w, LPARAM l, int y);
    virtual void OnRButtonUp(HWND hwnd, WPARAM w, LPARAM l, int y);
    virtual LRESULT OnNcHitTest(HWND hwnd, WPARAM w, LPARAM l);
    virtual LRESULT OnSetCursor(HWND hwnd, WPARAM w, LPARAM l);
    virtual void OnKeyDown(HWND hwnd, WPARAM key, LPARAM l);
    virtual void OnKeyUp(HWND hwnd, WPARAM key, LPARAM l);
    virtual void OnCommand(HWND hwnd, WPARAM w, int notification, LPARAM l);
    virtual LRESULT OnCtlColorEdit(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l);
    virtual void OnTimer(WPARAM id);
    virtual void OnMouseWheel(HWND hwnd, WPARAM w, LPARAM l);
    virtual void Redraw(int mode);
    virtual void OnActivateAppDefault(WPARAM w, LPARAM l);
    virtual void TrackMouse(HWND hwnd, WPARAM w, LPARAM l, int y);
    virtual LRESULT DefHitTest(WPARAM w, LPARAM l);
    virtual LRESULT DefSetCursor(WPARAM w, LPARAM l);

    // The procedure given to every window class of the framework.
    static LRESULT static_window_proc(HWND hwnd, std::uint32_t message, WPARAM w, LPARAM l);

    // Set by creation and nulled when WM_DESTROY arrives, not by Destroy.
    HWND window = nullptr;
    // Receives modal disabling and the forwarded command 3; Destroy resets it.
    HWND owner = nullptr;
    std::uint32_t user_value = 0;
    std::uint32_t state_flags = 0;
    // Last pointer position and the last left and right press positions, each stored from an
    // unsigned 16-bit client coordinate.
    std::int32_t mouse_x = 0, mouse_y = 0;
    std::int32_t left_press_x = 0, left_press_y = 0;
    std::int32_t right_press_x = 0, right_press_y = 0;

  protected:
    // Framework style flags to window styles; sets the popup and owner-disabled state flags.
    void translate_style_flags(std::uint32_t flags, std::uint32_t* style, std::uint32_t* ex_style);
    // Runs the up handler for a button that a move message reports released while its down bit is
    // still set.
    void release_detection(WPARAM w);
};

// Framework style flags
inline constexpr std::uint32_t kStyleChild = 0x001;
inline constexpr std::uint32_t kStylePopup = 0x002;
inline constexpr std::uint32_t kStyleTopmost = 0x004;
inline constexpr std::uint32_t kStyleCaption = 0x008;
inline constexpr std::uint32_t kStyleSysMenu = 0x010;
inline constexpr std::uint32_t kStyleClipChildren = 0x020;
inline constexpr std::uint32_t kStyleMaximizeBox = 0x040;
inline constexpr std::uint32_t kStyleMinimizeBox = 0x080;
inline constexpr std::uint32_t kStyleThickFrame = 0x100;
// Takes effect only together with kStylePopup.
inline constexpr std::uint32_t kStyleModal = 0x200;
inline constexpr std::uint32_t kStyleAcceptFiles = 0x400;

// Forgets the framework class registration (tests run many programs in one process).
void reset_window_framework();
