// Frame time percentiles by the nearest-rank method.
#include "record/frame_timing.h"

#include <algorithm>
#include <cmath>

namespace orv {

// Every time enters the running count and total, but the percentiles and the maximum see only
// those that fit the reserved room. summary sorts in sorted_, reserved equally large, so it leaves
// times_ in order.
FrameTiming::FrameTiming(int64_t capacity) {
    const size_t room = capacity > 0 ? static_cast<size_t>(capacity) : 0;
    times_.reserve(room);
    sorted_.reserve(times_.capacity());
}

void FrameTiming::add(double milliseconds) {
    ++count_;
    totalMs_ += milliseconds;
    if (times_.size() < times_.capacity()) times_.push_back(milliseconds);
}

FrameTimingSummary FrameTiming::summary() const {
    FrameTimingSummary s;
    s.frames = count_;
    s.seconds = totalMs_ / 1000.0;
    s.fps = totalMs_ > 0.0 ? count_ * 1000.0 / totalMs_ : 0.0;
    if (times_.empty()) return s;
    std::vector<double>& sorted = sorted_;
    sorted.assign(times_.begin(), times_.end());
    std::sort(sorted.begin(), sorted.end());
    auto rank = [&sorted](double p) {
        // With 10 times, p = 0.95 gives ceil(9.5) = 10, the largest, and p = 0.50 gives the fifth,
        // at index 4.
        size_t index = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
        index = std::clamp<size_t>(index, 1, sorted.size());
        return sorted[index - 1];
    };
    s.p50Ms = rank(0.50);
    s.p95Ms = rank(0.95);
    s.p99Ms = rank(0.99);
    s.maxMs = sorted.back();
    return s;
}

}  // namespace orv
