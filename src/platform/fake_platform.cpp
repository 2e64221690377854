/*
 * Answers platform calls from plain members, so a test sets the inputs beforehand and reads the
 * records afterwards. Posted messages come back from peekMessage in order, while a close handed to
 * defWindowProc reaches the procedure that createWindow stored. Time moves only through ticks.
 */
#include "platform/fake_platform.h"

namespace orv {

FakePlatform::FakePlatform() { queue.reserve(64); }

HWND FakePlatform::createWindow(const char* title, int width, int height, bool fullscreen,
                                WindowProc proc) {
    if (failCreateWindow) return nullptr;
    windowTitle = title;
    windowWidth = width;
    windowHeight = height;
    windowFullscreen = fullscreen;
    procedure = proc;
    return &windowToken_;
}

int FakePlatform::peekMessage(MSG* msg) {
    // Taken messages stay in queue; only queueHead_ advances past them.
    if (queueHead_ >= queue.size()) return 0;
    *msg = queue[queueHead_++];
    return 1;
}

void FakePlatform::postMessage(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    queue.push_back(MSG{window, message, wParam, lParam});
}

intptr_t FakePlatform::defWindowProc(HWND window, uint32_t message, uintptr_t, intptr_t) {
    defWindowProcCalls.push_back(message);
    // The flag is set before the call, so a procedure that passes WM_CLOSE back here gets no
    // second WM_DESTROY.
    if (message == WM_CLOSE && !windowDestroyed) {
        windowDestroyed = true;
        if (procedure) procedure(window, WM_DESTROY, 0, 0);
    }
    return 0;
}

int FakePlatform::messageBox(HWND, const char* text, const char* caption, uint32_t type) {
    messageBoxes.push_back(RecordedMessageBox{text ? text : "", caption ? caption : "", type});
    if (nextAnswer_ < messageBoxAnswers.size()) return messageBoxAnswers[nextAnswer_++];
    return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

uint32_t FakePlatform::tickCount() {
    uint32_t now = ticks;
    ticks += ticksPerRead;
    return now;
}

void FakePlatform::showCursor(bool show) { cursorCalls.push_back(show); }

}  // namespace orv
