// Input as the user makes it, through the system (SendInput), and a window of another thread to
// take the foreground as another program would. Free of the system's headers, so that tests of
// the program's own window classes can use it.
#pragma once

#include <atomic>
#include <initializer_list>
#include <thread>
#include <utility>

struct HWND__;

// Under Wine every test's windows share one window system: a window another test opens takes the
// activation, and with it the keys, from this test's window. Tests that give real input or read
// which window is active therefore run alone (TESTS_ALONE_win32 in CMakeLists.txt lists their
// suites); ctest marks the others TESKARN_SHARED_DISPLAY. Fails the calling test if it is one of
// those. Every helper below that gives input or reads the activation checks this itself.
void require_display_alone();

// A window of another thread: bringing it to the front deactivates this thread's windows.
class OtherThreadWindow {
  public:
    OtherThreadWindow();
    ~OtherThreadWindow();
    OtherThreadWindow(const OtherThreadWindow&) = delete;
    OtherThreadWindow& operator=(const OtherThreadWindow&) = delete;
    HWND__* get() const { return window_.load(); }

  private:
    void run();
    std::atomic<HWND__*> window_{nullptr};
    std::thread thread_;
};

void bring_to_front(HWND__* window);
bool is_foreground(HWND__* window);
// The screen position of the window's client origin.
std::pair<int, int> client_origin(HWND__* window);
// The window's centre on the screen.
std::pair<int, int> window_centre(HWND__* window);
// The pointer to a screen point, as a movement the system reports.
void move_pointer(int x, int y);
// Mouse button events (MOUSEEVENTF_* flags), one after the other, where the pointer is.
void buttons(std::initializer_list<unsigned long> flags);
// Key events: virtual key and whether it is a release.
void keys(std::initializer_list<std::pair<int, bool>> events);
// Presses Escape from another thread while the window's thread is in menu mode, until it is
// out of it again (or three seconds have passed): a menu runs its own loop on that thread.
std::thread escape_menus(HWND__* window);
// Takes every message of this thread's queue, the quit message included, and dispatches it.
void empty_queue();
