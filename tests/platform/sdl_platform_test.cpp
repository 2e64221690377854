#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/module_path.h"

namespace orv {
namespace {

intptr_t gDestroyed = 0;
intptr_t recordDestroy(HWND, uint32_t message, uintptr_t, intptr_t) {
    if (message == WM_DESTROY) ++gDestroyed;
    return 0;
}

// Headless (offscreen video): boxes go to stderr and answer with their
// default button at once; they never block.
TEST(SdlPlatform, HeadlessMessageBoxesAnswerAtOnce) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto p = createSdlPlatform();
    EXPECT_EQ(p->messageBox(nullptr, "text", "caption", MB_OK), IDOK);
    EXPECT_EQ(p->messageBox(nullptr, "Use it?", "Question", MB_YESNO), IDYES);
}

TEST(SdlPlatform, WindowQueueAndCloseRoad) {
    // Windows has no offscreen driver: its window goes to the display given.
#if defined(_WIN32)
    SDL_setenv("SDL_VIDEODRIVER", "", 1);
#else
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
#endif
    auto p = createSdlPlatform();
    HWND w = p->createWindow("ORVANTIKA - nIIp 2001", 640, 480, false, recordDestroy);
    ASSERT_NE(w, nullptr);
    MSG m;
    while (p->peekMessage(&m)) {
    }
    p->postMessage(w, WM_CLOSE, 0, 0);
    ASSERT_EQ(p->peekMessage(&m), 1);
    EXPECT_EQ(m.message, WM_CLOSE);
    EXPECT_EQ(m.hwnd, w);
    p->defWindowProc(w, m.message, m.wParam, m.lParam);
    EXPECT_EQ(gDestroyed, 1);
    uint32_t t0 = p->tickCount();
    p->sleepMs(5);
    EXPECT_GE(p->tickCount(), t0);
}

TEST(ModulePath, NamesThisProgram) {
    std::string path = programFilePath();
    EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
}

}  // namespace
}  // namespace orv
