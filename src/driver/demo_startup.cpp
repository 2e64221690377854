#include "driver/demo_startup.h"

#include <cstdio>
#include <memory>
#include <numeric>
#include <string>

#include "base/picture_space.h"
#include "base/timeline.h"
#include "driver/demo_clock.h"
#include "driver/demo_host.h"
#include "driver/demo_state.h"
#include "driver/frame_loop.h"
#include "driver/run_summary.h"
#include "driver/usage_text.h"
#include "gfx/d3dx.h"
#include "gfx/graphics_backend.h"
#include "gfx/output_settings.h"
#include "gfx/renderer.h"
#include "image/missing_pictures.h"
#include "image/texture_loader.h"
#include "overlay/bitmap_font.h"
#include "overlay/effect_context.h"
#include "overlay/flare_nodes.h"
#include "overlay/scene_effects.h"
#include "overlay/text_layer.h"
#include "platform/platform.h"
#include "record/capture_clock.h"
#include "record/recorder.h"
#include "scene/scene.h"
#include "scene/scene_loader.h"
#include "scene/sky_box.h"
#include "sound/sound_cues.h"
#include "sound/sound_files.h"
#include "sound/sound_library.h"
#include "storage/data_storage.h"

namespace orv {

namespace {

constexpr const char* kWindowTitle = "ORVANTIKA - nIIp 2001";
constexpr const char* kFallbackArchive = "orvantika.dat";
constexpr int kOctreeThreshold = 100;

constexpr const char* kOverlayPictureNames[kOverlayPictureCount] = {
    "demologo.jpg", "niiplogo.jpg", "blankwhite.jpg", "noise128.jpg", "grfilmsm.jpg", "blankblack.jpg",
};
constexpr const char* kFlarePictureNames[kFlarePictureCount] = {
    "starflaremagenta.jpg",
    "Flarenew.jpg",
};

DemoState* gState = nullptr;

intptr_t windowProcedure(HWND, uint32_t message, uintptr_t wParam, intptr_t) {
    if (message == WM_DESTROY) {
        // The early end (Escape, F12, close box): leave at once; the
        // operating system reclaims the music stream and the sound system.
        // An unfinished recording is abandoned, so no partial file stays,
        // and the run says so and ends with code 2: a script that recorded
        // must not take the missing file for a finished one.
        // A bench cut short has no figures worth printing: it says so and
        // ends with code 2 as well.
        int code = static_cast<int>(wParam);
        if (gState && gState->recorder && gState->recorder->unfinished()) {
            gState->recorder->abandon();
            std::fprintf(stderr, "orvantika: recording stopped before its end; no video or soundtrack was kept\n");
            code = 2;
        } else if (gState && gState->options.bench) {
            std::fprintf(stderr, "orvantika: bench stopped before its end; no figures\n");
            code = 2;
        }
        freeRenderer();
        if (gState && gState->systems->exitProcess) gState->systems->exitProcess(code);
    }
    return 0;
}

int fail(Platform& platform, const char* text, const char* caption, uint32_t type, int code) {
    platform.messageBox(nullptr, text, caption, type);
    return code;
}

// Why no frame of --frames is played, naming the frames that are.
std::string framesOutsideRun(const LaunchOptions& options) {
    char text[256];
    const int part = options.startPart;
    if (part == 0) {
        std::snprintf(text, sizeof text, "--frames=%d-%d names no frame of the demo, whose frames are 0-%d",
                      options.captureFirst, options.captureLast, kDemoLastFrame);
    } else {
        std::snprintf(text, sizeof text,
                      "--frames=%d-%d names no frame played from part %d, which plays demo frames %d-%d "
                      "(part %d itself is %d-%d)",
                      options.captureFirst, options.captureLast, part, partStartFrame(part), kDemoLastFrame, part,
                      partStartFrame(part), partStartFrame(part + 1) - 1);
    }
    return text;
}

}  // namespace

int runDemo(const char* commandLine, const DemoSystems& systems) {
    return runDemo(parseCommandLine(commandLine), systems);
}

int runDemo(const LaunchOptions& launchOptions, const DemoSystems& systems) {
    DemoState state;
    state.options = launchOptions;
    const LaunchOptions& options = state.options;
    if (options.startPart > 15) return 1;
    if (options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "orvantika: %s\n%s", options.error.c_str(), usageText());
        return 2;
    }
    if (options.fps != 25 && !options.virtualClock()) {
        std::fprintf(stderr, "orvantika: --fps sets the rate of --capture, --video and --bench\n");
        return 2;
    }
    if (options.framesGiven && !options.virtualClock()) {
        std::fprintf(stderr, "orvantika: --frames chooses the frames of --capture, --video and --bench\n");
        return 2;
    }
    if (options.bench && (!options.captureDir.empty() || !options.videoPath.empty())) {
        std::fprintf(stderr, "orvantika: --bench writes nothing; use it without --capture and --video\n");
        return 2;
    }
    // A recorded run checks its outputs before anything starts, so a bad
    // path costs no start-up and leaves nothing behind.
    CaptureClock captureClock;
    captureClock.runStartMs = partStartTime(options.startPart);
    // One output frame every 1000 / fps ms, as a reduced fraction.
    const int32_t rateGcd = std::gcd(1000, options.fps);
    captureClock.stepNumerator = 1000 / rateGcd;
    captureClock.stepDenominator = options.fps / rateGcd;
    if (options.virtualClock() && captureClock.iterationsInFrames(options.captureFirst, options.captureLast) == 0) {
        std::fprintf(stderr, "orvantika: %s\n", framesOutsideRun(options).c_str());
        return 2;
    }
    Recorder recorder(systems.media);
    if (options.toFrameSink && (!systems.frameSink || options.bench)) {
        std::fprintf(stderr, "orvantika: a frame-sink run needs a sink and is no bench\n");
        return 2;
    }
    const bool recording = !options.captureDir.empty() || !options.videoPath.empty() || options.toFrameSink;
    if (recording) {
        RecordingPlan plan;
        plan.captureDir = options.captureDir;
        plan.videoPath = options.videoPath;
        plan.sink = options.toFrameSink ? systems.frameSink : nullptr;
        plan.firstFrame = options.captureFirst;
        plan.lastFrame = options.captureLast;
        plan.startPart = options.startPart;
        plan.clock = captureClock;
        plan.width = static_cast<int>(options.outputWidth ? options.outputWidth : kFrameWidth);
        plan.height = static_cast<int>(options.outputHeight ? options.outputHeight : kFrameHeight);
        if (recorder.prepare(plan) != 0) {
            std::fprintf(stderr, "orvantika: %s\n", recorder.error());
            return 2;
        }
    }

    Platform& platform = *systems.platform;
    SoundLibrary& sound = *systems.sound;
    setPlatform(&platform);
    setGraphicsBackend(systems.graphics);
    state.systems = &systems;
    gState = &state;
    // Whatever road leaves this function, no process-wide pointer may keep
    // pointing at what it created.
    struct ProcessWideReset {
        DemoState& state;
        ~ProcessWideReset() {
            setProcessStorage(nullptr);
            freeBitmapFont(processFont());
            resetTextLayer();
            resetMissingPictureReport();
            effectContext() = EffectContext{};
            for (auto& scene : state.scenes) scene.reset();
            for (auto& box : state.skyBoxes) box.reset();
            for (IDirectDrawSurface7*& t : state.overlayPictures)
                if (t) t->Release(), t = nullptr;
            for (IDirectDrawSurface7*& t : state.flarePictures)
                if (t) t->Release(), t = nullptr;
            freeRenderer();
            setOutputSettings(OutputSettings{});
            setGraphicsBackend(nullptr);
            gState = nullptr;
        }
    } reset{state};

    // A live run leaves a failed start-up with the code its table gives. A
    // run on the virtual clock (capture, video, bench) leaves with 2 and a
    // line, so a script never takes a run that drew nothing for a finished
    // one.
    const auto startFailed = [&options](int liveCode, const char* why) {
        if (!options.virtualClock()) return liveCode;
        if (why) std::fprintf(stderr, "orvantika: %s\n", why);
        return 2;
    };

    // 1. The sound library version (a warning only).
    if (sound.FSOUND_GetVersion() != 3.33f) {
        platform.messageBox(nullptr, "You are using wrong version of FMOD.DLL!", "Warning!", MB_OK);
    }

    // 2. The storage: the archive appended to the program file, else the
    // archive file in the current directory.
    state.storage = std::make_unique<DataStorage>();
    const std::string self = platform.moduleFileName();
    if (!state.storage->mountArchive(self.c_str()) && !state.storage->mountArchive(kFallbackArchive)) {
        return startFailed(fail(platform, "Unable to mount data storage!", "Demo Problem Report", MB_OK, 1), nullptr);
    }
    setProcessStorage(state.storage.get());

    // 3.-5. Sound, its file access routed into the storage, the music stream.
    if (!sound.FSOUND_Init(44100, 32, 0)) {
        return startFailed(fail(platform, fmodErrorText(sound.FSOUND_GetError()), "DEMO - FMOD error",
                                MB_ICONERROR, 1),
                           nullptr);
    }
    sound.FSOUND_File_SetCallbacks(soundFileOpen, soundFileClose, soundFileRead, soundFileSeek,
                                   soundFileTell);
    state.music = sound.FSOUND_Stream_OpenFile("music.mp3", 0x29, 0);
    if (!state.music) {
        return startFailed(fail(platform, fmodErrorText(sound.FSOUND_GetError()), "DEMO - FMOD LOAD error",
                                MB_ICONERROR, 1),
                           nullptr);
    }

    // 6.-9. Graphics: D3DX, the window, the renderer. A recorded or
    // benchmarked run draws at 640 x 480 single-sampled unless given a size,
    // so its pictures stay what they always were; a chosen size is
    // anti-aliased where offered.
    OutputSettings output;
    output.width = options.outputWidth;
    output.height = options.outputHeight;
    output.nativeOnSoftware = options.nativeSize;
    output.samples = options.samples;
    if (options.virtualClock()) {
        if (output.width == 0) {
            output.width = kFrameWidth;
            output.height = kFrameHeight;
            if (options.samples < 0) output.samples = 0;
        }
        output.vsync = false;
    }
    setOutputSettings(output);
    if (D3DXInitialize() < 0) {
        return startFailed(0, "the graphics device could not start");
    }
    state.window = platform.createWindow(kWindowTitle, kFrameWidth, kFrameHeight, options.fullscreen, windowProcedure);
    if (!state.window) {
        // Nothing can be shown without a window: a start-up failure like the
        // others, reported and ended with code 1.
        return startFailed(fail(platform, "Unable to create window!", "Demo Problem Report", MB_ICONERROR, 1),
                           nullptr);
    }
    if (createRenderer(options.chooseDevice, state.window, options.fullscreen) != 0) {
        return startFailed(1, "the graphics device could not start");
    }
    IDirect3DDevice7* device = renderer()->device;

    // 10.-11. Scenes, then the overlay and flare pictures. Missing content
    // is not fatal here: the loop skips a scene it cannot draw.
    for (int i = 0; i < kSceneCount; ++i) {
        state.scenes[i] = loadScene(device, kSceneFiles[i], kOctreeThreshold);
        if (state.scenes[i]) state.scenes[i]->effectHook = runSceneEffects;
    }
    for (int i = 0; i < kOverlayPictureCount; ++i)
        state.overlayPictures[i] = loadJpegTexture(kOverlayPictureNames[i], device, true);
    for (int i = 0; i < kFlarePictureCount; ++i)
        state.flarePictures[i] = loadJpegTexture(kFlarePictureNames[i], device, true);

    // What the effect hook draws from.
    EffectContext& effects = effectContext();
    effects.renderer = renderer();
    for (int i = 0; i < kOverlayPictureCount; ++i) effects.overlayPictures[i] = state.overlayPictures[i];
    for (int i = 0; i < kFlarePictureCount; ++i) effects.flarePictures[i] = state.flarePictures[i];
    effects.currentTime = &currentTime;
    effects.currentFrame = &currentFrame;
    effects.textLayer = textLayer;

    // 12. The flare nodes, then the sky boxes.
    Scene* sceneList[kSceneCount];
    for (int i = 0; i < kSceneCount; ++i) sceneList[i] = state.scenes[i].get();
    findFlareNodes(sceneList);
    assignSkyBoxes(*renderer(), sceneList, state.skyBoxes);

    // 13. The font.
    createBitmapFont(device, "font.pcx");

    // 14. The sound samples. Then the count of missing pictures that were
    // not shown one box each.
    loadSoundSamples(sound, state.cues);
    endMissingPictureReport();

    // 15.-16. Hide the cursor, start the music. A run on the virtual clock
    // does not: it neither listens to the stream nor plays aloud, and a
    // recording's soundtrack is decoded offline, so playing would only
    // decode the music a second time.
    if (options.fullscreen) platform.showCursor(false);
    if (!options.virtualClock() && sound.FSOUND_Stream_Play(FSOUND_FREE, state.music) == -1) {
        int code = sound.FSOUND_GetError();
        sound.FSOUND_Close();
        return fail(platform, fmodErrorText(code), "DEMO - FMOD LOAD error", MB_ICONERROR, 1);
    }

    // 17. The frame loop.
    if (recording && recorder.start(frameSource()) != 0) {
        std::fprintf(stderr, "orvantika: %s\n", recorder.error());
        return 2;
    }
    const int64_t plannedFrames = options.bench
                                      ? captureClock.iterationsInFrames(options.captureFirst, options.captureLast)
                                      : recorder.plannedFrames();
    DemoHost host(state, captureClock, recording ? &recorder : nullptr, plannedFrames);
    if (recording) state.recorder = &recorder;
    DemoClock clock(host);
    if (options.virtualClock()) clock.useMusicTime = false;
    FrameLoop loop{host, clock, platform, state.window, options.debugInfo};
    loop.smoothMotion = !options.classic;
    host.startRun();
    int32_t result = systems.runLoop ? systems.runLoop(loop, options.startPart)
                                     : runFrameLoop(loop, options.startPart);
    if (clock.fellBackToTicks())
        std::fprintf(stderr, "orvantika: the music stalled; the demo went on by the system clock\n");
    state.recorder = nullptr;
    if (recording && recorder.finish() != 0) {
        host.meter().finish(nullptr);
        std::fprintf(stderr, "orvantika: %s\n", recorder.error());
        result = 2;
    } else if (options.virtualClock()) {
        RunFigures figures;
        figures.frames = host.framesDone();
        figures.seconds = host.elapsedSeconds();
        figures.secondsPerFrame = host.secondsPerFrame();
        figures.timing = host.timing().summary();
        const std::string summary = summaryLine(options, figures, recorder.totals());
        host.meter().finish(options.bench ? nullptr : summary.c_str());
        if (options.bench) std::printf("%s\n", summary.c_str());
    }

    // Orderly shutdown.
    if (options.fullscreen) platform.showCursor(true);
    freeBitmapFont(processFont());
    freeSoundSamples(sound, state.cues);
    sound.FSOUND_Stream_Close(state.music);
    sound.FSOUND_Close();
    setProcessStorage(nullptr);
    state.storage->unmountAll();
    state.storage.reset();
    // The renderer and the textures on it go with `reset`, textures first.
    return result;
}

}  // namespace orv
