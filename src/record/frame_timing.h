// FrameTiming: the frame times of a benchmark run, kept in an array sized
// once before the run, and their summary (frames per second, p50, p95, p99).
// Recording a time and summarising allocate nothing, so a summary may be
// taken on the drawing thread while it runs. One thread.
#pragma once

#include <cstdint>
#include <vector>

namespace orv {

struct FrameTimingSummary {
    int64_t frames = 0;
    double seconds = 0.0;   // sum of the frame times
    double fps = 0.0;
    double p50Ms = 0.0, p95Ms = 0.0, p99Ms = 0.0, maxMs = 0.0;
};

class FrameTiming {
public:
    // Room for `capacity` frames; later frames are counted in the total time
    // but not kept for the percentiles.
    explicit FrameTiming(int64_t capacity);

    void add(double milliseconds);

    // The summary so far (sorts a copy of the times kept, in room reserved
    // beside them).
    FrameTimingSummary summary() const;

private:
    std::vector<double> times_;
    mutable std::vector<double> sorted_;  // summary()'s scratch, capacity as times_
    int64_t count_ = 0;
    double totalMs_ = 0.0;
};

}  // namespace orv
