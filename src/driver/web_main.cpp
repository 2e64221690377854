// Program entry of the web build. The page writes the archive into the
// virtual file system as orvantika.dat, makes the AudioContext inside the
// viewer's click and starts the module with the demo's command line. Before
// the run starts, the music is decoded by the browser (asynchronously, so
// the wait is spread over animation frames); then the run proceeds as on the
// desktop, except that its frame loop is driven by the browser's animation
// frames: each one runs one iteration. Module.onDemoStart() says when the
// wait for the music is over and the run starts. The stack of runDemo stays in place
// while the browser owns the loop (the loop never returns into it).
//
// The run ends by calling Module.onDemoEnd(code) (end of the demo, Escape,
// or a failed start-up, whose box text went to stderr first); the page then
// shows its title screen again with a fresh module for the next play. A run
// on the virtual clock (one frame asked for, for tests) holds its last frame.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "driver/demo_startup.h"
#include "driver/frame_loop.h"
#include "gfx/gl/gl_backend.h"
#include "gfx/renderer.h"
#include "platform/sdl/sdl_platform.h"
#include "sound/web/web_sound_library.h"
#include "storage/data_storage.h"

namespace {

constexpr const char* kArchive = "orvantika.dat";
constexpr const char* kMusic = "music.mp3";

orv::LaunchOptions gOptions;
orv::DemoSystems gSystems;
orv::FrameLoop* gLoop = nullptr;

EM_JS(void, orv_run_starting, (), {
    if (Module["onDemoStart"]) Module["onDemoStart"]();
});

EM_JS(void, orv_run_ended, (int code), {
    if (Module["onDemoEnd"]) Module["onDemoEnd"](code);
});

// A held frame is presented again at every animation frame: a canvas the
// browser has shown once may be cleared, so it keeps being drawn.
void holdFrame() { orv::endFrame(); }

[[noreturn]] void endRun(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    emscripten_cancel_main_loop();
    orv_run_ended(code);
    // A run on the virtual clock drew the frames asked for: the last stays.
    if (code == 0 && gLoop && gOptions.virtualClock()) emscripten_set_main_loop(holdFrame, 0, 1);
    // Leaves to the browser without running destructors: the page drops
    // this module whole.
    emscripten_exit_with_live_runtime();
    std::abort();
}

void exitAtOnce(int code) { endRun(code); }

// One animation frame. A run on the virtual clock (one frame asked for)
// steps through the frames before the first one it draws without waiting
// for the browser, then draws one per animation frame.
void frameTick() {
    orv::FrameLoop& loop = *gLoop;
    bool more = true;
    if (gOptions.virtualClock()) {
        while (more && orv::currentFrame + 1 < gOptions.captureFirst) more = orv::runFrameLoopIteration(loop);
    }
    if (more) more = orv::runFrameLoopIteration(loop);
    if (!more) endRun(loop.resultCode);
}

int32_t runInBrowser(orv::FrameLoop& loop, int startPart) {
    orv::startFrameLoop(loop, startPart);
    gLoop = &loop;
    emscripten_set_main_loop(frameTick, 0, 1);
    return 0;  // not reached: the browser owns the loop from here
}

void startRun() {
    static auto platform = orv::createSdlPlatform();
    static auto sound = orv::createWebSoundLibrary();
    gSystems.platform = platform.get();
    gSystems.sound = sound.get();
    gSystems.graphics = orv::glGraphicsBackend();
    gSystems.exitProcess = exitAtOnce;
    gSystems.runLoop = runInBrowser;
    orv_run_starting();
    endRun(orv::runDemo(gOptions, gSystems));
}

void waitForMusic() {
    if (orv::webSoundPredecodeState(kMusic) == 0) return;
    emscripten_cancel_main_loop();
    startRun();
}

}  // namespace

int main(int argc, char** argv) {
    gOptions = orv::parseArguments(argc - 1, argv + 1);
    if (gOptions.startPart > 15) endRun(1);
    // A run on the virtual clock plays no sound: nothing to decode.
    if (!gOptions.virtualClock()) {
        orv::DataStorage storage;
        uint32_t size = 0;
        std::unique_ptr<uint8_t[]> music;
        if (storage.mountArchive(kArchive)) music = storage.loadFile(kMusic, &size);
        if (music) orv::webSoundPredecode(kMusic, music.get(), size);
    }
    if (orv::webSoundPredecodeState(kMusic) == 0) {
        emscripten_set_main_loop(waitForMusic, 0, 1);
    }
    startRun();
}
