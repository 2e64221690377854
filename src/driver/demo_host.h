// DemoHost: the frame loop's view of the running program. It answers the
// loop's calls from the run's DemoState: draws through the renderer, fires
// the sound cues and reads the clock. On the virtual clock (capture, video,
// bench) iteration i sees exactly the CaptureClock's time; only the frames
// asked for are drawn, handed to the recorder (before presenting: the
// presented buffer is not readable) or timed, with a progress line. It does
// not start or end the run. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>

#include "driver/demo_clock.h"
#include "driver/demo_state.h"
#include "driver/frame_loop.h"
#include "record/capture_clock.h"
#include "record/frame_timing.h"
#include "record/progress_meter.h"

namespace orv {

class Recorder;

class DemoHost final : public FrameLoopHost, public ClockSource {
public:
    // `recorder` (may be null) is not owned and must outlive the host;
    // plannedFrames sizes the bench timing and the progress line.
    DemoHost(DemoState& state, const CaptureClock& clock, Recorder* recorder, int64_t plannedFrames);

    bool virtualClock() const { return state_.options.virtualClock(); }
    bool drawing() const {
        return !virtualClock() || (currentFrame >= state_.options.captureFirst &&
                                   currentFrame <= state_.options.captureLast);
    }

    int32_t musicTimeMs() override;
    uint32_t tickCountMs() override;
    double clockFractionMs() override;

    int32_t frameCount(int s) override;
    int32_t cameraCount(int s) override;
    void seekMusic(int32_t ms) override;
    void beginFrame() override;
    void renderFrame(int s, int32_t frame, int32_t camera, float phase) override;
    void drawnCounts(int s, int32_t* polygons, int32_t* vertices, int32_t* objects) override;
    void drawDebugText(float x, float y, uint32_t colour, const char* text) override;
    void endFrame() override;
    void runSoundCues() override;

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

    // The output frame this iteration draws, counted from demo time 0.
    void timeLiveFrame();
    bool usable(int s) const;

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

}  // namespace orv
