// The two flare sprites, light on black (they are added to the picture):
// "starflaremagenta.jpg", a magenta star burst for the car's lights, and
// "Flarenew.jpg", a warm round glow with a halo for the hall's lamps. Both
// fall to black well before the border so the sprite square never shows,
// and both are drawn rotating, so they have no up or down.
#include "generators.h"
#include "noise.h"

namespace orv::gen {
namespace {

constexpr int kSize = 256;
constexpr int kSuper = 3;  // samples per pixel side: the rays are thin

template <typename F>
Picture radial(F&& f) {
    Picture p(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Rgb sum;
            for (int j = 0; j < kSuper; ++j)
                for (int i = 0; i < kSuper; ++i) {
                    const float fx = (float(x) + (float(i) + 0.5f) / kSuper) / kSize * 2.0f - 1.0f;
                    const float fy = (float(y) + (float(j) + 0.5f) / kSuper) / kSize * 2.0f - 1.0f;
                    sum = sum + f(std::sqrt(fx * fx + fy * fy), std::atan2(fy, fx));
                }
            p.at(x, y) = sum * (1.0f / (kSuper * kSuper));
        }
    return p;
}

// Fades everything to black before the sprite's edge.
inline float edgeWindow(float r) { return 1.0f - smoothstep(0.72f, 0.98f, r); }

// Brightness of a ray of angular half-width w around angle a0.
inline float ray(float angle, float a0, float w) {
    float d = std::fabs(angle - a0);
    d = std::fmod(d, 2.0f * kPi);
    if (d > kPi) d = 2.0f * kPi - d;
    return std::exp(-(d * d) / (w * w));
}

Picture starFlare() {
    return radial([](float r, float a) {
        const Rgb magenta = rgb8(255, 50, 210), white = rgb8(255, 235, 255);
        const float core = std::exp(-r * r * 90.0f);
        const float glow = std::exp(-r * 7.0f) * 0.8f + std::exp(-r * 2.5f) * 0.18f;
        float rays = 0.0f;
        for (int k = 0; k < 4; ++k)  // four long rays (eight spikes)
            rays += ray(a, float(k) * kPi / 4.0f, 0.018f + 0.02f * r) * std::exp(-r * 2.6f);
        for (int k = 0; k < 8; ++k) {  // sixteen short thin ones in between
            const float len = 3.5f + 2.5f * unitFloat(hash32(uint32_t(k) + 40U));
            rays += 0.5f * ray(a, kPi / 8.0f + float(k) * kPi / 4.0f + 0.05f * float(k & 1), 0.012f) *
                    std::exp(-r * len * 1.6f);
            rays += 0.5f * ray(a, kPi / 8.0f + float(k) * kPi / 4.0f + kPi, 0.012f) * std::exp(-r * len * 1.6f);
        }
        const Rgb c = white * core + magenta * glow + mix(magenta, white, 0.35f) * rays;
        return c * edgeWindow(r);
    });
}

Picture roundFlare() {
    return radial([](float r, float a) {
        // A wide, saturated core: the hall's lamps are seen from afar, where
        // the fixed sprite size leaves only its middle a few pixels across.
        const float core = std::min(1.0f, 1.6f * std::exp(-r * r * 16.0f));
        const float glow = std::exp(-r * 3.2f) * 0.85f + std::exp(-r * r * 5.0f) * 0.2f;
        // A thin halo ring with a touch of colour fringing, and faint streaks.
        const float ring = std::exp(-std::pow((r - 0.62f) / 0.035f, 2.0f));
        const float fringe = (r - 0.62f) / 0.07f;
        const Rgb ringColour = mix(rgb8(120, 170, 255), rgb8(255, 120, 60), clamp01(fringe * 0.5f + 0.5f));
        const float streaks = 0.25f + 0.75f * std::pow(0.5f + 0.5f * noise2(a * 6.0f / kPi, 0.0f, 12, 1, 33), 3.0f);
        const Rgb c = rgb8(255, 250, 230) * core + rgb8(255, 170, 80) * glow * (0.8f + 0.4f * streaks * (1.0f - r)) +
                      ringColour * (0.28f * ring);
        return c * edgeWindow(r);
    });
}

}  // namespace

bool makeFlarePictures(ContentSink& sink) {
    JpegOptions options;
    options.quality = 92;
    options.fullChroma = true;
    bool ok = sink.writeJpeg("starflaremagenta.jpg", starFlare(), options);
    ok &= sink.writeJpeg("Flarenew.jpg", roundFlare(), options);
    return ok;
}

}  // namespace orv::gen
