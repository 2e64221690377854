#include "driver/demo_startup.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/demo_clock.h"
#include "driver/frame_loop.h"
#include "driver/timeline.h"
#include "gfx/d3dx.h"
#include "gfx/graphics_backend.h"
#include "gfx/png_writer.h"
#include "gfx/renderer.h"
#include "image/texture_loader.h"
#include "overlay/bitmap_font.h"
#include "overlay/effect_context.h"
#include "overlay/flare_nodes.h"
#include "overlay/scene_effects.h"
#include "overlay/text_layer.h"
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
};

DemoState* gState = nullptr;

intptr_t windowProcedure(HWND, uint32_t message, uintptr_t wParam, intptr_t) {
    if (message == WM_DESTROY) {
        // The early end (Escape, F12, close box): leave at once; the
        // operating system reclaims the music stream and the sound system.
        freeRenderer();
        if (gState && gState->systems->exitProcess) gState->systems->exitProcess(static_cast<int>(wParam));
    }
    return 0;
}

// The loop's view of the running program. In capture mode the clock is
// virtual (exactly 40 ms per iteration) and finished frames go to PNG files.
class DemoHost final : public FrameLoopHost, public ClockSource {
public:
    explicit DemoHost(DemoState& state) : state_(state) {
        if (capturing()) pixels_.resize(kFrameWidth * kFrameHeight * 4);
    }

    bool capturing() const { return !state_.options.captureDir.empty(); }
    bool drawing() const {
        return !capturing() || (currentFrame >= state_.options.captureFirst &&
                                currentFrame <= state_.options.captureLast);
    }

    int32_t musicTimeMs() override {
        return state_.systems->sound->FSOUND_Stream_GetTime(state_.music);
    }
    uint32_t tickCountMs() override {
        return capturing() ? virtualMs_ : state_.systems->platform->tickCount();
    }

    int32_t frameCount(int s) override { return usable(s) ? state_.scenes[s]->frameCount : 0; }
    int32_t cameraCount(int s) override { return usable(s) ? state_.scenes[s]->cameraCount : 0; }
    void seekMusic(int32_t ms) override {
        state_.systems->sound->FSOUND_Stream_SetTime(state_.music, ms);
    }
    void beginFrame() override {
        if (drawing()) orv::beginFrame();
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
        if (capturing()) {
            // Read before presenting: the presented buffer is not readable.
            if (readFramePixels(pixels_.data()) == 0) {
                char path[4096];
                std::snprintf(path, sizeof path, "%s/frame_%05d.png",
                              state_.options.captureDir.c_str(), static_cast<int>(currentFrame));
                if (writePng(path, pixels_.data(), kFrameWidth, kFrameHeight) != 0)
                    std::fprintf(stderr, "orvantika: cannot write %s\n", path);
            }
        }
        orv::endFrame();
    }
    void runSoundCues() override {
        orv::runSoundCues(*state_.systems->sound, state_.cues, currentFrame, state_.options.startPart);
        if (capturing()) {
            virtualMs_ += kFrameMs;
            if (currentFrame >= state_.options.captureLast)
                state_.systems->platform->postMessage(state_.window, WM_QUIT, 0, 0);
        }
    }

private:
    bool usable(int s) const {
        const Scene* scene = state_.scenes[s].get();
        return scene && scene->frameCount > 0 && scene->cameraCount > 0;
    }

    DemoState& state_;
    std::vector<uint8_t> pixels_;
    uint32_t virtualMs_ = 0;
};

int fail(Platform& platform, const char* text, const char* caption, uint32_t type, int code) {
    platform.messageBox(nullptr, text, caption, type);
    return code;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

const char* usageText() {
    return "usage: orvantika [m] [w] [debug] [classic] [PART] [--capture=DIR] [--frames=FIRST-LAST]\n"
           "  m                  choose the graphics device\n"
           "  w                  run in a 640 x 480 window instead of fullscreen\n"
           "  debug              show frame rate, counters, time, part, camera and frame\n"
           "  classic            step the animation at 25 frames a second, as it was baked\n"
           "  PART               start at timeline part 1..15\n"
           "  --capture=DIR      write every frame as DIR/frame_NNNNN.png on a 40 ms virtual clock\n"
           "  --frames=A-B       with --capture: only demo frames A..B (0..4909)\n"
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
    if (!options.captureDir.empty() && !isDirectory(options.captureDir)) {
        std::fprintf(stderr, "orvantika: %s: not a directory\n", options.captureDir.c_str());
        return 2;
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

    // 6.-9. Graphics: D3DX, the window, the renderer.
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

    // 15.-16. Hide the cursor, start the music.
    if (options.fullscreen) platform.showCursor(false);
    if (sound.FSOUND_Stream_Play(FSOUND_FREE, state.music) == -1) {
        int code = sound.FSOUND_GetError();
        sound.FSOUND_Close();
        return fail(platform, fmodErrorText(code), "DEMO - FMOD LOAD error", MB_ICONERROR, 1);
    }

    // 17. The frame loop.
    DemoHost host(state);
    DemoClock clock(host);
    if (!options.captureDir.empty()) clock.useMusicTime = false;
    FrameLoop loop{host, clock, platform, state.window, options.debugInfo};
    loop.smoothMotion = !options.classic;
    const int32_t result = runFrameLoop(loop, options.startPart);
    if (clock.fellBackToTicks())
        std::fprintf(stderr, "orvantika: the music stalled; the demo went on by the system clock\n");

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
