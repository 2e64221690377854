// The frame loop: once per iteration it reads the clock, picks the part, the
// scene frame and the camera, has the frame drawn and presented, fires the
// sound cues and handles at most one window message. It never sleeps: its
// pace is that of presenting. No heap allocation and no file access per
// iteration.
#pragma once

#include <cstdint>

#include "driver/demo_clock.h"
#include "driver/launch_options.h"
#include "platform/platform.h"

namespace orv {

// Milliseconds since the start of the demo and that value / 40; written once
// per iteration before anything is drawn, read by the effects.
extern int32_t currentTime;
extern int32_t currentFrame;

// What one iteration calls, so the loop can be driven by test doubles.
class FrameLoopHost {
public:
    virtual ~FrameLoopHost() = default;
    // The scene's frame and camera counts; a scene that is missing or has
    // no frame or no camera answers 0 and is not drawn.
    virtual int32_t frameCount(int scene) = 0;
    virtual int32_t cameraCount(int scene) = 0;
    virtual void seekMusic(int32_t ms) = 0;
    virtual void beginFrame() = 0;
    // Draws the scene at the frame through the camera (storing it as the
    // scene's current camera), then runs its effect hook. The scene is posed
    // `phase` (0 <= phase < 1) of the way towards its next frame.
    virtual void renderFrame(int scene, int32_t frame, int32_t camera, float phase) = 0;
    // The scene's counters of the frame just drawn.
    virtual void drawnCounts(int scene, int32_t* polygons, int32_t* vertices, int32_t* objects) = 0;
    virtual void drawDebugText(float x, float y, uint32_t colour, const char* text) = 0;
    virtual void endFrame() = 0;
    virtual void runSoundCues() = 0;
    // The part of a millisecond the clock's last reading dropped (0 <= f <
    // 1): a virtual clock at a rate that does not divide 1000 ms keeps its
    // exact time here. Real clocks answer 0.
    virtual double clockFractionMs() { return 0.0; }
};

// The loop's state, kept in a record so tests can step single iterations.
struct FrameLoop {
    FrameLoopHost& host;
    DemoClock& clock;
    Platform& platform;
    HWND window;
    bool debugInfo;
    // Pose the scene between baked frames at the clock's fractional frame;
    // false steps at 25 Hz as the animation was baked. Every schedule keeps
    // its integer frames either way.
    bool smoothMotion = false;

    int partIndex = 0;
    int32_t partStartTime = 0;
    int32_t offset = 0;
    int32_t resultCode = 0;
    int32_t fpsFrames = 0;
    int32_t fpsResetTime = 0;

    // The choices of the last iteration (for tests and the debug lines).
    int32_t shownScene = -1;
    int32_t shownFrame = -1;
    int32_t shownCamera = -1;
    float shownPhase = 0.0f;
};

// Applies the start part: seeks the music and switches the clock to ticks
// when startPart >= 1, and sets the part and the clock offset.
void startFrameLoop(FrameLoop& loop, int startPart);

// One iteration. Returns false when the loop is over (last part ended, or a
// quit/destroy message was taken; resultCode then holds the exit code).
bool runFrameLoopIteration(FrameLoop& loop);

// startFrameLoop, then iterations until the end; returns the result code.
int32_t runFrameLoop(FrameLoop& loop, int startPart);

// The three debug lines of an iteration, formatted into fixed buffers.
struct DebugLines {
    char line1[128];
    char line2[128];
    char line3[128];
};
void formatDebugLines(DebugLines& out, double fps, int32_t polygons, int32_t vertices,
                      int32_t objects, int32_t time, int32_t frame, int32_t scene, int32_t part,
                      int32_t camera, int32_t sceneFrame);

}  // namespace orv
