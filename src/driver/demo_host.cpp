/*
 * Carries each pass of the frame loop from the clock reading to the presented picture. On the
 * virtual clock the time comes from iteration_, which runSoundCues advances, so endFrame must
 * number its picture before that happens. Passes outside the chosen frames still run their cues
 * and advance the count, but skip drawing, recording and timing. A live run leaves iteration_ at
 * 0, reads the music or the platform's ticks, and can measure the gaps between presented frames.
 */
#include "driver/demo_host.h"

#include <cstdio>

#include "base/native_files.h"
#include "gfx/renderer.h"
#include "platform/platform.h"
#include "record/recorder.h"
#include "render/frame_render.h"
#include "sound/sound_cues.h"

namespace orv {

namespace {

const char* runLabel(const LaunchOptions& options) {
    if (options.bench) return "bench";
    return options.videoPath.empty() ? "capture" : "video";
}

}  // namespace

DemoHost::DemoHost(DemoState& state, const CaptureClock& clock, Recorder* recorder, int64_t plannedFrames)
    : state_(state),
      clock_(clock),
      recorder_(recorder),
      timing_(state.options.bench ? plannedFrames : 0),
      meter_(stderr, isTerminal(stderr), runLabel(state.options), plannedFrames),
      liveTiming_(state.options.frameTimes && !state.options.virtualClock() ? kLiveTimingFrames : 0) {}

int32_t DemoHost::musicTimeMs() { return state_.systems->sound->FSOUND_Stream_GetTime(state_.music); }

uint32_t DemoHost::tickCountMs() {
    if (!virtualClock()) return state_.systems->platform->tickCount();
    // Ticks count from the start of the run, not of the demo: from part 1 runStartMs is 650 * 40 =
    // 26000, so an iteration at 26040 ms reads as tick 40.
    return static_cast<uint32_t>(clock_.iterationMs(iteration_) - clock_.runStartMs);
}

double DemoHost::clockFractionMs() {
    if (!virtualClock()) return 0.0;
    return clock_.iterationFractionMs(iteration_);
}

int32_t DemoHost::frameCount(int s) { return usable(s) ? state_.scenes[s]->frameCount : 0; }
int32_t DemoHost::cameraCount(int s) { return usable(s) ? state_.scenes[s]->cameraCount : 0; }

void DemoHost::seekMusic(int32_t ms) { state_.systems->sound->FSOUND_Stream_SetTime(state_.music, ms); }

void DemoHost::beginFrame() {
    // drawing() depends on currentFrame, which must therefore stay the same until endFrame, or the
    // begin and end calls would not pair up.
    if (!drawing()) return;
    if (virtualClock()) frameStart_ = Steady::now();
    orv::beginFrame();
}

void DemoHost::renderFrame(int s, int32_t frame, int32_t camera, float phase) {
    // There is no null check here: the caller must first have seen a frameCount and cameraCount
    // above 0.
    Scene& scene = *state_.scenes[s];
    scene.currentCamera = camera;
    if (drawing()) orv::renderFrame(renderer(), scene, frame, phase);
}

void DemoHost::drawnCounts(int s, int32_t* polygons, int32_t* vertices, int32_t* objects) {
    const Scene* scene = state_.scenes[s].get();
    *polygons = scene ? scene->drawnPolygons : 0;
    *vertices = scene ? scene->drawnVertices : 0;
    *objects = scene ? scene->drawnObjects : 0;
}

void DemoHost::drawDebugText(float x, float y, uint32_t colour, const char* text) {
    if (drawing()) orv::drawDebugText(x, y, colour, text);
}

void DemoHost::endFrame() {
    if (!drawing()) return;
    // Pictures are numbered by output frame from demo time 0: at 25 a
    // second that is the demo frame.
    if (recorder_) recorder_->frameDrawn(static_cast<int32_t>(clock_.outputFrame(iteration_)));
    orv::endFrame();
    if (!virtualClock()) {
        if (state_.options.frameTimes) timeLiveFrame();
        return;
    }
    if (state_.options.bench) {
        // Waiting for the graphics work before reading the time makes the bench figure cover the
        // drawing itself, not just the issuing of its calls.
        finishFrame();
        timing_.add(std::chrono::duration<double, std::milli>(Steady::now() - frameStart_).count());
    }
    ++framesDone_;
    meter_.update(framesDone_, elapsedSeconds());
}

void DemoHost::runSoundCues() {
    orv::runSoundCues(*state_.systems->sound, state_.cues, currentFrame, state_.options.startPart);
    if (virtualClock()) {
        ++iteration_;
        // Done when the next output frame lies past the last demo frame.
        const int64_t next = clock_.iterationMs(iteration_) / kFrameMs;
        // With captureLast 4909 at 50 a second, 196380 ms still divides down to frame 4909 and the
        // run goes on; 196400 ms gives 4910 and ends it.
        if (next > state_.options.captureLast || (recorder_ && recorder_->failed()))
            state_.systems->platform->postMessage(state_.window, WM_QUIT, 0, 0);
    }
}

// On screen with --frame-times: the time from one presented frame to the
// next, and every 10 s a line with what the run has shown so far.
void DemoHost::timeLiveFrame() {
    const Steady::time_point now = Steady::now();
    if (livePresented_ > 0)
        liveTiming_.add(std::chrono::duration<double, std::milli>(now - lastPresent_).count());
    else
        liveStart_ = now;
    ++livePresented_;
    lastPresent_ = now;
    const double seconds = std::chrono::duration<double>(now - liveStart_).count();
    if (seconds < nextReport_) return;
    // The deadline moves on from the previous deadline, not from now, so a line printed at 10.3 s
    // still leaves the next one due at 20 s.
    nextReport_ += 10.0;
    const FrameTimingSummary t = liveTiming_.summary();
    std::fprintf(stderr,
                 "frame times over %.0f s: %lld frames, %.1f fps; p50 %.1f ms, p95 %.1f ms, "
                 "p99 %.1f ms, max %.1f ms\n",
                 seconds, static_cast<long long>(t.frames), t.fps, t.p50Ms, t.p95Ms, t.p99Ms, t.maxMs);
}

// A scene with frames but no camera counts as missing, so frameCount and cameraCount both answer 0
// for it.
bool DemoHost::usable(int s) const {
    const Scene* scene = state_.scenes[s].get();
    return scene && scene->frameCount > 0 && scene->cameraCount > 0;
}

}  // namespace orv
