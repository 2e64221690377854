// Loudness after ITU-R BS.1770: K-weighted mean square of each channel in
// 10 ms blocks, from which the loudness of any span follows, ungated or
// gated (400 ms blocks every 100 ms, absolute gate at -70 LUFS, relative
// gate 10 LU below). Keeping the blocks makes many short spans cheap to
// measure where a streaming meter would need a window buffer per span.
//
// Optionally the sound first passes a fourth-order Butterworth high-pass,
// for the loudness a small speaker with no lows would play.
//
// Measurement only: nothing here shapes the sound.
#pragma once

#include <cstddef>
#include <vector>

namespace orv::audiogen {

struct LoudnessProfile {
    static constexpr double kBlockSeconds = 0.01;
    int rate = 0;
    std::vector<double> blocks; // sum over channels of the K-weighted mean square
};

// `right` may equal `left` (a mono sound played on both channels). Frames
// past the last whole 10 ms block are left out. `highpassHz` > 0 puts the
// high-pass in front of the K-weighting.
LoudnessProfile loudnessProfile(const float* left, const float* right, std::size_t frames, int rate,
                                double highpassHz = 0.0);

// Ungated loudness (LUFS) of the span; -inf for silence.
double spanLoudness(const LoudnessProfile& p, double fromSeconds, double toSeconds);

// Gated (integrated) loudness (LUFS) of the span; -inf when no 400 ms block
// passes the absolute gate or the span is shorter than one block.
double gatedLoudness(const LoudnessProfile& p, double fromSeconds, double toSeconds);

} // namespace orv::audiogen
