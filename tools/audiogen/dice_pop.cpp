// The dice dome sound; see dice_pop.h.
#include "dice_pop.h"

#include "dsp.h"
#include "music_plan.h"

#include <algorithm>
#include <cmath>

namespace orv::audiogen {

namespace {

constexpr float kRate = float(kSampleRate);

struct Mode {
    float hz;
    float level;
    float decay; // seconds to 1/e
};

// A struck object: a few damped sine modes, excited at `start`, with the
// pitch sagging by `sag` right after the strike (plastic giving way) and the
// modes shifted by up to `spread` (a die lands on a different face or edge
// each time).
void strike(std::vector<float>& out, float start, float velocity, const Mode* modes, int count,
            float sag, float spread, Rng& rng) {
    const std::size_t first = std::size_t(start * kRate);
    const float jitter = 1.0f + spread * rng.bipolar();
    for (int m = 0; m < count; ++m) {
        const float hz = modes[m].hz * jitter;
        const std::size_t length = std::size_t(modes[m].decay * 6.0f * kRate);
        float phase = rng.unit() * 2.0f * kPi;
        for (std::size_t i = 0; i < length && first + i < out.size(); ++i) {
            const float t = float(i) / kRate;
            const float f = hz * (1.0f + sag * std::exp(-t / 0.015f));
            phase += 2.0f * kPi * f / kRate;
            out[first + i] += std::sin(phase) * modes[m].level * velocity * std::exp(-t / modes[m].decay);
        }
    }
    // The contact click itself.
    Svf click;
    click.set(4200.0f, 1.2f, kRate);
    for (std::size_t i = 0; i < std::size_t(0.004f * kRate) && first + i < out.size(); ++i) {
        click.process(rng.bipolar());
        out[first + i] += click.band() * velocity * 0.8f * (1.0f - float(i) / (0.004f * kRate));
    }
}

} // namespace

std::vector<float> renderDicePop() {
    std::vector<float> out(std::size_t(0.85f * kRate), 0.0f);
    Rng rng(0xD1CE);

    // The dome: a low "plok" as it snaps down and back.
    static constexpr Mode kDome[] = {{430.0f, 1.0f, 0.045f}, {1090.0f, 0.55f, 0.03f},
                                     {2270.0f, 0.35f, 0.018f}, {3610.0f, 0.2f, 0.01f}};
    strike(out, 0.0f, 0.9f, kDome, 4, 0.35f, 0.02f, rng);
    strike(out, 0.045f, 0.55f, kDome, 4, -0.15f, 0.02f, rng);

    // The die: small, hard and bright; each landing also rings the dome.
    static constexpr Mode kDie[] = {{3150.0f, 0.8f, 0.012f}, {4720.0f, 0.6f, 0.008f},
                                    {6350.0f, 0.4f, 0.006f}, {1850.0f, 0.3f, 0.02f}};
    static constexpr Mode kDomeRing[] = {{950.0f, 0.5f, 0.03f}, {2050.0f, 0.4f, 0.02f}};
    float t = 0.105f;
    float gap = 0.115f;
    float velocity = 0.75f;
    for (int bounce = 0; bounce < 11 && t < 0.72f; ++bounce) {
        strike(out, t, velocity, kDie, 4, 0.0f, 0.12f, rng);
        strike(out, t, velocity * 0.6f, kDomeRing, 2, 0.0f, 0.04f, rng);
        // Sometimes an edge lands a moment after the face: a rattle.
        if (bounce % 3 == 1) {
            strike(out, t + 0.012f + 0.006f * rng.unit(), velocity * 0.5f, kDie, 4, 0.0f, 0.12f, rng);
        }
        t += gap * (0.9f + 0.2f * rng.unit());
        gap *= 0.74f;
        velocity *= 0.78f;
    }

    // Two milliseconds' fade-in: the pop snaps without a one-sample step.
    const std::size_t fadeIn = std::size_t(0.002f * kRate);
    for (std::size_t i = 0; i < fadeIn; ++i) {
        out[i] *= float(i) / float(fadeIn);
    }
    // A short plastic room, and a fade so the file ends in silence.
    Reverb room(0.2f, 0.7f, kRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float l = 0.0f, r = 0.0f;
        room.process(out[i], l, r);
        out[i] += (l + r) * 0.15f;
    }
    const std::size_t fade = std::size_t(0.1f * kRate);
    for (std::size_t i = 0; i < fade; ++i) {
        out[out.size() - fade + i] *= 1.0f - float(i) / float(fade);
    }
    float peak = 0.0f;
    for (float s : out) {
        peak = std::max(peak, std::fabs(s));
    }
    if (peak > 0.0f) {
        for (float& s : out) {
            s *= 0.85f / peak;
        }
    }
    return out;
}

} // namespace orv::audiogen
