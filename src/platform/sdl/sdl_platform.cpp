// Message translation: a key press becomes WM_KEYDOWN with its virtual-key
// code; the window manager's close request (close box, Alt+F4) is posted as
// WM_CLOSE so it takes the same road as Escape, and so are the signals that
// ask a program to end (SIGINT, SIGTERM, and SIGHUP from a closed terminal
// or a dropped remote session; on Windows Ctrl-C and Ctrl-Break, through
// SDL's own handlers and its quit event). Pending messages wait in a fixed
// ring, so pumping never allocates.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#if !defined(_WIN32)
#include <signal.h>
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/module_path.h"

namespace orv {

namespace {

constexpr int kQueueCapacity = 64;

// Set by the signal handler, taken by the next pump once the window exists.
volatile std::sig_atomic_t gEndRequested = 0;

#if defined(_WIN32)
// Windows has no sigaction and no SIGHUP: SDL's handlers (installed when its
// events start) turn Ctrl-C into SDL_QUIT, which becomes WM_CLOSE below.
void installEndSignals() {}
#else
// A second signal while the first still waits ends the process the
// default way, so a program stuck before its window still yields.
extern "C" void requestEnd(int signalNumber) {
    if (gEndRequested) {
        signal(signalNumber, SIG_DFL);
        raise(signalNumber);
        return;
    }
    gEndRequested = 1;
}

// Our own handlers for the ending signals, so all three take one road (SDL
// is told to install none of its own). A signal the caller set to be
// ignored (nohup, a background job) stays ignored.
void installEndSignals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = requestEnd;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber, &action, nullptr);
    }
}
#endif

// Virtual-key codes of the keys we translate; everything else maps to 0
// (a key press the demo ignores).
uintptr_t virtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
    switch (key) {
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_RETURN: return 0x0D;
        case SDLK_SPACE: return 0x20;
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return 0x09;
        case SDLK_LEFT: return 0x25;
        case SDLK_UP: return 0x26;
        case SDLK_RIGHT: return 0x27;
        case SDLK_DOWN: return 0x28;
        default: return 0;
    }
}

// A dialog can be shown only where a display is reachable and the video
// driver is a real one: offscreen and dummy have nothing to show it on.
// Windows always has its desktop.
bool displayCanShowDialogs() {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return false;
#if defined(_WIN32)
    return true;
#else
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
#endif
}

#if defined(__EMSCRIPTEN__)
// Answers the page gathered for the next Yes/No boxes (a browser cannot
// wait inside one), taken in order.
constexpr int kAnswerCapacity = 16;
int gAnswers[kAnswerCapacity];
int gAnswerCount = 0;
int gAnswerNext = 0;
#endif

class SdlPlatform final : public Platform {
public:
    ~SdlPlatform() override {
        if (window_) SDL_DestroyWindow(window_);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    HWND createWindow(const char* title, int width, int height, bool fullscreen,
                      WindowProc procedure) override {
        if (!videoStarted_) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
                std::fprintf(stderr, "orvantika: cannot start the display: %s\n", SDL_GetError());
                return nullptr;
            }
            videoStarted_ = true;
        }
        // The graphics device draws with an OpenGL 3.3 core context on this
        // window, so its attributes must be fixed before the window exists.
#if defined(__EMSCRIPTEN__)
        // In a browser the keys reach the demo only while its canvas has the
        // focus: the page around it keeps its own (its buttons, Enter).
        SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
        // In a browser: WebGL 2, which is OpenGL ES 3.0.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // A window may be resized (the picture follows its drawable). A
        // fullscreen window is made at the desktop's size from the start:
        // without a window manager nobody would grow a smaller one, while
        // SDL would still report the desktop's size for it.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
            SDL_Rect desktop{};
            if (SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
                x = desktop.x;
                y = desktop.y;
                width = desktop.w;
                height = desktop.h;
            }
        } else {
            flags |= SDL_WINDOW_RESIZABLE;
        }
        window_ = SDL_CreateWindow(title, x, y, width, height, flags);
        if (!window_) {
            std::fprintf(stderr, "orvantika: cannot create the window: %s\n", SDL_GetError());
            return nullptr;
        }
        procedure_ = procedure;
        return window_;
    }

    int peekMessage(MSG* msg) override {
        pumpEvents();
        if (count_ == 0) return 0;
        *msg = ring_[head_];
        head_ = (head_ + 1) % kQueueCapacity;
        --count_;
        return 1;
    }

    void postMessage(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        push(MSG{window, message, wParam, lParam});
    }

    intptr_t defWindowProc(HWND window, uint32_t message, uintptr_t, intptr_t) override {
        if (message == WM_CLOSE && window_ && window == window_) {
            // Destroying the window sends WM_DESTROY straight to its procedure.
            WindowProc procedure = procedure_;
            SDL_Window* closing = window_;
            window_ = nullptr;
            if (procedure) procedure(closing, WM_DESTROY, 0, 0);
            SDL_DestroyWindow(closing);
        }
        return 0;
    }

    int messageBox(HWND, const char* text, const char* caption, uint32_t type) override {
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
        std::fflush(stderr);
        const bool yesNo = (type & 0xF) == MB_YESNO;
        const int fallback = yesNo ? IDYES : IDOK;
#if defined(__EMSCRIPTEN__)
        if (yesNo && gAnswerNext < gAnswerCount) return gAnswers[gAnswerNext++];
#endif
        if (!displayCanShowDialogs()) return fallback;
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fallback;

        SDL_MessageBoxButtonData buttons[2];
        int buttonCount = 0;
        if (yesNo) {
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
            buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
            buttonCount = 2;
        } else {
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                          IDOK, "OK"};
            buttonCount = 1;
        }
        SDL_MessageBoxData data{};
        data.flags = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        data.window = nullptr;
        data.title = caption ? caption : "";
        data.message = text ? text : "";
        data.numbuttons = buttonCount;
        data.buttons = buttons;
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) return fallback;
        return pressed;
    }

    uint32_t tickCount() override { return SDL_GetTicks(); }
    std::string moduleFileName() override { return programFilePath(); }
    void showCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }
    void sleepMs(uint32_t ms) override { SDL_Delay(ms); }

private:
    void push(const MSG& m) {
        if (count_ == kQueueCapacity) return;  // a full queue drops, like a flooded one
        ring_[(head_ + count_) % kQueueCapacity] = m;
        ++count_;
    }

    void pumpEvents() {
        // Before the window exists there is nothing to close: the request
        // waits for it.
        if (gEndRequested && window_) {
            gEndRequested = 0;
            push(MSG{window_, WM_CLOSE, 0, 0});
        }
        if (!videoStarted_) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_KEYDOWN:
                    push(MSG{window_, WM_KEYDOWN, virtualKey(e.key.keysym.sym), 0});
                    break;
                case SDL_QUIT:
                    push(MSG{window_, WM_CLOSE, 0, 0});
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) push(MSG{window_, WM_CLOSE, 0, 0});
                    break;
                default:
                    break;
            }
        }
    }

    SDL_Window* window_ = nullptr;
    WindowProc procedure_ = nullptr;
    bool videoStarted_ = false;
    MSG ring_[kQueueCapacity];
    int head_ = 0;
    int count_ = 0;
};

}  // namespace

#if defined(__EMSCRIPTEN__)
void queueMessageBoxAnswer(int answer) {
    if (gAnswerCount < kAnswerCapacity) gAnswers[gAnswerCount++] = answer;
}
#endif

void useSilentAudioDriver() { SDL_setenv("SDL_AUDIODRIVER", "dummy", 1); }

std::unique_ptr<Platform> createSdlPlatform() {
    installEndSignals();
    return std::make_unique<SdlPlatform>();
}

}  // namespace orv
