// Mixing and mastering of the track; see music.h.
#include "music.h"

#include "composer.h"
#include "dsp.h"
#include "mix_bus.h"
#include "music_plan.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace orv::audiogen {

namespace {

constexpr float kRate = float(kSampleRate);

// Gain that dips just before each cut, so the hit lands out of a breath:
// its gap and depth follow the accent's kind of breath, so no two cuts are
// approached quite alike.
void applyBreaths(std::vector<float>& gain) {
    for (const MusicAccent& a : kMusicAccents) {
        if (a.breath == Breath::None) {
            continue;
        }
        const long hit = std::lround(a.timeMs / 1000.0 * kRate);
        const long holdStart = hit - long(a.gapMs / 1000.0f * kRate);
        const float fadeSeconds = a.breath == Breath::Stop ? 0.03f : a.breath == Breath::Fill ? 0.02f : 0.05f;
        const long fadeStart = holdStart - long(fadeSeconds * kRate);
        // A stop is a real stop, though never quite silent: from silence
        // the encoder would smear the hit ahead of its time (pre-echo).
        // Fills, risers and swells run into their hit and only draw a
        // short breath, so the music does not keep stopping.
        const float floor = a.breath == Breath::Stop ? 0.12f : a.breath == Breath::Fill ? 0.6f : 0.85f;
        for (long i = std::max(fadeStart, 0L); i < hit && std::size_t(i) < gain.size(); ++i) {
            float g = floor;
            if (i < holdStart) {
                const float u = float(i - fadeStart) / float(holdStart - fadeStart);
                g = 1.0f + (floor - 1.0f) * u;
            }
            gain[size_t(i)] = std::min(gain[size_t(i)], g);
        }
    }
}

// The music makes room where the effects play: a little quieter under the
// pops, well back under the voice, eased in and out over a fifth of a
// second.
void applyEffectRoom(std::vector<float>& gain) {
    const long ramp = long(0.2f * kRate);
    for (const EffectCue& cue : kEffectCues) {
        const long from = std::lround(cue.timeMs / 1000.0 * kRate) - ramp / 2;
        const long to = from + ramp + long(cue.lengthMs / 1000.0f * kRate);
        for (long i = std::max(from - ramp, 0L); i < to + ramp && std::size_t(i) < gain.size(); ++i) {
            float u = 1.0f;
            if (i < from) {
                u = float(i - (from - ramp)) / float(ramp);
            } else if (i >= to) {
                u = 1.0f - float(i - to) / float(ramp);
            }
            const float smooth = u * u * (3.0f - 2.0f * u);
            gain[size_t(i)] *= 1.0f + (cue.musicGain - 1.0f) * smooth;
        }
    }
}

// Each section's level in the arc, changed over 10 ms at the part start
// (under the cut's hit).
void applySectionLevels(std::vector<float>& gain) {
    const long ramp = long(0.01f * kRate);
    float previous = 1.0f;
    for (int s = 0; s < kMusicSectionCount; ++s) {
        const float level = std::pow(10.0f, kMusicSections[s].levelDb / 20.0f);
        const long from = std::lround(kMusicSections[s].startMs / 1000.0 * kRate);
        const long to = std::min(long(gain.size()), std::lround(sectionEndMs(s) / 1000.0 * kRate));
        const long last = s + 1 < kMusicSectionCount ? to : long(gain.size());
        for (long i = from; i < last; ++i) {
            const float u = std::min(1.0f, float(i - from) / float(ramp));
            gain[size_t(i)] *= previous + (level - previous) * u;
        }
        previous = level;
    }
}

// The end: the last chord decays on its own; a fade over more than a
// second takes what is left to silence before the end of the timeline.
void applyEndFade(std::vector<float>& gain) {
    const long start = std::lround(195.25 * kRate);
    const long end = std::lround((kMusicEndMs - 50) / 1000.0 * kRate);
    for (std::size_t i = std::size_t(start); i < gain.size(); ++i) {
        const float u = std::min(1.0f, float(long(i) - start) / float(end - start));
        const float g = 0.5f + 0.5f * std::cos(kPi * u);
        gain[i] = std::min(gain[i], g);
    }
}

// A slowly moving pair of short delays on the music bus, different left and
// right and without lows: width from the instruments' own sound, while
// everything below the crossover stays in the middle.
class StereoChorus {
public:
    StereoChorus() : line_(std::size_t(0.04f * kRate), 0.0f) { highpass_.set(300.0f, 0.7f, kRate); }
    void process(float in, float& outL, float& outR) {
        highpass_.process(in);
        line_[pos_] = highpass_.high();
        const float lfo = fastSin(phase_);
        phase_ += 2.0f * kPi * 0.23f / kRate;
        if (phase_ > 2.0f * kPi) {
            phase_ -= 2.0f * kPi;
        }
        outL = tap(0.012f + 0.002f * lfo);
        outR = tap(0.019f - 0.002f * lfo);
        if (++pos_ == line_.size()) {
            pos_ = 0;
        }
    }

private:
    float tap(float seconds) const {
        const float back = seconds * kRate;
        const std::size_t whole = std::size_t(back);
        const float frac = back - float(whole);
        const std::size_t n = line_.size();
        const float a = line_[(pos_ + n - whole) % n];
        const float b = line_[(pos_ + n - whole - 1) % n];
        return a + (b - a) * frac;
    }
    std::vector<float> line_;
    std::size_t pos_ = 0;
    float phase_ = 0.0f;
    Svf highpass_;
};

// The master's tone: the low end taken down with a shelf (the kick and
// basses keep their weight on big speakers but stop swamping the rest) and
// a broad lift of the middle, where small speakers play and the ear
// listens.
class MasterTone {
public:
    MasterTone() {
        // Low shelf, shelf slope 1 (RBJ cookbook).
        const float a = std::pow(10.0f, kShelfDb / 40.0f);
        const float w = 2.0f * kPi * kShelfHz / kRate;
        const float c = std::cos(w), alpha = std::sin(w) / std::sqrt(2.0f), root = 2.0f * std::sqrt(a) * alpha;
        const float a0 = (a + 1.0f) + (a - 1.0f) * c + root;
        b0_ = a * ((a + 1.0f) - (a - 1.0f) * c + root) / a0;
        b1_ = 2.0f * a * ((a - 1.0f) - (a + 1.0f) * c) / a0;
        b2_ = a * ((a + 1.0f) - (a - 1.0f) * c - root) / a0;
        a1_ = -2.0f * ((a - 1.0f) + (a + 1.0f) * c) / a0;
        a2_ = ((a + 1.0f) + (a - 1.0f) * c - root) / a0;
        middle_.set(1400.0f, 0.5f, kRate);
    }
    float process(float x) {
        const float y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        middle_.process(y);
        // The band output peaks at Q, so 2 x band adds kMiddleLift at the centre.
        return y + kMiddleLift * 2.0f * middle_.band();
    }

private:
    static constexpr float kShelfHz = 100.0f;
    static constexpr float kShelfDb = -8.0f;
    static constexpr float kMiddleLift = 0.6f; // about +4 dB at 1.4 kHz
    float b0_ = 1.0f, b1_ = 0.0f, b2_ = 0.0f, a1_ = 0.0f, a2_ = 0.0f, z1_ = 0.0f, z2_ = 0.0f;
    Svf middle_;
};

} // namespace

void limitPeaks(std::vector<float>& stereo, float ceiling, int lookahead, float releaseSeconds) {
    const std::size_t frames = stereo.size() / 2;
    if (frames == 0 || lookahead < 1) {
        return;
    }
    const std::size_t window = std::size_t(lookahead);
    // Required gain per frame, then its minimum over the window that ends at
    // each frame (a monotonic queue keeps this linear).
    std::vector<float> need(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const float peak = std::max(std::fabs(stereo[2 * i]), std::fabs(stereo[2 * i + 1]));
        need[i] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    std::vector<float> held(frames + window);
    std::deque<std::size_t> queue;
    const float releaseStep = 1.0f / (releaseSeconds * kRate);
    float recovering = 1.0f;
    for (std::size_t j = 0; j < frames + window; ++j) {
        if (j < frames) {
            while (!queue.empty() && need[queue.back()] >= need[j]) {
                queue.pop_back();
            }
            queue.push_back(j);
        }
        while (!queue.empty() && queue.front() + window <= j) {
            queue.pop_front();
        }
        const float m = queue.empty() ? 1.0f : need[queue.front()];
        // Never above the window minimum (so the bound below holds), and
        // climbing back slowly after a peak.
        recovering = std::min(m, recovering + releaseStep);
        held[j] = recovering;
    }
    // The gain for frame n averages held[n .. n + window - 1]; each of those
    // windows contains n, so the average never exceeds need[n].
    double sum = 0.0;
    for (std::size_t j = 0; j < window; ++j) {
        sum += held[j];
    }
    for (std::size_t n = 0; n < frames; ++n) {
        const float g = float(sum / double(window));
        stereo[2 * n] *= std::min(g, need[n]);
        stereo[2 * n + 1] *= std::min(g, need[n]);
        sum += held[n + window] - held[n];
    }
}

std::vector<float> renderMusic(float ceiling) {
    // The lows the master shelf takes away leave headroom: the whole mix
    // comes up by 1.5 dB.
    constexpr float kMakeUp = 1.1885f;
    const std::size_t frames = std::size_t(std::lround(kMusicLengthMs / 1000.0 * kRate));
    MixBus mix(frames);
    composeMusic(mix);

    std::vector<float> gain(frames, 1.0f);
    applyBreaths(gain);
    applyEffectRoom(gain);
    applySectionLevels(gain);
    applyEndFade(gain);

    Reverb reverb(0.86f, 0.45f, kRate);
    PingPongDelay echo(0.3f, 0.42f, 2800.0f, kRate);
    StereoChorus chorus;
    // The reverb and echo get no lows (they would only blur the bass and
    // spread it sideways); the side signal is cut below the crossover so
    // the lows stay mono.
    Svf reverbHp, echoHpL, echoHpR, sideHp1, sideHp2;
    reverbHp.set(280.0f, 0.7f, kRate);
    echoHpL.set(220.0f, 0.7f, kRate);
    echoHpR.set(220.0f, 0.7f, kRate);
    sideHp1.set(170.0f, 0.7f, kRate);
    sideHp2.set(170.0f, 0.7f, kRate);
    MasterTone toneL, toneR;
    OnePole dcL, dcR;
    dcL.setLowpass(22.0f, kRate);
    dcR.setLowpass(22.0f, kRate);
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        float revL = 0.0f, revR = 0.0f, echoL = 0.0f, echoR = 0.0f, wideL = 0.0f, wideR = 0.0f;
        reverbHp.process(mix.reverbSend[i]);
        reverb.process(reverbHp.high(), revL, revR);
        echoHpL.process(mix.echoL[i]);
        echoHpR.process(mix.echoR[i]);
        echo.process(echoHpL.high(), echoHpR.high(), echoL, echoR);
        const float pump = 1.0f - mix.duck[i];
        const float musicL = mix.musicL[i] * pump, musicR = mix.musicR[i] * pump;
        chorus.process(0.5f * (musicL + musicR), wideL, wideR);
        float l = musicL + mix.drumsL[i] + echoL * 0.55f * pump + revL * 0.9f + wideL * 0.6f;
        float r = musicR + mix.drumsR[i] + echoR * 0.55f * pump + revR * 0.9f + wideR * 0.6f;
        const float mid = 0.5f * (l + r);
        sideHp1.process(0.5f * (l - r));
        sideHp2.process(sideHp1.high());
        const float side = sideHp2.high();
        l = toneL.process(mid + side);
        r = toneR.process(mid - side);
        // Remove rumble and DC, then a gentle glue saturation.
        l = dcL.highpass(l) * gain[i] * kMakeUp;
        r = dcR.highpass(r) * gain[i] * kMakeUp;
        out[2 * i] = softClip(l * 0.9f) / 0.9f;
        out[2 * i + 1] = softClip(r * 0.9f) / 0.9f;
    }
    limitPeaks(out, ceiling, int(0.003f * kRate), 0.12f);
    return out;
}

} // namespace orv::audiogen
