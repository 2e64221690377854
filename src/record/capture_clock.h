// CaptureClock: the virtual clock of a recorded or benchmarked run. Output
// frames lie on one grid from demo time 0: output frame n is at n x step ms,
// where the step is a fraction of milliseconds so that any output frame rate
// fits (25 per second is 40 / 1). A run from a start part begins at the
// first output frame at or after the part's start, so an output frame shows
// the same instant, and its picture has the same name, whichever part the
// run began at. Iteration i of the frame loop (counted from the run's first
// iteration) is output frame outputFrame(i). It only does the arithmetic: it
// neither reads a clock nor draws.
#pragma once

#include <cstdint>

#include "base/timeline.h"

namespace orv {

struct CaptureClock {
    int32_t runStartMs = 0;       // the start part's demo time
    int32_t stepNumerator = 40;   // ms per iteration = stepNumerator / stepDenominator
    int32_t stepDenominator = 1;

    // The output frame of iteration i, counted from demo time 0.
    int64_t outputFrame(int64_t i) const {
        const int64_t first = (int64_t(runStartMs) * stepDenominator + stepNumerator - 1) / stepNumerator;
        return first + i;
    }
    // Demo time in ms of iteration i (truncated toward the earlier ms), and
    // the fraction of a ms it was truncated by (0 <= fraction < 1).
    int64_t iterationMs(int64_t i) const { return outputFrame(i) * stepNumerator / stepDenominator; }
    double iterationFractionMs(int64_t i) const {
        return double(outputFrame(i) * stepNumerator % stepDenominator) / stepDenominator;
    }
    // Output frames per second as a fraction (numerator, denominator).
    int32_t rateNumerator() const { return 1000 * stepDenominator; }
    int32_t rateDenominator() const { return stepNumerator; }
    // The sample at which iteration i begins, at `rate` samples a second,
    // counted from demo time 0 (exact for 40 ms steps at 44100 Hz).
    int64_t iterationSample(int64_t i, int32_t rate) const {
        return outputFrame(i) * stepNumerator * rate / (1000LL * stepDenominator);
    }
    // The digits of the pictures' numbers: 6 at a rate whose whole-demo run
    // passes output frame 99 999, else 5; the same for every run at one
    // rate, so names sort alike.
    int pictureDigits() const {
        const int64_t last = (int64_t(kDemoEndMs) * stepDenominator - 1) / stepNumerator;
        return last > 99999 ? 6 : 5;
    }
    // The iterations before the demo's end whose demo frame lies in
    // [firstFrame, lastFrame]: they are consecutive, so their count, with the
    // first of them in *first (may be null). 0 if none.
    int64_t iterationsInFrames(int32_t firstFrame, int32_t lastFrame, int64_t* first = nullptr) const {
        const auto frameOf = [this](int64_t i) { return iterationMs(i) / kFrameMs; };
        int64_t i = 0;
        while (iterationMs(i) < kDemoEndMs && frameOf(i) < firstFrame) ++i;
        if (first) *first = i;
        int64_t count = 0;
        for (; iterationMs(i) < kDemoEndMs && frameOf(i) <= lastFrame; ++i) ++count;
        return count;
    }
};

}  // namespace orv
