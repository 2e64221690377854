// Measuring the generated sound; see track_figures.h.
#include "track_figures.h"

#include "loudness_meter.h"
#include "music_plan.h"
#include "tempo_map.h"

#include <ebur128.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace orv::audiogen {

namespace {

// Measures a decoded track and its effects. profileTrack runs once over the samples and stores
// block sums, short treble powers and a mono mix in a TrackProfile; the band, stereo, click,
// onset, level and bar-similarity functions then query that profile by time. Loudness is measured
// from the samples themselves, and the tempo figures come from the beat map alone. Times are in
// seconds from the start of the track, and bars are located through beatToSeconds.
constexpr double kPiD = 3.14159265358979323846;

// Second-order Butterworth section (RBJ cookbook); two in series make a
// fourth-order Linkwitz-Riley edge.
class Biquad {
public:
    static Biquad lowpass(double hz, double rate) { return make(hz, rate, false); }
    static Biquad highpass(double hz, double rate) { return make(hz, rate, true); }
    double process(double x) {
        const double y = b0_ * x + z1_;
        // The order matters: z1_ must take the old z2_ before the next line replaces it.
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    static Biquad make(double hz, double rate, bool high) {
        const double w = 2.0 * kPiD * hz / rate;
        // The Q is sqrt(0.5), which gives the Butterworth response: 3 dB down at hz for one
        // section, so 6 dB down for the two in an Edge.
        const double alpha = std::sin(w) / (2.0 * std::sqrt(0.5));
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        Biquad q;
        q.b0_ = (high ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0) / a0;
        q.b1_ = (high ? -(1.0 + c) : (1.0 - c)) / a0;
        q.b2_ = q.b0_;
        q.a1_ = -2.0 * c / a0;
        q.a2_ = (1.0 - alpha) / a0;
        return q;
    }
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// A band edge of fourth order: two identical sections.
class Edge {
public:
    // b_ is copied from a_ while both are still at rest, which relies on a_ being declared first.
    Edge(double hz, double rate, bool high)
        : a_(high ? Biquad::highpass(hz, rate) : Biquad::lowpass(hz, rate)), b_(a_) {}
    double process(double x) { return b_.process(a_.process(x)); }

private:
    Biquad a_, b_;
};

// One channel's band splitter.
struct BandFilters {
    // Each filter remembers past samples, so each channel needs its own set, fed every sample once
    // and in order. The mono edge is not part of split; profileTrack runs it separately for the
    // low-end figures.
    explicit BandFilters(double rate)
        : sub(60, rate, false), lowHp(60, rate, true), lowLp(250, rate, false), midHp(250, rate, true),
          midLp(4000, rate, false), high(4000, rate, true), mudHp(250, rate, true), mudLp(500, rate, false),
          presHp(1000, rate, true), presLp(2000, rate, false), mono(150, rate, false) {}
    // The sample `x` in each of the profile's bands.
    void split(double x, double out[TrackProfile::BandCount]) {
        out[TrackProfile::Sub60] = sub.process(x);
        out[TrackProfile::Low60To250] = lowLp.process(lowHp.process(x));
        out[TrackProfile::Mid250To4k] = midLp.process(midHp.process(x));
        out[TrackProfile::High4k] = high.process(x);
        out[TrackProfile::Mud250To500] = mudLp.process(mudHp.process(x));
        out[TrackProfile::Presence1To2k] = presLp.process(presHp.process(x));
    }
    Edge sub, lowHp, lowLp, midHp, midLp, high, mudHp, mudLp, presHp, presLp, mono;
};

long frameOf(const TrackProfile& p, double seconds) { return std::lround(seconds * p.rate); }

// Blocks [first, last) covering a span, clamped to the profile.
void blockRange(const TrackProfile& p, double fromSeconds, double toSeconds, size_t& first, size_t& last) {
    const long n = long(p.blocks.size());
    // Both ends round down to a block, so adjoining spans never share one, and a span inside a
    // single block can come out empty. Times outside the track are clamped to its ends.
    first = size_t(std::clamp(frameOf(p, fromSeconds) / TrackProfile::kBlockFrames, 0L, n));
    last = size_t(std::clamp(frameOf(p, toSeconds) / TrackProfile::kBlockFrames, 0L, n));
}

// The small term limits silence to -200 dB.
double toDb(double meanSquare) { return 10.0 * std::log10(meanSquare + 1e-20); }

double monoMeanSquare(const TrackProfile& p, long from, long to) {
    const long n = long(p.mono.size());
    double sum = 0.0;
    for (long i = std::max(from, 0L); i < std::min(to, n); ++i) {
        sum += double(p.mono[size_t(i)]) * p.mono[size_t(i)];
    }
    // Divides by the length asked for, so any part of the span outside the track counts as
    // silence.
    return to > from ? sum / double(to - from) : 0.0;
}

} // namespace

TrackProfile profileTrack(const DecodedMp3& track) {
    TrackProfile p;
    p.rate = int(track.rate);
    const size_t frames = std::min(track.left.size(), track.right.size());
    const double rate = double(track.rate);
    BandFilters fl(rate), fr(rate);
    Edge trebleA(5000, rate, true);
    // About a millisecond in whole frames: 44 at 44100 Hz. The true step is kept in trebleFrames
    // so that times computed from it do not drift.
    const int msFrames = std::max(1, int(track.rate / 1000));
    p.trebleFrames = msFrames;
    p.blocks.reserve(frames / TrackProfile::kBlockFrames + 1);
    p.mono.resize(frames);
    TrackProfile::Block block{};
    double trebleSum = 0.0, sumL = 0.0, sumR = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double l = track.left[i], r = track.right[i];
        p.mono[i] = float((l + r) * 0.5);
        double bl[TrackProfile::BandCount], br[TrackProfile::BandCount];
        fl.split(l, bl);
        fr.split(r, br);
        for (int b = 0; b < TrackProfile::BandCount; ++b) {
            // The band, mid, side and low fields are sums over the block and over both channels
            // here; only loudest is stored as a mean.
            block.band[b] += bl[b] * bl[b] + br[b] * br[b];
        }
        // Halving keeps mid at the level of one channel when both are equal, and side is then 0.
        const double m = (l + r) * 0.5, s = (l - r) * 0.5;
        block.mid += m * m;
        block.side += s * s;
        // Low-passed copies of both channels; their products let stereoFigures work out the
        // correlation of the bass over any span.
        const double ll = fl.mono.process(l), lr = fr.mono.process(r);
        block.lowLL += ll * ll;
        block.lowRR += lr * lr;
        block.lowLR += ll * lr;
        const double t = trebleA.process(m);
        trebleSum += t * t;
        // A last stretch shorter than a full step is dropped, as is a last partial block below.
        if ((i + 1) % size_t(msFrames) == 0) {
            p.treble.push_back(trebleSum / msFrames);
            trebleSum = 0.0;
        }
        sumL += l * l;
        sumR += r * r;
        if ((i + 1) % TrackProfile::kBlockFrames == 0) {
            // The louder channel's mean square, so a sound panned to one side keeps its full
            // level.
            block.loudest = std::max(sumL, sumR) / TrackProfile::kBlockFrames;
            sumL = sumR = 0.0;
            p.blocks.push_back(block);
            // Only the sums restart. The filters run on, since resetting them would put a
            // transient at every block edge.
            block = {};
        }
    }
    return p;
}

BandShares bandShares(const TrackProfile& p, double fromSeconds, double toSeconds) {
    size_t first = 0, last = 0;
    blockRange(p, fromSeconds, toSeconds, first, last);
    double sum[TrackProfile::BandCount] = {};
    for (size_t i = first; i < last; ++i) {
        for (int b = 0; b < TrackProfile::BandCount; ++b) {
            sum[b] += p.blocks[i].band[b];
        }
    }
    // Only the first four bands make up the total. Any later band is divided by the same total, so
    // all the shares together can exceed 1.
    const double total = sum[0] + sum[1] + sum[2] + sum[3] + 1e-30;
    BandShares s{};
    for (int b = 0; b < TrackProfile::BandCount; ++b) {
        s.share[b] = sum[b] / total;
    }
    return s;
}

StereoFigures stereoFigures(const TrackProfile& p, double fromSeconds, double toSeconds) {
    size_t first = 0, last = 0;
    blockRange(p, fromSeconds, toSeconds, first, last);
    double mid = 0, side = 0, ll = 0, rr = 0, lr = 0;
    for (size_t i = first; i < last; ++i) {
        const TrackProfile::Block& b = p.blocks[i];
        mid += b.mid;
        side += b.side;
        ll += b.lowLL;
        rr += b.lowRR;
        lr += b.lowLR;
    }
    StereoFigures f{};
    // Both are sums over the same blocks, so the block count cancels out in the difference.
    f.sideToMidDb = toDb(side) - toDb(mid);
    // 1 when the bass is the same in both channels, near 0 when unrelated, negative when opposed;
    // silence gives 0.
    f.lowCorrelation = lr / std::sqrt(ll * rr + 1e-30);
    return f;
}

// A click is a treble step that rises at least thresholdDb above the mean of the 30 steps before
// it, leaving out the 2 nearest so that the click's own start does not raise the reference.
std::vector<Click> findClicks(const TrackProfile& p, double thresholdDb,
                              const std::vector<double>& intended, double excludeSeconds) {
    std::vector<Click> clicks;
    constexpr int kBefore = 30, kGap = 2;
    // Steps below -60 dB are skipped: after near silence even a faint sound would show a large
    // rise.
    const double floor = std::pow(10.0, -60.0 / 10.0);
    for (size_t n = kBefore + kGap; n < p.treble.size(); ++n) {
        const double now = p.treble[n];
        if (now < floor) {
            continue;
        }
        double before = 0.0;
        // At the first n, 32, this averages steps 0 to 29 and leaves out 30 and 31. Starting there
        // also keeps the unsigned index from wrapping.
        for (size_t k = n - kGap - kBefore; k < n - kGap; ++k) {
            before += p.treble[k];
        }
        before /= kBefore;
        const double rise = toDb(now) - toDb(before);
        if (rise < thresholdDb) {
            continue;
        }
        const double seconds = double(n) * p.trebleFrames / p.rate;
        const bool meant = std::any_of(intended.begin(), intended.end(), [&](double t) {
            return std::fabs(t - seconds) <= excludeSeconds;
        });
        if (!meant) {
            clicks.push_back({seconds, rise});
        }
        // Runs for intended events too, so the rest of a meant hit is not reported as a click.
        n += 50; // one event per 50 ms
    }
    return clicks;
}

// Slides a point across the search range and keeps the one where the 10 ms after it are loudest
// against the 10 ms before. The offset is negative when the onset comes before the time asked for.
Onset onsetNear(const TrackProfile& p, double seconds) {
    const long window = p.rate / 100;    // 10 ms
    const long search = 4 * p.rate / 100; // ± 40 ms
    const long at = frameOf(p, seconds);
    long best = at;
    double bestRatio = 0.0;
    for (long n = at - search; n <= at + search; n += 8) {
        // The added terms keep silence finite: silence on both sides gives a ratio of 1.
        const double ratio = (monoMeanSquare(p, n, n + window) + 1e-12) / (monoMeanSquare(p, n - window, n) + 1e-12);
        // A strict comparison, so the earliest of equal candidates wins.
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = n;
        }
    }
    return {double(best - at) * 1000.0 / p.rate, 10.0 * std::log10(bestRatio)};
}

double levelDb(const TrackProfile& p, double fromSeconds, double toSeconds) {
    size_t first = 0, last = 0;
    blockRange(p, fromSeconds, toSeconds, first, last);
    double sum = 0.0;
    for (size_t i = first; i < last; ++i) {
        sum += p.blocks[i].loudest;
    }
    // An empty span reads the same as silence, -200 dB.
    return last > first ? toDb(sum / double(last - first)) : -200.0;
}

double lastSecondAbove(const TrackProfile& p, double dbfs) {
    const double limit = std::pow(10.0, dbfs / 10.0);
    // Walks back from the end over windows of five blocks, so a single loud block has to lift the
    // mean of five. The result is the end of the window found; a track of fewer than five blocks
    // gives 0. Stopping at 5 keeps i - 5 from wrapping.
    for (size_t i = p.blocks.size(); i >= 5; --i) {
        double sum = 0.0;
        for (size_t k = i - 5; k < i; ++k) {
            sum += p.blocks[k].loudest;
        }
        if (sum / 5.0 > limit) {
            return double(i * TrackProfile::kBlockFrames) / p.rate;
        }
    }
    return 0.0;
}

EffectFigures effectFigures(const PcmSound& sound) {
    EffectFigures f;
    if (sound.mono.empty() || sound.rate <= 0) {
        return f;
    }
    const std::vector<float>& x = sound.mono;
    f.seconds = double(x.size()) / sound.rate;
    for (float s : x) {
        f.peak = std::max(f.peak, double(std::fabs(s)));
    }
    f.firstSample = std::fabs(x[0]);
    const size_t ms = size_t(sound.rate / 1000);
    for (size_t i = 0; i < ms && i < x.size(); ++i) {
        // Compares the first millisecond with a straight ramp up to the peak. With 44 samples and
        // a peak of 0.8, the ramp at i = 10 is 0.8 * 11 / 44 = 0.2, so a sample of 0.3 gives 1.5.
        // The peak must therefore be known before this loop.
        const double ramp = f.peak * double(i + 1) / double(ms);
        f.attackRatio = std::max(f.attackRatio, std::fabs(x[i]) / (ramp + 1e-12));
    }
    const double rate = sound.rate;
    Edge hp1k(1000, rate, true), lp4k(4000, rate, false), lp3k(3000, rate, false);
    double total = 0, band = 0, below = 0;
    for (float s : x) {
        total += double(s) * s;
        // High-pass then low-pass leaves 1 to 4 kHz; the 3 kHz share is taken from the unfiltered
        // sample.
        const double b = lp4k.process(hp1k.process(s));
        band += b * b;
        const double l = lp3k.process(s);
        below += l * l;
    }
    f.share1To4k = band / (total + 1e-30);
    f.shareBelow3k = below / (total + 1e-30);
    return f;
}

namespace {

struct MeterCloser {
    // The library wants the address of the pointer and clears it; the by-value parameter supplies
    // one.
    void operator()(ebur128_state* s) const { ebur128_destroy(&s); }
};

} // namespace

double integratedLufs(const DecodedMp3& music, double fromSeconds, double toSeconds) {
    // Two channels even for mono music, as decodeMp3 fills both sides.
    std::unique_ptr<ebur128_state, MeterCloser> meter(ebur128_init(2, (unsigned long)music.rate, EBUR128_MODE_I));
    if (!meter) {
        // NaN marks a failed measurement, so it cannot be taken for a loudness.
        return std::numeric_limits<double>::quiet_NaN();
    }
    const size_t frames = std::min(music.left.size(), music.right.size());
    // Clamped to the track, so a span past the end measures only what is there.
    const size_t from = std::min(frames, size_t(std::max(0.0, fromSeconds) * double(music.rate)));
    const size_t to = std::min(frames, size_t(std::max(0.0, toSeconds) * double(music.rate)));
    std::vector<float> chunk;
    constexpr size_t kChunk = 65536;
    for (size_t at = from; at < to; at += kChunk) {
        const size_t n = std::min(kChunk, to - at);
        chunk.resize(n * 2);
        for (size_t i = 0; i < n; ++i) {
            // The meter takes interleaved frames, left then right.
            chunk[2 * i] = music.left[at + i];
            chunk[2 * i + 1] = music.right[at + i];
        }
        if (ebur128_add_frames_float(meter.get(), chunk.data(), n) != EBUR128_SUCCESS) {
            return std::numeric_limits<double>::quiet_NaN();
        }
    }
    double lufs = 0.0;
    return ebur128_loudness_global(meter.get(), &lufs) == EBUR128_SUCCESS ? lufs
                                                                         : std::numeric_limits<double>::quiet_NaN();
}

// Cuts the music at atSeconds and sets the effect at the start of an equal window, then subtracts
// their loudness: positive means the effect is louder. Samples are paired one for one without rate
// conversion, so both must have the same rate.
double effectOverMusicLu(const PcmSound& effect, const DecodedMp3& music, double atSeconds,
                         double windowSeconds) {
    const size_t frames = size_t(windowSeconds * music.rate);
    std::vector<float> fx(frames, 0.0f), ml(frames, 0.0f), mr(frames, 0.0f);
    const size_t start = size_t(std::max(0.0, atSeconds) * double(music.rate));
    for (size_t i = 0; i < frames; ++i) {
        fx[i] = i < effect.mono.size() ? effect.mono[i] : 0.0f;
        // Beyond the end of the music the window stays silent.
        if (start + i < std::min(music.left.size(), music.right.size())) {
            ml[i] = music.left[start + i];
            mr[i] = music.right[start + i];
        }
    }
    const int rate = int(music.rate);
    // The mono effect goes to both channels, as the meter compares it with a stereo mix.
    const LoudnessProfile e = loudnessProfile(fx.data(), fx.data(), frames, rate);
    const LoudnessProfile m = loudnessProfile(ml.data(), mr.data(), frames, rate);
    return spanLoudness(e, 0.0, windowSeconds) - spanLoudness(m, 0.0, windowSeconds);
}

namespace {

// A bar of four beats in quarter-beat slots: 4 * 4 = 16, each with four bands, so a picture has 64
// values.
constexpr int kSlots = 16;
constexpr int kMainBands = 4;
using BarPicture = std::array<double, kSlots * kMainBands>;

BarPicture barPicture(const TrackProfile& p, double firstBeat, int beats) {
    BarPicture v{};
    const int slots = beats * 4;
    // Slots beyond one bar are ignored, and a shorter span leaves the rest at 0.
    for (int k = 0; k < slots && k < kSlots; ++k) {
        size_t first = 0, last = 0;
        // Slot edges follow the tempo map, so bars of different tempo still line up. At 150 BPM a
        // beat is 0.4 s and a slot 0.1 s.
        blockRange(p, beatToSeconds(firstBeat + k * 0.25), beatToSeconds(firstBeat + (k + 1) * 0.25), first, last);
        for (size_t i = first; i < last; ++i) {
            for (int b = 0; b < kMainBands; ++b) {
                v[size_t(k * kMainBands + b)] += p.blocks[i].band[b];
            }
        }
    }
    for (double& x : v) {
        // Amplitude instead of power, so one loud hit weighs less in the comparison.
        x = std::sqrt(x);
    }
    return v;
}

// The entries are not negative, so the result runs from 0 to 1 and ignores overall level. A silent
// bar gives 0.
double cosine(const BarPicture& a, const BarPicture& b) {
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return ab / std::sqrt(aa * bb + 1e-30);
}

// Adds up the section's bars without dividing by their number, because cosine ignores scale. Beats
// after the last whole bar are left out: 18 beats give 4 bars.
BarPicture meanBar(const TrackProfile& p, int section) {
    BarPicture sum{};
    const int first = sectionFirstBeat(section);
    const int whole = kMusicSections[section].beats / 4;
    for (int bar = 0; bar < whole; ++bar) {
        const BarPicture v = barPicture(p, first + bar * 4, 4);
        for (size_t i = 0; i < sum.size(); ++i) {
            sum[i] += v[i];
        }
    }
    return sum;
}

} // namespace

BarSimilarity sectionBarSimilarity(const TrackProfile& p, int section) {
    BarSimilarity s;
    const int first = sectionFirstBeat(section);
    s.bars = kMusicSections[section].beats / 4; // whole bars only
    double sum = 0.0;
    // Compares each bar with the next, so n bars give n - 1 pairs, the divisor of the mean below.
    for (int bar = 0; bar + 1 < s.bars; ++bar) {
        const double c = cosine(barPicture(p, first + bar * 4, 4), barPicture(p, first + bar * 4 + 4, 4));
        sum += c;
        s.maxNext = std::max(s.maxNext, c);
    }
    s.meanNext = s.bars > 1 ? sum / (s.bars - 1) : 0.0;
    return s;
}

double sectionSimilarity(const TrackProfile& p, int sectionA, int sectionB) {
    return cosine(meanBar(p, sectionA), meanBar(p, sectionB));
}

// Slides a window of up to 16 beats through the section and returns the widest gap between its
// longest and shortest beat. Beats of 0.40 and 0.41 s give 2.5 percent; an even tempo gives 0
// apart from rounding.
double sectionTempoSpreadPercent(int section) {
    const int first = sectionFirstBeat(section), beats = kMusicSections[section].beats;
    // Capped at the section's length, so a short section still gets one window.
    const int window = std::min(16, beats);
    double worst = 0.0;
    for (int at = first; at + window <= first + beats; ++at) {
        double shortest = 1e9, longest = 0.0;
        for (int k = at; k < at + window; ++k) {
            const double length = beatToSeconds(k + 1) - beatToSeconds(k);
            shortest = std::min(shortest, length);
            longest = std::max(longest, length);
        }
        worst = std::max(worst, (longest / shortest - 1.0) * 100.0);
    }
    return worst;
}

TempoFigures tempoFigures() {
    // The minimum starts very high and the maximum at 0, so the first beat sets both.
    TempoFigures f{0.0, 1e9, 0.0};
    for (int s = 0; s < kMusicSectionCount; ++s) {
        f.maxSpreadPercent = std::max(f.maxSpreadPercent, sectionTempoSpreadPercent(s));
    }
    for (int beat = 0; beat < sectionFirstBeat(kMusicSectionCount); ++beat) {
        // A beat of 0.4 s gives 60 / 0.4 = 150 BPM.
        const double bpm = 60.0 / (beatToSeconds(beat + 1) - beatToSeconds(beat));
        f.minBpm = std::min(f.minBpm, bpm);
        f.maxBpm = std::max(f.maxBpm, bpm);
    }
    return f;
}

} // namespace orv::audiogen
