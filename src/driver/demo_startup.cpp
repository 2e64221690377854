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
#include "overlay/text_motion.h"
#include "platform/platform.h"
#include "record/capture_clock.h"
#include "record/recorder.h"
#include "render/frame_render.h"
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

int runDemo(const LaunchOptions& options, const DemoSystems& systems) {
    DemoRun run(options, systems);
    int step = 1;
    while ((step = run.loadStep()) > 0) {
    }
    if (step < 0 || run.start() != 0) return run.exitCode();
    return run.finish(runFrameLoop(run.loop(), options.startPart));
}

// What a run holds from its first step to its end. Destroyed, it leaves no
// process-wide pointer pointing at what it created, whichever road left.
struct DemoRun::Stages {
    Stages(const LaunchOptions& launchOptions, const DemoSystems& s) : systems(s), recorder(s.media) {
        state.options = launchOptions;
    }
    ~Stages() {
        if (!processWideSet) return;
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

    // A live run leaves a failed start-up with the code its table gives. A
    // run on the virtual clock (capture, video, bench) leaves with 2 and a
    // line, so a script never takes a run that drew nothing for a finished
    // one.
    int startFailed(int liveCode, const char* why) const {
        if (!state.options.virtualClock()) return liveCode;
        if (why) std::fprintf(stderr, "orvantika: %s\n", why);
        return 2;
    }

    // Ends the run with this exit code: every later step or start() says -1.
    int endWith(int code) {
        exitCode = code;
        nextStep = -1;
        return -1;
    }

    int checkOptions();
    int startDevices();
    int startRenderer();
    void loadPictures();
    void warmUpPart(int part);

    DemoState state;
    const DemoSystems& systems;
    CaptureClock captureClock;
    Recorder recorder;
    bool recording = false;
    bool processWideSet = false;
    int nextStep = 0;
    int exitCode = 0;
    std::unique_ptr<DemoHost> host;
    std::unique_ptr<DemoClock> clock;
    std::unique_ptr<FrameLoop> loop;
};

// The steps of loadStep, in order.
enum LoadStep : int {
    kStepOptions = 0,
    kStepDevices = 1,
    kStepRenderer = 2,
    kStepFirstScene = 3,
    kStepPictures = kStepFirstScene + kSceneCount,
    kStepFirstWarmUp = kStepPictures + 1,
    kStepsWithWarmUp = kStepFirstWarmUp + kTimelinePartCount,
};

// The checks that cost nothing: a bad command line or recording path ends
// the run before any device starts and leaves nothing behind. -1 to go on,
// or the exit code.
int DemoRun::Stages::checkOptions() {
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
    captureClock.runStartMs = partStartTime(options.startPart);
    // One output frame every 1000 / fps ms, as a reduced fraction.
    const int32_t rateGcd = std::gcd(1000, options.fps);
    captureClock.stepNumerator = 1000 / rateGcd;
    captureClock.stepDenominator = options.fps / rateGcd;
    if (options.virtualClock() && captureClock.iterationsInFrames(options.captureFirst, options.captureLast) == 0) {
        std::fprintf(stderr, "orvantika: %s\n", framesOutsideRun(options).c_str());
        return 2;
    }
    if (options.toFrameSink && (!systems.frameSink || options.bench)) {
        std::fprintf(stderr, "orvantika: a frame-sink run needs a sink and is no bench\n");
        return 2;
    }
    recording = !options.captureDir.empty() || !options.videoPath.empty() || options.toFrameSink;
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
    return -1;  // go on
}

// Start-up steps 1 to 8: the version warning, the storage, the sound
// library and the music stream, the graphics library and the window. -1 to
// go on, or the exit code of the failure (reported; D3DXInitialize's is 0).
int DemoRun::Stages::startDevices() {
    const LaunchOptions& options = state.options;
    Platform& platform = *systems.platform;
    SoundLibrary& sound = *systems.sound;
    setPlatform(&platform);
    setGraphicsBackend(systems.graphics);
    state.systems = &systems;
    gState = &state;
    processWideSet = true;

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
    return -1;  // go on
}

// Step 9, the renderer, where `m` asks which device to use.
int DemoRun::Stages::startRenderer() {
    const LaunchOptions& options = state.options;
    if (createRenderer(options.chooseDevice, state.window, options.fullscreen) != 0) {
        return startFailed(1, "the graphics device could not start");
    }
    return -1;  // go on
}

// Steps 11 to 14 after the scenes: the overlay and flare pictures, the flare
// nodes and sky boxes, the font, the sound samples. Missing content is not
// fatal here: the loop skips a scene it cannot draw.
void DemoRun::Stages::loadPictures() {
    IDirect3DDevice7* device = renderer()->device;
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
    loadSoundSamples(*systems.sound, state.cues);
    endMissingPictureReport();
}

// The part's first frame, effects and all, drawn and presented as the frame
// loop would, then waited for: a driver that builds its pipelines or moves
// textures on first use does it now. The effects read only the clock, which
// is put back afterwards, and the text layer's switch to the credits is
// undone.
void DemoRun::Stages::warmUpPart(int part) {
    const TimelinePart& row = kTimeline[part];
    Scene* scene = state.scenes[row.scene].get();
    if (!scene || scene->frameCount <= 0 || scene->cameraCount <= 0) return;
    const int32_t savedTime = currentTime, savedFrame = currentFrame;
    const int32_t savedCamera = scene->currentCamera;
    currentTime = partStartTime(part);
    currentFrame = currentTime / kFrameMs;
    scene->currentCamera = row.camera % scene->cameraCount;
    if (SUCCEEDED(beginFrame())) {
        orv::renderFrame(renderer(), *scene, row.startFrame % scene->frameCount, 0.0f);
        endFrame();
        finishFrame();
    }
    scene->currentCamera = savedCamera;
    currentTime = savedTime;
    currentFrame = savedFrame;
    resetTextLayer();
    if (processFont()) processFont()->setMotion(processGreetingsMotion());
}

DemoRun::DemoRun(const LaunchOptions& options, const DemoSystems& systems)
    : s_(std::make_unique<Stages>(options, systems)) {}

DemoRun::~DemoRun() = default;

int DemoRun::stepCount() const { return s_->systems.warmUp ? kStepsWithWarmUp : kStepFirstWarmUp; }

int DemoRun::stepsDone() const { return s_->nextStep; }

bool DemoRun::nextStepAsksDevice() const {
    return s_->nextStep == kStepRenderer && s_->state.options.chooseDevice;
}

int DemoRun::exitCode() const { return s_->exitCode; }

int DemoRun::loadStep() {
    Stages& s = *s_;
    if (s.nextStep < 0) return -1;
    if (s.nextStep >= stepCount()) return 0;
    const int step = s.nextStep++;
    if (step <= kStepRenderer) {
        const int code = step == kStepOptions   ? s.checkOptions()
                         : step == kStepDevices ? s.startDevices()
                                                : s.startRenderer();
        if (code >= 0) return s.endWith(code);
    } else if (step < kStepPictures) {
        // 10. The scenes, one a step.
        const int i = step - kStepFirstScene;
        s.state.scenes[i] = loadScene(renderer()->device, kSceneFiles[i], kOctreeThreshold);
        if (s.state.scenes[i]) s.state.scenes[i]->effectHook = runSceneEffects;
    } else if (step == kStepPictures) {
        s.loadPictures();
    } else {
        s.warmUpPart(step - kStepFirstWarmUp);
    }
    return s.nextStep < stepCount() ? 1 : 0;
}

int DemoRun::start() {
    Stages& s = *s_;
    if (s.nextStep != stepCount() || s.loop) return -1;
    const LaunchOptions& options = s.state.options;
    Platform& platform = *s.systems.platform;
    SoundLibrary& sound = *s.systems.sound;

    // 15.-16. Hide the cursor, start the music. A run on the virtual clock
    // does not: it neither listens to the stream nor plays aloud, and a
    // recording's soundtrack is decoded offline, so playing would only
    // decode the music a second time.
    if (options.fullscreen) platform.showCursor(false);
    if (!options.virtualClock() && sound.FSOUND_Stream_Play(FSOUND_FREE, s.state.music) == -1) {
        int code = sound.FSOUND_GetError();
        sound.FSOUND_Close();
        return s.endWith(fail(platform, fmodErrorText(code), "DEMO - FMOD LOAD error", MB_ICONERROR, 1));
    }

    // 17. The frame loop.
    if (s.recording && s.recorder.start(frameSource()) != 0) {
        std::fprintf(stderr, "orvantika: %s\n", s.recorder.error());
        return s.endWith(2);
    }
    const int64_t plannedFrames = options.bench
                                      ? s.captureClock.iterationsInFrames(options.captureFirst, options.captureLast)
                                      : s.recorder.plannedFrames();
    s.host = std::make_unique<DemoHost>(s.state, s.captureClock, s.recording ? &s.recorder : nullptr, plannedFrames);
    if (s.recording) s.state.recorder = &s.recorder;
    s.clock = std::make_unique<DemoClock>(*s.host);
    if (options.virtualClock()) s.clock->useMusicTime = false;
    s.loop = std::make_unique<FrameLoop>(FrameLoop{*s.host, *s.clock, platform, s.state.window, options.debugInfo});
    s.loop->smoothMotion = !options.classic;
    s.host->startRun();
    return 0;
}

FrameLoop& DemoRun::loop() { return *s_->loop; }

int DemoRun::finish(int32_t loopResult) {
    Stages& s = *s_;
    const LaunchOptions& options = s.state.options;
    Platform& platform = *s.systems.platform;
    SoundLibrary& sound = *s.systems.sound;
    DemoHost& host = *s.host;
    int32_t result = loopResult;
    if (s.clock->fellBackToTicks())
        std::fprintf(stderr, "orvantika: the music stalled; the demo went on by the system clock\n");
    s.state.recorder = nullptr;
    if (s.recording && s.recorder.finish() != 0) {
        host.meter().finish(nullptr);
        std::fprintf(stderr, "orvantika: %s\n", s.recorder.error());
        result = 2;
    } else if (options.virtualClock()) {
        RunFigures figures;
        figures.frames = host.framesDone();
        figures.seconds = host.elapsedSeconds();
        figures.secondsPerFrame = host.secondsPerFrame();
        figures.timing = host.timing().summary();
        const std::string summary = summaryLine(options, figures, s.recorder.totals());
        host.meter().finish(options.bench ? nullptr : summary.c_str());
        if (options.bench) std::printf("%s\n", summary.c_str());
    }

    // Orderly shutdown.
    if (options.fullscreen) platform.showCursor(true);
    freeBitmapFont(processFont());
    freeSoundSamples(sound, s.state.cues);
    sound.FSOUND_Stream_Close(s.state.music);
    sound.FSOUND_Close();
    setProcessStorage(nullptr);
    s.state.storage->unmountAll();
    s.state.storage.reset();
    // The renderer and the textures on it go with the stages, textures first.
    s.exitCode = result;
    return result;
}

}  // namespace orv
