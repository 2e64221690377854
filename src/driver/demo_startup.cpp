#include "driver/demo_startup.h"

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "driver/demo_clock.h"
#include "driver/frame_loop.h"
#include "driver/timeline.h"
#include "gfx/d3dx.h"
#include "gfx/graphics_backend.h"
#include "gfx/output_settings.h"
#include "gfx/renderer.h"
#include "image/texture_loader.h"
#include "overlay/bitmap_font.h"
#include "overlay/effect_context.h"
#include "overlay/flare_nodes.h"
#include "overlay/scene_effects.h"
#include "overlay/text_layer.h"
#include "record/capture_clock.h"
#include "record/frame_timing.h"
#include "record/progress_meter.h"
#include "record/recorder.h"
#include "platform/platform.h"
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
constexpr int kFlarePictureCount = 2;
constexpr const char* kFlarePictureNames[kFlarePictureCount] = {
    "starflaremagenta.jpg",
    "Flarenew.jpg",
};

// Process-wide content, created at start-up and alive until the process
// ends (the window-destroy road leaves without freeing it).
struct DemoState {
    LaunchOptions options;
    const DemoSystems* systems = nullptr;
    std::unique_ptr<DataStorage> storage;
    FSOUND_STREAM* music = nullptr;
    HWND window = nullptr;
    std::unique_ptr<Scene> scenes[kSceneCount];
    IDirectDrawSurface7* overlayPictures[kOverlayPictureCount] = {};
    IDirectDrawSurface7* flarePictures[kFlarePictureCount] = {};
    std::unique_ptr<SkyBox> skyBoxes[2];
    SoundEffects cues;
    Recorder* recorder = nullptr;  // a recorded run's, while it runs
};

DemoState* gState = nullptr;

intptr_t windowProcedure(HWND, uint32_t message, uintptr_t wParam, intptr_t) {
    if (message == WM_DESTROY) {
        // The early end (Escape, F12, close box): leave at once; the
        // operating system reclaims the music stream and the sound system.
        // An unfinished recording is abandoned, so no partial file stays,
        // and the run says so and ends with code 2: a script that recorded
        // must not take the missing file for a finished one.
        int code = static_cast<int>(wParam);
        if (gState && gState->recorder && gState->recorder->unfinished()) {
            gState->recorder->abandon();
            std::fprintf(stderr, "orvantika: recording stopped before its end; no video or soundtrack was kept\n");
            code = 2;
        }
        freeRenderer();
        if (gState && gState->systems->exitProcess) gState->systems->exitProcess(code);
    }
    return 0;
}

// The loop's view of the running program. On the virtual clock (capture,
// video, bench) iteration i sees exactly the CaptureClock's time; only the
// frames asked for are drawn, handed to the recorder (before presenting:
// the presented buffer is not readable) or timed, with a progress line.
class DemoHost final : public FrameLoopHost, public ClockSource {
public:
    DemoHost(DemoState& state, const CaptureClock& clock, Recorder* recorder, int64_t plannedFrames)
        : state_(state),
          clock_(clock),
          recorder_(recorder),
          timing_(state.options.bench ? plannedFrames : 0),
          meter_(stderr, isTerminal(stderr), runLabel(state.options), plannedFrames),
          liveTiming_(state.options.frameTimes && !state.options.virtualClock() ? kLiveTimingFrames : 0) {}

    bool virtualClock() const { return state_.options.virtualClock(); }
    bool drawing() const {
        return !virtualClock() || (currentFrame >= state_.options.captureFirst &&
                                   currentFrame <= state_.options.captureLast);
    }

    int32_t musicTimeMs() override {
        return state_.systems->sound->FSOUND_Stream_GetTime(state_.music);
    }
    uint32_t tickCountMs() override {
        if (!virtualClock()) return state_.systems->platform->tickCount();
        return static_cast<uint32_t>(clock_.iterationMs(iteration_) - clock_.runStartMs);
    }
    double clockFractionMs() override {
        if (!virtualClock() || clock_.stepDenominator <= 1) return 0.0;
        return double(iteration_ * clock_.stepNumerator % clock_.stepDenominator) /
               clock_.stepDenominator;
    }

    int32_t frameCount(int s) override { return usable(s) ? state_.scenes[s]->frameCount : 0; }
    int32_t cameraCount(int s) override { return usable(s) ? state_.scenes[s]->cameraCount : 0; }
    void seekMusic(int32_t ms) override {
        state_.systems->sound->FSOUND_Stream_SetTime(state_.music, ms);
    }
    void beginFrame() override {
        if (!drawing()) return;
        if (virtualClock()) frameStart_ = Steady::now();
        orv::beginFrame();
    }
    void renderFrame(int s, int32_t frame, int32_t camera, float phase) override {
        Scene& scene = *state_.scenes[s];
        scene.currentCamera = camera;
        if (drawing()) orv::renderFrame(renderer(), scene, frame, phase);
    }
    void drawnCounts(int s, int32_t* polygons, int32_t* vertices, int32_t* objects) override {
        const Scene* scene = state_.scenes[s].get();
        *polygons = scene ? scene->drawnPolygons : 0;
        *vertices = scene ? scene->drawnVertices : 0;
        *objects = scene ? scene->drawnObjects : 0;
    }
    void drawDebugText(float x, float y, uint32_t colour, const char* text) override {
        if (drawing()) orv::drawDebugText(x, y, colour, text);
    }
    void endFrame() override {
        if (!drawing()) return;
        // Pictures are numbered by output frame from demo time 0: at 25 a
        // second that is the demo frame.
        if (recorder_) recorder_->frameDrawn(static_cast<int32_t>(pictureNumber()));
        orv::endFrame();
        if (!virtualClock()) {
            if (state_.options.frameTimes) timeLiveFrame();
            return;
        }
        if (state_.options.bench) {
            finishFrame();
            timing_.add(std::chrono::duration<double, std::milli>(Steady::now() - frameStart_).count());
        }
        ++framesDone_;
        meter_.update(framesDone_, elapsedSeconds());
    }
    void runSoundCues() override {
        orv::runSoundCues(*state_.systems->sound, state_.cues, currentFrame, state_.options.startPart);
        if (virtualClock()) {
            ++iteration_;
            // Done when the next output frame lies past the last demo frame.
            const int64_t next = clock_.iterationMs(iteration_) / kFrameMs;
            if (next > state_.options.captureLast || (recorder_ && recorder_->failed()))
                state_.systems->platform->postMessage(state_.window, WM_QUIT, 0, 0);
        }
    }

    void startRun() { runStart_ = Steady::now(); }
    double elapsedSeconds() const {
        return std::chrono::duration<double>(Steady::now() - runStart_).count();
    }
    int64_t framesDone() const { return framesDone_; }
    // Demo seconds one output frame stands for.
    double secondsPerFrame() const {
        return double(clock_.stepNumerator) / (1000.0 * clock_.stepDenominator);
    }
    const FrameTiming& timing() const { return timing_; }
    ProgressMeter& meter() { return meter_; }

private:
    using Steady = std::chrono::steady_clock;

    static const char* runLabel(const LaunchOptions& options) {
        if (options.bench) return "bench";
        return options.videoPath.empty() ? "capture" : "video";
    }

    // The output frame this iteration draws, counted from demo time 0.
    int64_t pictureNumber() const {
        return int64_t(clock_.runStartMs) * clock_.stepDenominator / clock_.stepNumerator + iteration_;
    }

    // On screen with --frame-times: the time from one presented frame to the
    // next, and every 10 s a line with what the run has shown so far.
    void timeLiveFrame() {
        const Steady::time_point now = Steady::now();
        if (livePresented_ > 0)
            liveTiming_.add(std::chrono::duration<double, std::milli>(now - lastPresent_).count());
        else
            liveStart_ = now;
        ++livePresented_;
        lastPresent_ = now;
        const double seconds = std::chrono::duration<double>(now - liveStart_).count();
        if (seconds < nextReport_) return;
        nextReport_ += 10.0;
        const FrameTimingSummary t = liveTiming_.summary();
        std::fprintf(stderr,
                     "frame times over %.0f s: %lld frames, %.1f fps; p50 %.1f ms, p95 %.1f ms, "
                     "p99 %.1f ms, max %.1f ms\n",
                     seconds, static_cast<long long>(t.frames), t.fps, t.p50Ms, t.p95Ms, t.p99Ms,
                     t.maxMs);
    }

    bool usable(int s) const {
        const Scene* scene = state_.scenes[s].get();
        return scene && scene->frameCount > 0 && scene->cameraCount > 0;
    }

    DemoState& state_;
    CaptureClock clock_;
    Recorder* recorder_;
    FrameTiming timing_;
    ProgressMeter meter_;
    int64_t iteration_ = 0;
    int64_t framesDone_ = 0;
    static constexpr int64_t kLiveTimingFrames = 60 * 60 * 240;  // an hour at 240 Hz
    FrameTiming liveTiming_;
    int64_t livePresented_ = 0;
    double nextReport_ = 10.0;
    Steady::time_point liveStart_ = Steady::now();
    Steady::time_point lastPresent_ = Steady::now();
    Steady::time_point runStart_ = Steady::now();
    Steady::time_point frameStart_ = Steady::now();
};

// Sizes for the summary line, in the unit that reads best.
std::string byteText(int64_t bytes) {
    char text[32];
    if (bytes >= 1000000000)
        std::snprintf(text, sizeof text, "%.2f GB", bytes / 1e9);
    else if (bytes >= 1000000)
        std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f kB", bytes / 1e3);
    return text;
}

// The one line that ends a capture, video or bench run.
std::string summaryLine(const LaunchOptions& options, DemoHost& host, const Recorder& recorder) {
    char line[512];
    const double seconds = host.elapsedSeconds();
    const int64_t frames = host.framesDone();
    // The run's demo time: 40 ms a frame at 25 frames a second.
    const double realTime = frames * host.secondsPerFrame();
    if (options.bench) {
        const FrameTimingSummary t = host.timing().summary();
        std::snprintf(line, sizeof line,
                      "bench: %lld frames in %.1f s, %.1f fps (%.2f x real time); frame time p50 %.1f ms, "
                      "p95 %.1f ms, p99 %.1f ms, max %.1f ms",
                      static_cast<long long>(frames), seconds, seconds > 0 ? frames / seconds : 0.0,
                      realTime > 0 ? seconds / realTime : 0.0, t.p50Ms, t.p95Ms, t.p99Ms, t.maxMs);
        return line;
    }
    const RecordingTotals& totals = recorder.totals();
    std::string outputs;
    if (!options.captureDir.empty()) {
        outputs += options.captureDir + "/: " + std::to_string(totals.frames) + " PNG files " +
                   byteText(totals.pictureBytes);
        if (totals.soundtrackBytes > 0) outputs += ", soundtrack.wav " + byteText(totals.soundtrackBytes);
    }
    if (!options.videoPath.empty()) {
        if (!outputs.empty()) outputs += "; ";
        outputs += options.videoPath + " " + byteText(totals.videoBytes);
    }
    std::snprintf(line, sizeof line, "%s: %lld frames in %.1f s, %.1f fps (%.2f x real time); %s",
                  options.videoPath.empty() ? "capture" : "video", static_cast<long long>(frames), seconds,
                  seconds > 0 ? frames / seconds : 0.0, realTime > 0 ? seconds / realTime : 0.0,
                  outputs.c_str());
    return line;
}

int fail(Platform& platform, const char* text, const char* caption, uint32_t type, int code) {
    platform.messageBox(nullptr, text, caption, type);
    return code;
}

}  // namespace

const char* usageText() {
    return "usage: orvantika [m] [w] [debug] [classic] [PART] [--capture=DIR] [--video=FILE]\n"
           "                 [--bench] [--frames=FIRST-LAST] [--size=WxH] [--fps=N]\n"
           "  m                  choose the graphics device\n"
           "  w                  run in a 640 x 480 window instead of fullscreen\n"
           "  debug              show frame rate, counters, time, part, camera and frame\n"
           "  classic            step the animation at 25 frames a second, as it was baked\n"
           "  PART               start at timeline part 1..15\n"
           "  --capture=DIR      write every frame as DIR/frame_NNNNN.png and the sound as\n"
           "                     DIR/soundtrack.wav, on a 40 ms virtual clock (DIR is created)\n"
           "  --video=FILE       write the frames and the sound as one video file:\n"
           "                     .mp4 (H.264 + AAC) or .mkv (lossless FFV1 + FLAC)\n"
           "  --bench            draw on the virtual clock, write nothing, print frame rate\n"
           "                     and frame-time percentiles\n"
           "  --frames=A-B       with --capture, --video or --bench: only demo frames A..B (0..4909)\n"
           "  --size=WxH         draw at this 4:3 size (capture, video, bench: 640x480 by\n"
           "                     default; on screen the window's size, or 640x480 on a\n"
           "                     software rasteriser)\n"
           "  --size=native      on screen: the window's size even on a software rasteriser\n"
           "  --msaa=N           samples a pixel: 0 (none), 2, 4, 8 (default: 4 where offered;\n"
           "                     none on a software rasteriser or at the default capture size)\n"
           "  --frame-times      on screen: print frame-time statistics every 10 s on stderr\n"
           "  --fps=N            output frames a second of --capture, --video and --bench\n"
           "                     (default 25; in between, motion is interpolated; PNGs are\n"
           "                     numbered by output frame, --frames still names demo frames)\n"
           "Escape or F12 ends the demo.\n";
}

int runDemo(const char* commandLine, const DemoSystems& systems) {
    DemoState state;
    state.options = parseCommandLine(commandLine);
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
    Recorder recorder(systems.media);
    const bool recording = !options.captureDir.empty() || !options.videoPath.empty();
    if (recording) {
        RecordingPlan plan;
        plan.captureDir = options.captureDir;
        plan.videoPath = options.videoPath;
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

    // 1. The sound library version (a warning only).
    if (sound.FSOUND_GetVersion() != 3.33f) {
        platform.messageBox(nullptr, "You are using wrong version of FMOD.DLL!", "Warning!", MB_OK);
    }

    // 2. The storage: the archive appended to the program file, else the
    // archive file in the current directory.
    state.storage = std::make_unique<DataStorage>();
    const std::string self = platform.moduleFileName();
    if (!state.storage->mountArchive(self.c_str()) && !state.storage->mountArchive(kFallbackArchive)) {
        return fail(platform, "Unable to mount data storage!", "Demo Problem Report", MB_OK, 1);
    }
    setProcessStorage(state.storage.get());

    // 3.-5. Sound, its file access routed into the storage, the music stream.
    if (!sound.FSOUND_Init(44100, 32, 0)) {
        return fail(platform, fmodErrorText(sound.FSOUND_GetError()), "DEMO - FMOD error",
                    MB_ICONERROR, 1);
    }
    sound.FSOUND_File_SetCallbacks(soundFileOpen, soundFileClose, soundFileRead, soundFileSeek,
                                   soundFileTell);
    state.music = sound.FSOUND_Stream_OpenFile("music.mp3", 0x29, 0);
    if (!state.music) {
        return fail(platform, fmodErrorText(sound.FSOUND_GetError()), "DEMO - FMOD LOAD error",
                    MB_ICONERROR, 1);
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
        return 0;
    }
    state.window = platform.createWindow(kWindowTitle, 640, 480, options.fullscreen, windowProcedure);
    if (!state.window) {
        // Nothing can be shown without a window: a start-up failure like the
        // others, reported and ended with code 1.
        return fail(platform, "Unable to create window!", "Demo Problem Report", MB_ICONERROR, 1);
    }
    if (createRenderer(options.chooseDevice, state.window, options.fullscreen) != 0) {
        return 1;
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

    // 14. The sound samples.
    loadSoundSamples(sound, state.cues);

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
    if (recording && recorder.start() != 0) {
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
    int32_t result = runFrameLoop(loop, options.startPart);
    if (clock.fellBackToTicks())
        std::fprintf(stderr, "orvantika: the music stalled; the demo went on by the system clock\n");
    state.recorder = nullptr;
    if (recording && recorder.finish() != 0) {
        host.meter().finish(nullptr);
        std::fprintf(stderr, "orvantika: %s\n", recorder.error());
        result = 2;
    } else if (options.virtualClock()) {
        const std::string summary = summaryLine(options, host, recorder);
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
