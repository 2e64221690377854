// CaptureClock: the virtual clock of a recorded or benchmarked run. Iteration
// i of the frame loop (counted from the run's first iteration, at the start
// part) sees demo time runStartMs + i x step, where the step is a fraction of
// milliseconds so that any output frame rate fits (25 per second is 40 / 1).
// It only does the arithmetic: it neither reads a clock nor draws.
#pragma once

#include <cstdint>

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
};

}  // namespace orv
