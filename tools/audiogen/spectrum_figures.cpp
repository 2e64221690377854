// Welch spectra and what follows from them; see spectrum_figures.h.
#include "spectrum_figures.h"

extern "C" {
#include <libavutil/tx.h>
}

#include <algorithm>
#include <cmath>

namespace orv::audiogen {

namespace {

// Measures the frequency content of a span of sound. welchSpectrum averages windowed transforms
// into a PowerSpectrum, which bandShare, thirdOctaveDb and pitchClasses then sum in different
// ways; the pitch classes feed estimateKey, whose result keyName puts into words. The functions
// share no state, and an empty spectrum passes through them as zeros or a floor value.
constexpr double kPiD = 3.14159265358979323846;

// Owns one FFmpeg transform context. A null context marks a failed start, and copying is barred
// because two owners would free the same context.
struct Transform {
    Transform() {
        float scale = 1.0f;
        // The unaligned flag lets plain std::vector buffers be passed to run.
        if (av_tx_init(&context, &run, AV_TX_FLOAT_RDFT, 0, PowerSpectrum::kFrame, &scale, AV_TX_UNALIGNED) < 0) {
            context = nullptr;
        }
    }
    ~Transform() { av_tx_uninit(&context); }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    AVTXContext* context = nullptr;
    av_tx_fn run = nullptr;
};

} // namespace

PowerSpectrum welchSpectrum(const float* left, const float* right, std::size_t from, std::size_t to, int rate) {
    constexpr int n = PowerSpectrum::kFrame;
    PowerSpectrum s;
    Transform tx;
    if (to <= from || rate <= 0 || !tx.context) {
        return s;
    }
    s.binHz = double(rate) / n;
    s.power.assign(n / 2 + 1, 0.0);
    // A real transform of n points gives n / 2 + 1 complex bins, stored as n + 2 floats.
    std::vector<float> window(n), in(n), out(n + 2);
    for (int i = 0; i < n; ++i) {
        // Dividing by n, not n - 1, makes windows half a frame apart add up to exactly 1, so the
        // frames' overlap weighs the inner samples evenly.
        window[size_t(i)] = float(0.5 - 0.5 * std::cos(2.0 * kPiD * i / n));
    }
    int frames = 0;
    // The first frame is always taken, even if short. A span of 40000 gives frames at 0, 8192 and
    // 16384; one at 24576 would end past the span, so the last 7232 samples are not measured.
    for (size_t at = from; frames == 0 || at + n <= to; at += n / 2) {
        for (const float* channel : {left, right}) {
            for (size_t i = 0; i < size_t(n); ++i) {
                in[i] = at + i < to ? channel[at + i] * window[i] : 0.0f;
            }
            tx.run(tx.context, out.data(), in.data(), sizeof(float));
            for (size_t k = 0; k <= size_t(n / 2); ++k) {
                s.power[k] += double(out[2 * k]) * out[2 * k] + double(out[2 * k + 1]) * out[2 * k + 1];
            }
        }
        ++frames;
    }
    for (double& p : s.power) {
        // Averages over frames, not channels: passing the same pointer twice doubles the power.
        // The window's gain is left in, so levels are relative.
        p /= frames;
    }
    return s;
}

double bandShare(const PowerSpectrum& s, double loHz, double hiHz) {
    double band = 0.0, total = 0.0;
    for (size_t k = 1; k < s.power.size(); ++k) {
        const double hz = double(k) * s.binHz;
        total += s.power[k];
        // The upper edge is excluded, so a bin on the border of two adjoining bands counts once.
        if (hz >= loHz && hz < hiHz) {
            band += s.power[k];
        }
    }
    return total > 0.0 ? band / total : 0.0;
}

double thirdOctaveDb(const PowerSpectrum& s, double centreHz) {
    // For 1000 Hz the edges are about 891 and 1122 Hz.
    const double lo = centreHz * std::pow(2.0, -1.0 / 6.0), hi = centreHz * std::pow(2.0, 1.0 / 6.0);
    double band = 0.0;
    for (size_t k = 1; k < s.power.size(); ++k) {
        const double hz = double(k) * s.binHz;
        if (hz >= lo && hz < hi) {
            band += s.power[k];
        }
    }
    // The small term keeps the logarithm finite: an empty band reads -300 dB.
    return 10.0 * std::log10(band + 1e-30);
}

std::array<double, 12> pitchClasses(const PowerSpectrum& s) {
    std::array<double, 12> pc{};
    for (size_t k = 1; k < s.power.size(); ++k) {
        const double hz = double(k) * s.binHz;
        if (hz < 60.0 || hz > 2500.0) {
            continue;
        }
        // Semitone number with A at 440 Hz as 69; 69 % 12 = 9, the class of A.
        const long note = std::lround(69.0 + 12.0 * std::log2(hz / 440.0));
        pc[size_t(((note % 12) + 12) % 12)] += std::sqrt(s.power[k]);
    }
    return pc;
}

MusicalKey estimateKey(const std::array<double, 12>& pc) {
    // Tone profiles of the major and minor keys from listening experiments
    // (how well each degree fits an established key).
    static constexpr double kMajor[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
    static constexpr double kMinor[12] = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};
    // Pearson correlation of the profile with the pitch classes turned so that the tonic comes
    // first: for tonic 9, i = 3 reads class 0. A flat input gives 0, not a division by zero.
    auto correlate = [&](const double* profile, int tonic) {
        double mx = 0.0, my = 0.0;
        for (int i = 0; i < 12; ++i) {
            mx += pc[size_t((tonic + i) % 12)];
            my += profile[i];
        }
        mx /= 12.0;
        my /= 12.0;
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int i = 0; i < 12; ++i) {
            const double x = pc[size_t((tonic + i) % 12)] - mx, y = profile[i] - my;
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        return xy / std::sqrt(xx * yy + 1e-30);
    };
    MusicalKey best;
    // Below the lowest possible correlation, -1, so the first key tried is taken. Later ties do
    // not replace it.
    best.fit = -2.0;
    for (int tonic = 0; tonic < 12; ++tonic) {
        for (bool minor : {false, true}) {
            const double fit = correlate(minor ? kMinor : kMajor, tonic);
            if (fit > best.fit) {
                best = {tonic, minor, fit};
            }
        }
    }
    return best;
}

const char* keyName(const MusicalKey& key) {
    static constexpr const char* kMajorNames[12] = {"C major",  "Db major", "D major",  "Eb major",
                                                    "E major",  "F major",  "F# major", "G major",
                                                    "Ab major", "A major",  "Bb major", "B major"};
    static constexpr const char* kMinorNames[12] = {"C minor",  "C# minor", "D minor",  "Eb minor",
                                                    "E minor",  "F minor",  "F# minor", "G minor",
                                                    "G# minor", "A minor",  "Bb minor", "B minor"};
    // Wraps any tonic into 0..11, negatives too: -1 becomes 11.
    const int t = ((key.tonic % 12) + 12) % 12;
    return key.minor ? kMinorNames[t] : kMajorNames[t];
}

double cosineSimilarity(const double* a, const double* b, std::size_t n) {
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < n; ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    // An all-zero profile gives 0.
    return ab / std::sqrt(aa * bb + 1e-30);
}

} // namespace orv::audiogen
