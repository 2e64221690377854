// The window, message, message-box, tick and program-path seam. Engine code
// talks to the operating system only through this interface; the SDL2 back
// end (platform/sdl) is the real one and FakePlatform (platform/fake_platform.h)
// the test double. It does not draw: the graphics device owns the drawable.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// An opaque window handle. The SDL back end hands out its SDL_Window*, which
// only the OpenGL back end looks inside.
using HWND = void*;

// Message box types and answers, by their Windows values.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Window messages and virtual keys the demo uses.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uintptr_t VK_ESCAPE = 0x1B;
constexpr uintptr_t VK_F12 = 0x7B;

struct MSG {
    HWND hwnd = nullptr;
    uint32_t message = WM_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// The procedure that receives messages sent straight to the window (the
// destroy that follows a close).
using WindowProc = intptr_t (*)(HWND, uint32_t message, uintptr_t wParam, intptr_t lParam);

class Platform {
public:
    virtual ~Platform() = default;

    // One window of width x height with this title, which the user may
    // resize; fullscreen uses the desktop mode without a mode switch, the
    // window made at the desktop's size. Null on failure.
    virtual HWND createWindow(const char* title, int width, int height, bool fullscreen,
                              WindowProc procedure) = 0;
    // Takes at most one message from the queue (removing it) into *msg and
    // returns 1, or returns 0 when the queue is empty. Never blocks.
    virtual int peekMessage(MSG* msg) = 0;
    // Queues a message for the window.
    virtual void postMessage(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // Default handling: WM_CLOSE destroys the window, which sends WM_DESTROY
    // to its procedure; everything else is ignored.
    virtual intptr_t defWindowProc(HWND window, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam) = 0;
    // An owner-less box. Always also written to stderr; shown only where a
    // display can show it. Returns IDOK/IDYES/IDNO; a box that cannot be
    // shown answers as if closed with its default button (IDOK, or IDYES).
    virtual int messageBox(HWND owner, const char* text, const char* caption, uint32_t type) = 0;
    // Milliseconds since some fixed moment; wraps after 49 days.
    virtual uint32_t tickCount() = 0;
    // Full path of the program's own file ("" if unknown).
    virtual std::string moduleFileName() = 0;
    virtual void showCursor(bool show) = 0;
    // Sleeps about that many milliseconds (keeps an idle loop off the CPU).
    virtual void sleepMs(uint32_t ms) = 0;
};

// The process-wide platform, set once at start-up (or by a test).
Platform* platform();
void setPlatform(Platform* platform);

}  // namespace orv
