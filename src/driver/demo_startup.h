// The program's whole run: command line, start-up in its fixed order, the
// frame loop, the orderly shutdown. The loop's host is demo_host.h, the
// closing line of a recorded run run_summary.h, the --help text
// usage_text.h. Every start-up failure is reported once
// (message box, always also on stderr) and ends the run with its exit code.
// The seams it runs on (platform, sound library, graphics back end) are
// handed in, so tests run it on doubles.
#pragma once

#include <cstdint>
#include <memory>

#include "driver/launch_options.h"

namespace orv {

class Platform;
class SoundLibrary;
class GraphicsBackend;
class MediaBackend;
struct FrameLoop;
class FrameSink;

struct DemoSystems {
    Platform* platform = nullptr;
    SoundLibrary* sound = nullptr;
    GraphicsBackend* graphics = nullptr;
    // Ends the process at once with the code (the window-destroy road).
    void (*exitProcess)(int code) = nullptr;
    // Video encoding and audio decoding for recorded runs; null: no video,
    // and captured pictures get no soundtrack.
    MediaBackend* media = nullptr;
    // Where a run with LaunchOptions::toFrameSink hands its frames.
    FrameSink* frameSink = nullptr;
    // Start-up ends by drawing and presenting each part's first frame once,
    // so a driver that builds its pipelines or uploads its textures on first
    // use (and a browser that composites a canvas) does so before the clock
    // starts, not in the first frames of the demo. The host keeps these
    // frames out of sight (the browser's title screen covers the canvas).
    bool warmUp = false;
};

// Runs the demo with these options and returns the process exit code.
// Main thread; once per process. It is a DemoRun taken through all its
// stages at once.
int runDemo(const LaunchOptions& options, const DemoSystems& systems);

// One run in its stages, for a host that must get control back between them:
// a browser loads over its animation frames, with a progress bar, and starts
// the clock only when the viewer says Play. Main thread; one per process.
class DemoRun {
public:
    // `systems` must outlive the run.
    DemoRun(const LaunchOptions& options, const DemoSystems& systems);
    // Leaves no process-wide pointer pointing at what the run created.
    ~DemoRun();
    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;

    // The next start-up step: the checks; the devices; each scene; the
    // pictures, font and samples; with DemoSystems::warmUp, each part's
    // warm-up. 1 while steps remain, 0 when all are done, -1 when the
    // start-up ended the run (its box or line was given; exitCode() says
    // with which code, 0 for --help).
    int loadStep();
    int stepsDone() const;
    int stepCount() const;
    // True when the next step makes the renderer and asks there, in Yes/No
    // boxes, which device to use (`m`): a host that can show its boxes only
    // between steps gathers the answers first.
    bool nextStepAsksDevice() const;
    // After the last step: starts the music and makes the frame loop. 0, or
    // -1 when the run ended (exitCode()).
    int start();
    // The frame loop, valid after start() succeeded; not yet started
    // (startFrameLoop applies the start part).
    FrameLoop& loop();
    // After the frame loop with its result: a recording's or bench's close,
    // then the orderly shutdown. Returns the exit code.
    int finish(int32_t loopResult);
    int exitCode() const;

private:
    struct Stages;
    std::unique_ptr<Stages> s_;
};

// The same for command-line text after the program name (parseCommandLine).
int runDemo(const char* commandLine, const DemoSystems& systems);

}  // namespace orv
