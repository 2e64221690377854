// FakePlatform: the platform test double. It opens no window and shows no
// dialog: message boxes are recorded (and answered from a script), the
// message queue is a plain list the test fills, and the tick count is
// whatever the test sets. defWindowProc on WM_CLOSE "destroys" the window by
// sending WM_DESTROY to the registered window procedure, as the real one does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orv {

struct RecordedMessageBox {
    std::string text;
    std::string caption;
    uint32_t type = 0;
};

class FakePlatform : public Platform {
public:
    FakePlatform();

    HWND createWindow(const char* title, int width, int height, bool fullscreen,
                      WindowProc procedure) override;
    int peekMessage(MSG* msg) override;
    void postMessage(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    intptr_t defWindowProc(HWND window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) override;
    int messageBox(HWND owner, const char* text, const char* caption, uint32_t type) override;
    uint32_t tickCount() override;
    std::string moduleFileName() override { return moduleFile; }
    void showCursor(bool show) override;
    void sleepMs(uint32_t ms) override { ticks += ms; }

    // Test controls and records.
    uint32_t ticks = 0;
    uint32_t ticksPerRead = 0;             // added after every tickCount()
    std::string moduleFile;
    bool failCreateWindow = false;
    std::vector<int> messageBoxAnswers;    // answered in order; then defaults
    std::vector<RecordedMessageBox> messageBoxes;
    std::vector<MSG> queue;                // front is taken first
    std::vector<uint32_t> defWindowProcCalls;
    std::vector<bool> cursorCalls;
    std::string windowTitle;
    int windowWidth = 0, windowHeight = 0;
    bool windowFullscreen = false;
    bool windowDestroyed = false;
    WindowProc procedure = nullptr;

private:
    size_t nextAnswer_ = 0;
    size_t queueHead_ = 0;
    int windowToken_ = 0;
};

}  // namespace orv
