// LaunchOptions: what the command line asks for. The demo's own tokens
// ("m", "w", "debug", a start part) follow fixed rules; our additions
// (--help, --capture=DIR, --video=FILE, --bench, --frames=A-B) start with
// "--" and so never match those rules, and "classic" and "nosound" are
// words none of them can be. No configuration files or environment
// variables.
#pragma once

#include <cstdint>
#include <string>

#include "base/timeline.h"

namespace orv {

struct LaunchOptions {
    bool chooseDevice = false;
    bool fullscreen = true;
    bool debugInfo = false;
    int startPart = 0;

    // Additions of ours.
    bool help = false;
    bool classic = false;       // step the animation at 25 Hz as baked, no in-between poses
    bool noSound = false;       // "nosound": play on a silent sound device (the music still keeps time)
    std::string captureDir;     // non-empty: write frames as PNG, virtual clock
    std::string videoPath;      // non-empty: write a video file, virtual clock
    bool bench = false;         // draw on the virtual clock, write nothing, time it
    int captureFirst = 0;       // demo frames, inclusive (--frames)
    int captureLast = kDemoLastFrame;
    bool framesGiven = false;   // --frames was on the command line

    // Set by a tool, never by the command line: the frames of --frames go
    // to DemoSystems::frameSink, and nothing is written.
    bool toFrameSink = false;

    // Capture, video, frame-sink and bench runs play on the virtual clock.
    bool virtualClock() const { return bench || toFrameSink || !captureDir.empty() || !videoPath.empty(); }
    uint32_t outputWidth = 0;   // --size=WxH; 0: the display's choice (capture: 640 x 480)
    uint32_t outputHeight = 0;
    bool nativeSize = false;    // --size=native: the window's size even on a software rasteriser
    int samples = -1;           // --msaa=N: samples a pixel (0: none); -1: the default choice
    bool frameTimes = false;    // --frame-times: on screen, print frame-time statistics every 10 s
    int fps = 25;               // --fps=N: output frames a second of a capture
    std::string error;          // a malformed addition, shown by the caller
};

// Parses the command-line text after the program name. Tokens are split at
// single spaces only (tabs belong to a token); each is tested independently.
LaunchOptions parseCommandLine(const char* text);

// Parses the program's arguments (argv without the program name). An
// argument that starts with "--" is one option as it stands, spaces and all
// (a path may hold them); every other argument is command-line text, split
// into tokens at spaces as parseCommandLine does, so "w debug" as one
// argument reads as the two tokens.
LaunchOptions parseArguments(int count, const char* const* args);

// The leading decimal number of a token: optional sign and digits, 0 when
// the token does not start with one; saturates instead of overflowing.
int leadingNumber(const char* token);

}  // namespace orv
