// Program entry of the web build. The page writes the archive into the
// virtual file system as orvantika.dat and starts the module with the demo's
// command line while it shows its title screen. The run then loads over the
// browser's animation frames, a few steps in each so the page stays
// responsive (Module.onLoadProgress(done, total) after each frame's steps):
// the devices, the scenes, the pictures and each part's unseen warm-up
// drawing, while the browser decodes the sounds. When all is there it calls
// Module.onReady() and waits for the viewer's Play, which the page passes on
// as Module._orv_play() after handing over the AudioContext made in that
// click; the music and the clock start at once. From there the frame loop is
// driven by the animation frames too, one iteration each, as on the desktop.
//
// With `m` the device question comes before the renderer is made: the page
// shows it (Module.onQuestion(caption, text)) and answers through
// Module._orv_answer(yes); a browser cannot wait inside a box, so the answers
// are gathered first and the renderer's own boxes take them.
//
// The run ends by calling Module.onDemoEnd(code) (end of the demo, Escape,
// or a failed start-up, whose box text went to stderr first); the page then
// shows its title screen again with a fresh module for the next play. A run
// on the virtual clock (one frame asked for, for tests) starts without Play
// and holds its last frame.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "driver/demo_startup.h"
#include "driver/frame_loop.h"
#include "gfx/d3dx.h"
#include "gfx/gl/gl_backend.h"
#include "gfx/renderer.h"
#include "platform/sdl/sdl_platform.h"
#include "sound/web/web_sound_library.h"

namespace {

// Start-up steps are taken until this much of an animation frame is used.
constexpr double kLoadBudgetMs = 12.0;

orv::LaunchOptions gOptions;
orv::DemoSystems gSystems;
std::unique_ptr<orv::Platform> gPlatform;
std::unique_ptr<orv::SoundLibrary> gSound;
orv::DemoRun* gRun = nullptr;  // lives as long as the module
bool gLoopStarted = false;
bool gReady = false;
// The device question: the device being asked about, -1 when none is.
int gAskedDevice = -1;
bool gQuestionsDone = false;

EM_JS(void, orv_load_progress, (int done, int total), {
    if (Module["onLoadProgress"]) Module["onLoadProgress"](done, total);
});

EM_JS(void, orv_ready, (), {
    if (Module["onReady"]) Module["onReady"]();
});

EM_JS(void, orv_ask, (const char* caption, const char* text), {
    if (Module["onQuestion"]) Module["onQuestion"](UTF8ToString(caption), UTF8ToString(text));
    else Module["_orv_answer"](1);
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
    if (code == 0 && gLoopStarted && gOptions.virtualClock()) emscripten_set_main_loop(holdFrame, 0, 1);
    // Leaves to the browser without running destructors: the page drops
    // this module whole.
    emscripten_exit_with_live_runtime();
    std::abort();
}

void exitAtOnce(int code) { endRun(code); }

// One animation frame of the run. A run on the virtual clock (one frame
// asked for) steps through the frames before the first one it draws without
// waiting for the browser, then draws one per animation frame.
void frameTick() {
    orv::FrameLoop& loop = gRun->loop();
    bool more = true;
    if (gOptions.virtualClock()) {
        while (more && orv::currentFrame + 1 < gOptions.captureFirst) more = orv::runFrameLoopIteration(loop);
    }
    if (more) more = orv::runFrameLoopIteration(loop);
    if (!more) endRun(gRun->finish(loop.resultCode));
}

// From the page's Play (a call from JavaScript, which must return) or from
// the loading loop on the virtual clock.
void startPlaying() {
    emscripten_cancel_main_loop();
    // Keys pressed on the title screen are not the demo's.
    orv::MSG stale;
    while (gPlatform->peekMessage(&stale)) {
    }
    if (gRun->start() != 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        orv_run_ended(gRun->exitCode());
        return;
    }
    orv::startFrameLoop(gRun->loop(), gOptions.startPart);
    gLoopStarted = true;
    emscripten_set_main_loop(frameTick, 0, 0);
}

// The next device question, or the end of them: the first Yes ends them,
// as it does in the renderer's own boxes.
void askNextDevice() {
    const uint32_t count = orv::D3DXGetDeviceCount();
    while (++gAskedDevice < static_cast<int>(count)) {
        orv::D3DX_DEVICEDESC desc{};
        if (orv::FAILED(orv::D3DXGetDeviceDescription(static_cast<uint32_t>(gAskedDevice), &desc))) continue;
        desc.driverDesc[sizeof(desc.driverDesc) - 1] = '\0';
        orv_ask("Use this device?", desc.driverDesc);
        return;
    }
    gQuestionsDone = true;
}

void loadTick() {
    if (gAskedDevice >= 0 && !gQuestionsDone) return;  // the page is asking
    const double began = emscripten_get_now();
    int step = 1;
    do {
        if (gRun->nextStepAsksDevice() && !gQuestionsDone) {
            askNextDevice();
            if (!gQuestionsDone) break;
        }
        step = gRun->loadStep();
    } while (step > 0 && emscripten_get_now() - began < kLoadBudgetMs);
    if (step < 0) endRun(gRun->exitCode());
    orv_load_progress(gRun->stepsDone(), gRun->stepCount());
    if (step > 0 || orv::webSoundDecoding() > 0) return;
    if (gOptions.virtualClock()) {
        startPlaying();
        return;
    }
    emscripten_cancel_main_loop();
    gReady = true;
    orv_ready();
}

}  // namespace

// The page's Play, after it handed over the AudioContext made in the click.
extern "C" EMSCRIPTEN_KEEPALIVE void orv_play() {
    if (!gReady || gLoopStarted) return;
    startPlaying();
}

// The page's answer to the device question it was shown: non-zero for Yes.
extern "C" EMSCRIPTEN_KEEPALIVE void orv_answer(int yes) {
    if (gAskedDevice < 0 || gQuestionsDone) return;
    orv::queueMessageBoxAnswer(yes ? orv::IDYES : orv::IDNO);
    if (yes) gQuestionsDone = true;
    else askNextDevice();
}

int main(int argc, char** argv) {
    gOptions = orv::parseArguments(argc - 1, argv + 1);
    if (gOptions.startPart > 15) endRun(1);
    gPlatform = orv::createSdlPlatform();
    // `nosound` plays nothing and needs no audio context; nor does a run on
    // the virtual clock, which never plays aloud.
    gSound = orv::createWebSoundLibrary(gOptions.noSound || gOptions.virtualClock());
    gSystems.platform = gPlatform.get();
    gSystems.sound = gSound.get();
    gSystems.graphics = orv::glGraphicsBackend();
    gSystems.exitProcess = exitAtOnce;
    gSystems.warmUp = !gOptions.virtualClock();
    gRun = new orv::DemoRun(gOptions, gSystems);
    emscripten_set_main_loop(loadTick, 0, 1);
    return 0;  // not reached: the browser owns the loop from here
}
