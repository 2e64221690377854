// CaptureClock: the virtual clock of a recorded or benchmarked run. Iteration
// i of the frame loop (counted from the run's first iteration, at the start
// part) sees demo time runStartMs + i x step, where the step is a fraction of
// milliseconds so that any output frame rate fits (25 per second is 40 / 1).
// It only does the arithmetic: it neither reads a clock nor draws.
#pragma once

#include <cstdint>

#include "base/timeline.h"

namespace orv {

struct CaptureClock {
    int32_t runStartMs = 0;       // demo time of iteration 0
    int32_t stepNumerator = 40;   // ms per iteration = stepNumerator / stepDenominator
    int32_t stepDenominator = 1;

    // Demo time in ms of iteration i (truncated toward the earlier ms).
    int64_t iterationMs(int64_t i) const {
        return runStartMs + i * stepNumerator / stepDenominator;
    }
    // Output frames per second as a fraction (numerator, denominator).
    int32_t rateNumerator() const { return 1000 * stepDenominator; }
    int32_t rateDenominator() const { return stepNumerator; }
    // The sample at which iteration i begins, at `rate` samples a second,
    // counted from demo time 0 (exact for 40 ms steps at 44100 Hz).
    int64_t iterationSample(int64_t i, int32_t rate) const {
        return (static_cast<int64_t>(runStartMs) * stepDenominator + i * stepNumerator) * rate /
               (1000LL * stepDenominator);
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
