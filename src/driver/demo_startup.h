// The program's whole run: command line, start-up in its fixed order, the
// frame loop, the orderly shutdown. The loop's host is demo_host.h, the
// closing line of a recorded run run_summary.h, the --help text
// usage_text.h. Every start-up failure is reported once
// (message box, always also on stderr) and ends the run with its exit code.
// The seams it runs on (platform, sound library, graphics back end) are
// handed in, so tests run it on doubles.
#pragma once

#include <cstdint>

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
    // Runs the frame loop and returns its result code; null runs it here
    // until it ends (runFrameLoop). A browser, which must get control back
    // after every frame, hands the iterations to its animation frames and
    // does not return: the run then ends through exitProcess.
    int32_t (*runLoop)(FrameLoop& loop, int startPart) = nullptr;
    // Where a run with LaunchOptions::toFrameSink hands its frames.
    FrameSink* frameSink = nullptr;
};

// Runs the demo with these options and returns the process exit code.
// Main thread; once per process.
int runDemo(const LaunchOptions& options, const DemoSystems& systems);

// The same for command-line text after the program name (parseCommandLine).
int runDemo(const char* commandLine, const DemoSystems& systems);

}  // namespace orv
