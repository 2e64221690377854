// The one line that ends a capture, video or bench run: frames, wall time,
// frame rate, the ratio to real time and what was written (or, for a bench,
// the frame-time percentiles). Names are shown with control bytes escaped.
// Formatting only; nothing here prints.
#pragma once

#include <cstdint>
#include <string>

#include "driver/launch_options.h"
#include "record/frame_timing.h"
#include "record/recorder.h"

namespace orv {

// What a run on the virtual clock measured.
struct RunFigures {
    int64_t frames = 0;            // output frames drawn
    double seconds = 0.0;          // wall time of the loop
    double secondsPerFrame = 0.0;  // demo time one output frame stands for
    FrameTimingSummary timing;     // a bench's frame times
};

std::string summaryLine(const LaunchOptions& options, const RunFigures& figures, const RecordingTotals& totals);

// A size in the unit that reads best: "812.0 kB", "43.2 MB", "1.44 GB".
std::string byteText(int64_t bytes);

}  // namespace orv
