// Sample-by-sample synthesis blocks; see dsp.h.
#include "dsp.h"

#include <algorithm>

namespace orv::audiogen {

// Implements the stateful blocks that instruments run once per sample: oscillator, filter,
// envelope, echo and reverb. Each call advances the stored phase, integrators, stage or delay
// position by one sample, so every sounding voice needs its own object and calls must not be
// skipped. Coefficients come from the sample rate passed in, which must match the rate the samples
// are played at. The filter's outputs are read after process(), while the echo and reverb return
// only the wet signal for the caller to mix.
float Oscillator::next(Wave wave, float hz, float sampleRate) {
    // Below half a cycle per sample, one subtraction wraps the phase and the correction zones
    // around the square's two edges cannot overlap.
    const float dt = std::min(hz / sampleRate, 0.49f);
    const float t = phase_;
    phase_ += dt;
    if (phase_ >= 1.0f) {
        phase_ -= 1.0f;
    }
    switch (wave) {
    case Wave::Sine:
        return fastSin(2.0f * kPi * t);
    case Wave::Saw:
        return 2.0f * t - 1.0f - polyBlep(t, dt);
    case Wave::Square: {
        float v = t < 0.5f ? 1.0f : -1.0f;
        v += polyBlep(t, dt);
        // The falling edge sits half a cycle after the rising one, so it is corrected with a
        // shifted phase. Exactly at t = 0.5 the raw -1 becomes 0, the middle of the step.
        float t2 = t + 0.5f;
        if (t2 >= 1.0f) {
            t2 -= 1.0f;
        }
        return v - polyBlep(t2, dt);
    }
    case Wave::Triangle:
        return 2.0f * std::fabs(2.0f * t - 1.0f) - 1.0f;
    }
    return 0.0f;
}

void Svf::set(float cutoffHz, float q, float sampleRate) {
    // The tangent below grows without bound towards half the sample rate; the clamp keeps it
    // finite. Only coefficients change here, so retuning a sounding filter keeps its state.
    cutoffHz = std::clamp(cutoffHz, 10.0f, sampleRate * 0.45f);
    const float g = std::tan(kPi * cutoffHz / sampleRate);
    k_ = 1.0f / std::max(q, 0.05f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

void Svf::process(float x) {
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    low_ = v2;
    band_ = v1;
    // The high output is what remains of the input, so low + k * band + high equals x.
    high_ = x - k_ * v1 - v2;
}

Adsr::Adsr(float attack, float decay, float sustain, float release, float gateSeconds,
           float sampleRate)
    : attackStep_(1.0f / std::max(attack * sampleRate, 1.0f)),
      decayCoef_(std::exp(-1.0f / std::max(decay * sampleRate, 1.0f))),
      sustain_(sustain),
      releaseCoef_(std::exp(-1.0f / std::max(release * sampleRate, 1.0f))),
      gateSamples_(long(gateSeconds * sampleRate)) {}

float Adsr::next() {
    // Matches on one call only, and can interrupt the attack: release then falls from the level
    // reached, without a jump. A gate of zero ends in silence at once.
    if (pos_++ == gateSamples_ && stage_ != Stage::Done) {
        stage_ = Stage::Release;
    }
    switch (stage_) {
    case Stage::Attack:
        value_ += attackStep_;
        if (value_ >= 1.0f) {
            value_ = 1.0f;
            stage_ = Stage::Decay;
        }
        break;
    case Stage::Decay:
        value_ = sustain_ + (value_ - sustain_) * decayCoef_;
        break;
    case Stage::Release:
        value_ *= releaseCoef_;
        // An exponential never reaches zero, so this cutoff is what lets finished() become true,
        // about 5.8 time constants after a release from full level.
        if (value_ < 3e-3f) {
            value_ = 0.0f;
            stage_ = Stage::Done;
        }
        break;
    case Stage::Done:
        break;
    }
    return value_;
}

PingPongDelay::PingPongDelay(float seconds, float feedback, float damping, float sampleRate)
    : l_(std::size_t(seconds * sampleRate) + 1), r_(l_.size()), feedback_(feedback) {
    dampL_.setLowpass(damping, sampleRate);
    dampR_.setLowpass(damping, sampleRate);
}

void PingPongDelay::process(float inL, float inR, float& outL, float& outR) {
    outL = l_[pos_];
    outR = r_[pos_];
    // Left echoes feed the right line and back, so repeats alternate sides.
    l_[pos_] = inL + inR * 0.5f + dampR_.lowpass(outR) * feedback_;
    // No input enters the right line directly. With feedback 0.5, a left impulse returns at 1 on
    // the left, then at 0.5 on the right one delay later, before damping.
    r_[pos_] = dampL_.lowpass(outL) * feedback_;
    if (++pos_ == l_.size()) {
        pos_ = 0;
    }
}

Reverb::Reverb(float roomSize, float damping, float sampleRate) {
    static constexpr int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr int kAllpasses[4] = {556, 441, 341, 225};
    constexpr int kSpread = 23;
    const float scale = sampleRate / 44100.0f;
    for (int i = 0; i < 8; ++i) {
        combL_[i].buf.assign(std::size_t(kCombs[i] * scale), 0.0f);
        combR_[i].buf.assign(std::size_t((kCombs[i] + kSpread) * scale), 0.0f);
    }
    for (int i = 0; i < 4; ++i) {
        apL_[i].buf.assign(std::size_t(kAllpasses[i] * scale), 0.0f);
        apR_[i].buf.assign(std::size_t((kAllpasses[i] + kSpread) * scale), 0.0f);
    }
    // A room size from 0 to 1 gives 0.7 to 0.98. It must stay below 1, or the combs would build up
    // instead of dying away.
    feedback_ = 0.7f + 0.28f * roomSize;
    damp_ = damping * 0.4f;
}

float Reverb::comb(Comb& c, float x) {
    const float out = c.buf[c.pos];
    // The one-pole weights sum to 1, so lows lose only feedback_ per pass while highs fade faster.
    c.store = out * (1.0f - damp_) + c.store * damp_;
    c.buf[c.pos] = x + c.store * feedback_;
    if (++c.pos == c.buf.size()) {
        c.pos = 0;
    }
    return out;
}

float Reverb::allpass(Allpass& a, float x) {
    const float delayed = a.buf[a.pos];
    const float out = delayed - x;
    a.buf[a.pos] = x + delayed * 0.5f;
    if (++a.pos == a.buf.size()) {
        a.pos = 0;
    }
    return out;
}

void Reverb::process(float in, float& outL, float& outR) {
    // Eight parallel combs with high feedback add up to a large gain, so the input is scaled down
    // first.
    const float x = in * 0.015f;
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < 8; ++i) {
        l += comb(combL_[i], x);
        r += comb(combR_[i], x);
    }
    for (int i = 0; i < 4; ++i) {
        l = allpass(apL_[i], l);
        r = allpass(apR_[i], r);
    }
    outL = l;
    outR = r;
}

} // namespace orv::audiogen
