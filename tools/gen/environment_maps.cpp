// Sphere-mapped reflection environments: "chrome.jpg" (a studio with soft
// boxes, as seen in a mirror ball), "chromewarm.jpg" (a dusk horizon) and
// "glass.jpg" (faint window reflections on near black). Each texel inside
// the circle is the environment in the direction a mirror ball reflects
// toward the viewer; outside the circle the picture continues the rim.
#include "noise.h"
#include "scene_textures.h"

namespace orv::gen {
namespace {

constexpr int kSize = 256;
constexpr int kSuper = 2;

struct Dir {
    float x, y, z;  // x right, y up, z toward the viewer
};

template <typename Env>
Picture sphereMap(Env&& env) {
    Picture p(kSize, kSize);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            Rgb sum;
            for (int j = 0; j < kSuper; ++j)
                for (int i = 0; i < kSuper; ++i) {
                    float x = ((float(px) + (float(i) + 0.5f) / kSuper) / kSize) * 2.0f - 1.0f;
                    float y = 1.0f - ((float(py) + (float(j) + 0.5f) / kSuper) / kSize) * 2.0f;
                    float r2 = x * x + y * y;
                    if (r2 > 0.999f) {  // beyond the ball: keep the rim's direction
                        const float k = std::sqrt(0.999f / r2);
                        x *= k;
                        y *= k;
                        r2 = 0.999f;
                    }
                    const float nz = std::sqrt(1.0f - r2);
                    // Reflection of the view ray (0, 0, -1) about the normal.
                    sum = sum + env(Dir{2.0f * nz * x, 2.0f * nz * y, 2.0f * nz * nz - 1.0f});
                }
            p.at(px, py) = sum * (1.0f / (kSuper * kSuper));
        }
    return p;
}

float softBox(Dir d, float azimuth, float elevation, float halfW, float halfH) {
    const float az = std::atan2(d.x, -d.z), el = std::asin(std::clamp(d.y, -1.0f, 1.0f));
    float da = std::fabs(az - azimuth);
    if (da > kPi) da = 2.0f * kPi - da;
    const float de = std::fabs(el - elevation);
    return (1.0f - smoothstep(halfW * 0.85f, halfW, da)) * (1.0f - smoothstep(halfH * 0.85f, halfH, de));
}

Rgb studio(Dir d) {
    // Grey studio: a bright ceiling panel, two tall strip lights, a dark
    // floor with a sharp horizon line that makes chrome read as chrome.
    Rgb c;
    if (d.y > 0.0f) {
        c = mix(rgb8(150, 160, 175), rgb8(70, 85, 110), std::pow(d.y, 0.6f));
    } else {
        c = mix(rgb8(55, 52, 50), rgb8(18, 18, 20), std::pow(-d.y, 0.5f));
    }
    c = c + rgb8(230, 235, 240) * (0.6f * std::exp(-std::pow(d.y / 0.02f, 2.0f)));
    c = mix(c, rgb8(255, 255, 255), softBox(d, 0.0f, 1.35f, 0.9f, 0.3f));
    c = mix(c, rgb8(250, 248, 240), softBox(d, 2.2f, 0.25f, 0.12f, 0.5f));
    c = mix(c, rgb8(235, 240, 255), softBox(d, -2.4f, 0.2f, 0.18f, 0.45f));
    c = mix(c, rgb8(255, 210, 160), 0.7f * softBox(d, 0.9f, 0.1f, 0.25f, 0.15f));
    return c;
}

Rgb dusk(Dir d) {
    const float az = std::atan2(d.x, -d.z);
    const float toSun = std::exp(-(std::pow(az - 0.7f, 2.0f) + std::pow(std::asin(std::clamp(d.y, -1.0f, 1.0f)) - 0.08f, 2.0f)) / 0.02f);
    Rgb c;
    if (d.y > 0.0f) {
        c = mix(rgb8(255, 150, 80), rgb8(110, 70, 130), smoothstep(0.0f, 0.45f, d.y));
        c = mix(c, rgb8(25, 30, 80), smoothstep(0.4f, 1.0f, d.y));
        const float cloud = smoothstep(0.1f, 0.5f, fbm3(d.x * 3.0f, d.y * 8.0f, d.z * 3.0f, 4, 0.5f, 5));
        c = mix(c, rgb8(255, 120, 90), 0.5f * cloud * (1.0f - smoothstep(0.1f, 0.6f, d.y)));
    } else {
        c = mix(rgb8(70, 40, 40), rgb8(12, 10, 16), smoothstep(0.0f, 0.3f, -d.y));
    }
    c = c + rgb8(255, 220, 170) * (1.2f * toSun);
    c = c + rgb8(255, 170, 90) * (0.8f * std::exp(-std::pow(d.y / 0.03f, 2.0f)));
    return c;
}

Rgb glassEnv(Dir d) {
    // Mostly dark; a pale window and a strip light give thin highlights.
    Rgb c = rgb8(6, 8, 12) + rgb8(20, 26, 36) * std::max(0.0f, d.y);
    c = c + rgb8(120, 130, 150) * (0.6f * softBox(d, -0.6f, 0.5f, 0.22f, 0.28f));
    c = c + rgb8(160, 170, 180) * (0.5f * softBox(d, 0.9f, 0.9f, 0.5f, 0.05f));
    // Grazing angles reflect more: brighten toward the back directions.
    c = c + rgb8(40, 50, 65) * smoothstep(0.2f, 1.0f, -d.z);
    return c;
}

}  // namespace

bool makeEnvironmentMaps(ContentSink& sink) {
    JpegOptions baseline;
    baseline.quality = 90;
    JpegOptions progressive = baseline;
    progressive.progressive = true;
    bool ok = sink.writeJpeg("chrome.jpg", sphereMap(studio), progressive);
    ok &= sink.writeJpeg("chromewarm.jpg", sphereMap(dusk), baseline);
    ok &= sink.writeJpeg("glass.jpg", sphereMap(glassEnv), baseline);
    return ok;
}

}  // namespace orv::gen
