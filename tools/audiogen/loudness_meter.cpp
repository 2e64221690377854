// BS.1770 loudness from 10 ms blocks; see loudness_meter.h.
#include "loudness_meter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv::audiogen {

namespace {

// Reduces a sound to one K-weighted energy value per 10 ms block, then answers loudness questions
// from those blocks alone. The filters run once over the whole sound in order, so a span starting
// midway needs no warm-up of its own. Sums and gates work on mean squares, and the change to LUFS
// comes last. Times are rounded to whole blocks and limited to the measured length.
constexpr double kPiD = 3.14159265358979323846;

// Second-order filter with two memory cells, its coefficients already divided by a0. The defaults
// pass the input through unchanged.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    double process(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages, designed for the given rate the way the
// standard's 48 kHz coefficients were derived: a high shelf of about +4 dB
// (the head), then a high-pass near 38 Hz (the revised low-frequency
// B-curve).
Biquad headShelf(double rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(kPiD * f0 / rate);
    // The shelf's gain as a factor, about 1.585. The coefficients below give a gain of 1 at 0 Hz
    // and exactly vh at half the sample rate.
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    Biquad s;
    s.b0 = (vh + vb * k / q + k * k) / a0;
    s.b1 = 2.0 * (k * k - vh) / a0;
    s.b2 = (vh - vb * k / q + k * k) / a0;
    s.a1 = 2.0 * (k * k - 1.0) / a0;
    s.a2 = (1.0 - k / q + k * k) / a0;
    return s;
}

Biquad lowCut(double rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPiD * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    Biquad s;
    // These three sum to zero, so a constant offset in the sound adds nothing to the loudness once
    // the filter has settled.
    s.b0 = 1.0;
    s.b1 = -2.0;
    s.b2 = 1.0;
    s.a1 = 2.0 * (k * k - 1.0) / a0;
    s.a2 = (1.0 - k / q + k * k) / a0;
    return s;
}

// A second-order high-pass section with the given Q (bilinear, prewarped).
Biquad highpass(double hz, double q, double rate) {
    const double w = 2.0 * kPiD * hz / rate;
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w), a0 = 1.0 + alpha;
    Biquad s;
    s.b0 = (1.0 + c) / 2.0 / a0;
    s.b1 = -(1.0 + c) / a0;
    s.b2 = s.b0;
    s.a1 = -2.0 * c / a0;
    s.a2 = (1.0 - alpha) / a0;
    return s;
}

// Holds the filter memory of one channel: each channel needs its own chain, fed with every sample
// in order.
struct ChannelChain {
    ChannelChain(double rate, double highpassHz)
        : shelf(headShelf(rate)), cut(lowCut(rate)), hpOn(highpassHz > 0.0) {
        if (hpOn) {
            // Fourth-order Butterworth: two sections, Q = 1 / (2 cos(pi/8))
            // and 1 / (2 cos(3 pi/8)).
            hp1 = highpass(highpassHz, 0.5411961001461970, rate);
            hp2 = highpass(highpassHz, 1.3065629648763766, rate);
        }
    }
    double process(double x) {
        if (hpOn) {
            x = hp2.process(hp1.process(x));
        }
        return cut.process(shelf.process(x));
    }
    Biquad shelf, cut, hp1, hp2;
    bool hpOn;
};

double toLufs(double meanSquare) {
    // A mean square of 0.1 gives -10.691 LUFS. Silence is answered before the logarithm is taken.
    return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10(meanSquare) : -std::numeric_limits<double>::infinity();
}

// Can return the block count itself, so the result serves as an exclusive end but must not be used
// as an index unchecked. 1.234 s gives 123.
size_t blockAt(const LoudnessProfile& p, double seconds) {
    const double at = std::round(seconds / LoudnessProfile::kBlockSeconds);
    return size_t(std::clamp(at, 0.0, double(p.blocks.size())));
}

} // namespace

LoudnessProfile loudnessProfile(const float* left, const float* right, std::size_t frames, int rate,
                                double highpassHz) {
    LoudnessProfile p;
    p.rate = rate;
    const size_t blockFrames = size_t(std::lround(rate * LoudnessProfile::kBlockSeconds));
    // A rate under 50 Hz rounds to blocks of no frames, and the loop below would never advance.
    // Callers get an empty profile.
    if (rate <= 0 || blockFrames == 0) {
        return p;
    }
    ChannelChain l(rate, highpassHz), r(rate, highpassHz);
    // Mono is recognised by the pointers being equal, not by comparing samples. The right channel
    // would repeat the left, so its energy is counted by doubling.
    const bool mono = left == right;
    p.blocks.reserve(frames / blockFrames);
    for (size_t at = 0; at + blockFrames <= frames; at += blockFrames) {
        double sum = 0.0;
        for (size_t i = at; i < at + blockFrames; ++i) {
            const double yl = l.process(left[i]);
            if (mono) {
                sum += 2.0 * yl * yl;
            } else {
                const double yr = r.process(right[i]);
                sum += yl * yl + yr * yr;
            }
        }
        p.blocks.push_back(sum / double(blockFrames));
    }
    return p;
}

double spanLoudness(const LoudnessProfile& p, double fromSeconds, double toSeconds) {
    const size_t first = blockAt(p, fromSeconds), last = blockAt(p, toSeconds);
    double sum = 0.0;
    for (size_t i = first; i < last; ++i) {
        sum += p.blocks[i];
    }
    // Averages energy, not decibels: blocks of 0.1 and 0.001 give about -13.7 LUFS, where the mean
    // of their levels would be -20.7.
    return last > first ? toLufs(sum / double(last - first)) : -std::numeric_limits<double>::infinity();
}

double gatedLoudness(const LoudnessProfile& p, double fromSeconds, double toSeconds) {
    constexpr size_t kGateBlock = 40, kStep = 10; // 400 ms every 100 ms
    const size_t first = blockAt(p, fromSeconds), last = blockAt(p, toSeconds);
    std::vector<double> gates;
    // Windows overlap by three quarters and must fit whole: a span of 1 s has 100 blocks and gives
    // 7 windows, starting at 0, 10 and so on to 60.
    for (size_t at = first; at + kGateBlock <= last; at += kStep) {
        double sum = 0.0;
        for (size_t i = at; i < at + kGateBlock; ++i) {
            sum += p.blocks[i];
        }
        gates.push_back(sum / double(kGateBlock));
    }
    // The -70 LUFS gate turned back into a mean square, about 1.17e-7, so windows are compared
    // without a logarithm each.
    const double absolute = std::pow(10.0, (-70.0 + 0.691) / 10.0);
    double sum = 0.0;
    size_t count = 0;
    for (double g : gates) {
        if (g > absolute) {
            sum += g;
            ++count;
        }
    }
    if (count == 0) {
        return -std::numeric_limits<double>::infinity();
    }
    // Ten LU down is a tenth of the energy: if the windows left average 0.02, the second gate is
    // 0.002.
    const double relative = sum / double(count) * std::pow(10.0, -10.0 / 10.0);
    sum = 0.0;
    count = 0;
    for (double g : gates) {
        if (g > absolute && g > relative) {
            sum += g;
            ++count;
        }
    }
    // The count cannot be zero here: the loudest window is at least the average, so it passes a
    // gate at a tenth of it.
    return toLufs(sum / double(count));
}

} // namespace orv::audiogen
