// Small building blocks of the synthesizer: a deterministic noise source,
// band-limited oscillators, a state-variable filter, envelopes, a delay line
// and a Freeverb-style reverb. Each works on one sample at a time so the
// instruments can combine them freely.
//
// No allocation per sample; the reverb and delay allocate their lines once.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace orv::audiogen {

inline constexpr float kPi = 3.14159265358979f;

// xorshift32: fixed seeds give the same noise on every build.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [-1, 1).
    float bipolar() { return float(next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }
    // Uniform in [0, 1).
    float unit() { return float(next() >> 8) * (1.0f / 16777216.0f); }

private:
    std::uint32_t state_;
};

// sin(x) for any x, to about 1e-6: the hot loops call it millions of times
// and the C library's sine costs several times more.
inline float fastSin(float x) {
    constexpr float kInvTwoPi = 0.15915494309f;
    const float turns = x * kInvTwoPi;
    x -= 2.0f * kPi * float(long(turns + (turns >= 0.0f ? 0.5f : -0.5f))); // now in [-pi, pi]
    // Fold into [-pi/2, pi/2], where the odd polynomial is accurate.
    if (x > 0.5f * kPi) {
        x = kPi - x;
    } else if (x < -0.5f * kPi) {
        x = -kPi - x;
    }
    const float x2 = x * x;
    return x * (1.0f + x2 * (-1.6666667e-1f + x2 * (8.3333310e-3f + x2 * (-1.9840874e-4f + x2 * 2.7525562e-6f))));
}

// A smooth saturator close to tanh for |x| < 3, exactly ±1 beyond.
inline float softClip(float x) {
    if (x >= 3.0f) {
        return 1.0f;
    }
    if (x <= -3.0f) {
        return -1.0f;
    }
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

inline float midiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

// Polynomial correction around a waveform step; removes most aliasing of
// the naive saw and square.
inline float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

enum class Wave : std::uint8_t { Sine, Saw, Square, Triangle };

class Oscillator {
public:
    void reset(float phase) { phase_ = phase; }
    // One sample at frequency hz; dt = hz / sample rate, kept below 0.5.
    float next(Wave wave, float hz, float sampleRate);

private:
    float phase_ = 0.0f;
};

// Topology-preserving state-variable filter (trapezoidal integration):
// stable under fast cutoff modulation.
class Svf {
public:
    void set(float cutoffHz, float q, float sampleRate);
    void process(float x);
    float low() const { return low_; }
    float band() const { return band_; }
    float high() const { return high_; }

private:
    float a1_ = 1.0f, a2_ = 0.0f, a3_ = 0.0f, k_ = 1.0f;
    float ic1_ = 0.0f, ic2_ = 0.0f;
    float low_ = 0.0f, band_ = 0.0f, high_ = 0.0f;
};

class OnePole {
public:
    void setLowpass(float cutoffHz, float sampleRate) {
        a_ = 1.0f - std::exp(-2.0f * kPi * cutoffHz / sampleRate);
    }
    float lowpass(float x) { return z_ += a_ * (x - z_); }
    float highpass(float x) { return x - lowpass(x); }

private:
    float a_ = 1.0f, z_ = 0.0f;
};

// Attack-decay-sustain-release with a linear attack and exponential
// decay and release; the gate closes after `gateSeconds`.
class Adsr {
public:
    Adsr(float attack, float decay, float sustain, float release, float gateSeconds, float sampleRate);
    float next();
    bool finished() const { return stage_ == Stage::Done; }

private:
    enum class Stage : std::uint8_t { Attack, Decay, Release, Done };
    Stage stage_ = Stage::Attack;
    float value_ = 0.0f;
    float attackStep_, decayCoef_, sustain_, releaseCoef_;
    long gateSamples_, pos_ = 0;
};

// Stereo ping-pong echo with a darkening feedback path.
class PingPongDelay {
public:
    PingPongDelay(float seconds, float feedback, float damping, float sampleRate);
    void process(float inL, float inR, float& outL, float& outR);

private:
    std::vector<float> l_, r_;
    std::size_t pos_ = 0;
    float feedback_;
    OnePole dampL_, dampR_;
};

// Freeverb-style: eight damped combs in parallel, four allpasses in series,
// per channel with slightly different lengths for width.
class Reverb {
public:
    Reverb(float roomSize, float damping, float sampleRate);
    void process(float in, float& outL, float& outR);

private:
    struct Comb {
        std::vector<float> buf;
        std::size_t pos = 0;
        float store = 0.0f;
    };
    struct Allpass {
        std::vector<float> buf;
        std::size_t pos = 0;
    };
    float comb(Comb& c, float x);
    static float allpass(Allpass& a, float x);
    Comb combL_[8], combR_[8];
    Allpass apL_[4], apR_[4];
    float feedback_, damp_;
};

inline void panGains(float pan, float& left, float& right) {
    const float angle = (pan + 1.0f) * 0.25f * kPi; // -1 left, +1 right
    left = std::cos(angle);
    right = std::sin(angle);
}

} // namespace orv::audiogen
