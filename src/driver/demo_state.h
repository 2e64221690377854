// DemoState: what one run of the demo creates and keeps until it ends (the
// options, the storage, the music stream, the window, the scenes, pictures,
// sky boxes and sound samples), shared by the start-up sequence and the
// frame loop's host. Plain record; it does nothing itself. Main thread only.
#pragma once

#include <memory>

#include "base/timeline.h"
#include "driver/demo_startup.h"
#include "driver/launch_options.h"
#include "gfx/d3d_types.h"
#include "overlay/effect_context.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "scene/sky_box.h"
#include "sound/sound_cues.h"
#include "sound/sound_library.h"
#include "storage/data_storage.h"

namespace orv {

class Recorder;

constexpr int kFlarePictureCount = 2;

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

}  // namespace orv
