// The six full-screen overlay pictures: the title logo, the group logo, the
// white and black blanks, TV static and scrolling film grain. The overlays
// are drawn as a 640 x 480 screen quad, unmirrored, so the logos are laid
// out on a canvas with the screen's proportions and then resampled to their
// power-of-two texture size: squeezed in the file, right on screen.
#include <cstdio>

#include "generators.h"
#include "noise.h"
#include "typeface.h"

namespace orv::gen {
namespace {

// Logo canvases are twice the screen size, resampled down for smooth edges.
constexpr int kCanvasW = 1280, kCanvasH = 960;

// A word set large and centred: pixel size chosen so the word is `width`
// pixels wide, baseline placed so the capitals are centred on `centreY`.
Field setWord(Typeface& face, const std::string& word, int width, int spacingPer100, int centreY,
              int* capHeightOut) {
    face.setPixelSize(100);
    const int w100 = face.measure(word, spacingPer100);
    const int size = std::max(8, width * 100 / std::max(1, w100));
    face.setPixelSize(size);
    const int spacing = spacingPer100 * size / 100;
    const int actual = face.measure(word, spacing);
    const int capHeight = int(0.73f * float(size));
    Field mask(kCanvasW, kCanvasH);
    face.draw(mask, word, (kCanvasW - actual) / 2, centreY + capHeight / 2, spacing);
    if (capHeightOut) *capHeightOut = capHeight;
    return mask;
}

// Letters with a bevel: the mask's blurred height lit from the upper left,
// a fill colour from `gradient`(t) over the capital height, and a specular
// glint on the lit slopes.
template <typename Gradient>
Picture bevelled(const Field& mask, int top, int capHeight, float bevelRadius, Gradient gradient) {
    const Field height = blur(mask, bevelRadius, false);
    const Field light = shade(height, bevelRadius * 2.5f, -0.55f, -0.65f, 0.52f, false);
    Picture out(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y) {
        const float t = clamp01(float(y - top) / float(capHeight));
        const Rgb base = gradient(t);
        for (int x = 0; x < mask.width; ++x) {
            if (mask.at(x, y) <= 0.0f) continue;
            const float l = light.at(x, y);
            const float highlight = std::pow(clamp01(l), 24.0f);
            out.at(x, y) = base * (0.35f + 0.75f * l) + Rgb{1.0f, 1.0f, 1.0f} * (0.8f * highlight);
        }
    }
    return out;
}

void composite(Picture& back, const Picture& front, const Field& alpha) {
    for (size_t i = 0; i < back.px.size(); ++i) back.px[i] = mix(back.px[i], front.px[i], clamp01(alpha.v[i]));
}

void addGlow(Picture& back, const Field& mask, float radius, Rgb colour) {
    const Field glow = blur(mask, radius, false);
    for (size_t i = 0; i < back.px.size(); ++i) back.px[i] = back.px[i] + colour * glow.v[i];
}

Picture demoLogo(Typeface& face, Typeface& serif) {
    Picture canvas(kCanvasW, kCanvasH);
    const float cx = kCanvasW * 0.5f, cy = kCanvasH * 0.46f;
    // Backdrop: deep blue-black with a faint nebula and a horizon streak.
    fill(canvas, [&](float u, float v) {
        const float dx = (u - 0.5f) * 1.33f, dy = v - 0.46f;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float haze = 0.5f + 0.5f * fbm2(u, v, 3, 6, 0.55f, 301);
        Rgb c = mix(rgb8(16, 22, 48), rgb8(0, 0, 3), smoothstep(0.0f, 0.75f, r));
        c = c + rgb8(30, 12, 60) * (std::pow(haze, 3.0f) * (1.0f - smoothstep(0.2f, 0.8f, r)));
        const float streak = std::exp(-std::pow((v - 0.46f) * 60.0f, 2.0f)) * std::exp(-std::fabs(dx) * 2.2f);
        c = c + rgb8(60, 140, 255) * (0.55f * streak);
        const float scan = 0.93f + 0.07f * std::cos(v * float(kCanvasH) * kPi * 0.5f);
        return c * scan;
    });
    int cap = 0;
    const Field title = setWord(face, "ORVANTIKA", 1040, 8, int(cy), &cap);
    const int top = int(cy) - cap / 2;
    addGlow(canvas, title, 48.0f, rgb8(40, 110, 255) * 1.1f);
    addGlow(canvas, title, 12.0f, rgb8(120, 200, 255) * 0.6f);
    // A dark rim just outside the letters lifts them off the glow.
    Field rim = blur(title, 4.0f, false);
    for (size_t i = 0; i < canvas.px.size(); ++i)
        canvas.px[i] = canvas.px[i] * (1.0f - 0.6f * clamp01(rim.v[i] * 2.0f));
    const Picture letters = bevelled(title, top, cap, 7.0f, [](float t) {
        // Chrome: sky above, a dark horizon band, bright ground below it.
        if (t < 0.52f) return mix(rgb8(235, 245, 255), rgb8(110, 140, 190), smoothstep(0.0f, 0.52f, t));
        if (t < 0.58f) return mix(rgb8(40, 50, 80), rgb8(250, 250, 255), smoothstep(0.52f, 0.58f, t));
        return mix(rgb8(250, 250, 255), rgb8(120, 150, 210), smoothstep(0.58f, 1.0f, t));
    });
    composite(canvas, letters, title);

    // The group and year in small spaced capitals under the title.
    serif.setPixelSize(44);
    const std::string tag = "nIIp  2001";
    const int tagWidth = serif.measure(tag, 14);
    Field tagMask(kCanvasW, kCanvasH);
    serif.draw(tagMask, tag, (kCanvasW - tagWidth) / 2, top + cap + 150, 14);
    addGlow(canvas, tagMask, 10.0f, rgb8(60, 120, 255) * 0.8f);
    for (size_t i = 0; i < canvas.px.size(); ++i)
        canvas.px[i] = mix(canvas.px[i], rgb8(200, 215, 240), tagMask.v[i]);
    // Thin rules either side of the tag line.
    for (int y = top + cap + 134; y < top + cap + 137; ++y)
        for (int x = 0; x < kCanvasW; ++x) {
            const float d = std::fabs(float(x) - cx) - float(tagWidth) * 0.5f - 30.0f;
            if (d > 0.0f && d < 260.0f)
                canvas.at(x, y) = canvas.at(x, y) + rgb8(90, 150, 255) * (0.8f * (1.0f - d / 260.0f));
        }
    return resample(canvas, 512, 512);
}

Picture groupLogo(Typeface& face) {
    Picture canvas(kCanvasW, kCanvasH);
    const float horizon = 0.62f;
    fill(canvas, [&](float u, float v) {
        // Dusky violet sky over a receding grid floor.
        Rgb c = mix(rgb8(8, 0, 18), rgb8(70, 10, 70), smoothstep(0.0f, horizon, v));
        if (v > horizon) {
            const float depth = (v - horizon);
            const float z = 0.08f / depth;  // distance along the floor
            const float xw = (u - 0.5f) * z * 8.0f;
            const float gx = std::fabs(fractf(xw) - 0.5f), gz = std::fabs(fractf(z * 3.0f) - 0.5f);
            const float line = std::max(smoothstep(0.47f, 0.5f, gx), smoothstep(0.46f, 0.5f, gz));
            const float fade = std::exp(-z * 0.35f);
            c = mix(rgb8(10, 0, 20), rgb8(30, 0, 40), fade) + rgb8(255, 40, 200) * (line * fade * 0.8f);
        }
        const float glow = std::exp(-std::pow((v - horizon) * 22.0f, 2.0f));
        return c + rgb8(255, 80, 160) * (0.5f * glow);
    });
    // Lower-case n and p: measure the real ink, then stand the word just
    // above the horizon so its reflection starts at the floor line.
    const int mirrorY = int(kCanvasH * horizon) + 4;
    auto inkRows = [](const Field& f, int& top, int& bottom) {
        top = kCanvasH;
        bottom = 0;
        for (int y = 0; y < kCanvasH; ++y)
            for (int x = 0; x < kCanvasW; x += 2)
                if (f.at(x, y) > 0.5f) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    };
    int cap = 0, top = 0, bottom = 0;
    Field word = setWord(face, "nIIp", 720, 4, int(kCanvasH * 0.40f), &cap);
    inkRows(word, top, bottom);
    word = setWord(face, "nIIp", 720, 4, int(kCanvasH * 0.40f) + (mirrorY - 14 - bottom), &cap);
    inkRows(word, top, bottom);
    const int inkHeight = std::max(1, bottom - top);
    // Reflection in the floor, faded with distance.
    Field reflection(kCanvasW, kCanvasH);
    for (int y = mirrorY; y < kCanvasH; ++y) {
        const int sy = 2 * bottom - y + 2;
        if (sy < 0 || sy >= kCanvasH) continue;
        const float fade = 0.45f * (1.0f - smoothstep(0.0f, 260.0f, float(y - mirrorY)));
        for (int x = 0; x < kCanvasW; ++x) reflection.at(x, y) = word.at(x, sy) * fade;
    }
    addGlow(canvas, word, 40.0f, rgb8(255, 40, 160) * 1.2f);
    Field outline = blur(word, 6.0f, false);
    for (float& o : outline.v) o = clamp01(o * 3.0f);
    for (size_t i = 0; i < canvas.px.size(); ++i) {
        canvas.px[i] = mix(canvas.px[i], rgb8(20, 0, 30), outline.v[i]);
        canvas.px[i] = canvas.px[i] + rgb8(255, 120, 60) * (reflection.v[i]);
    }
    const Picture letters = bevelled(word, top, inkHeight, 9.0f, [](float t) {
        if (t < 0.5f) return mix(rgb8(255, 245, 120), rgb8(255, 140, 30), t * 2.0f);
        return mix(rgb8(255, 110, 40), rgb8(230, 20, 140), (t - 0.5f) * 2.0f);
    });
    composite(canvas, letters, word);
    return resample(canvas, 512, 512);
}

Picture tvStatic() {
    Picture p(128, 128);
    for (int y = 0; y < p.height; ++y) {
        // Rows brighten and darken together, as a weak signal does.
        const float row = 0.85f + 0.3f * (unitFloat(hash3(0, y, 5, 77)) - 0.5f);
        for (int x = 0; x < p.width; ++x) {
            float s = 0.0f;
            for (int k = 0; k < 3; ++k) s += unitFloat(hash3(x, y, k, 91));
            const float g = clamp01((s / 3.0f - 0.5f) * 2.2f * row + 0.5f * row);
            p.at(x, y) = Rgb{g, g, g * 1.03f};
        }
    }
    return p;
}

Picture filmGrain() {
    // Light film base with grain, dust and vertical scratches; it tiles
    // horizontally because the overlay scrolls it sideways.
    const int w = 256, h = 256;
    Field grain(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) grain.at(x, y) = unitFloat(hash3(x, y, 1, 555)) - 0.5f;
    grain = blur(grain, 0.9f, true);
    Field marks(w, h, 0.0f);  // positive brightens, negative darkens
    for (int s = 0; s < 9; ++s) {
        const uint32_t hs = hash3(s, 0, 0, 808);
        const float x0 = unitFloat(hs) * float(w);
        const float bright = (hs & 1) ? 0.55f : -0.5f;
        const int y0 = int(unitFloat(hash32(hs)) * float(h) * 0.4f);
        const int len = h / 2 + int(unitFloat(hash32(hs + 1)) * float(h) * 0.6f);
        const float width = 0.6f + unitFloat(hash32(hs + 2)) * 0.9f;
        for (int y = y0; y < std::min(h, y0 + len); ++y) {
            const float cx = x0 + 2.5f * noise2(float(y) / 40.0f, float(s), 64, 64, 17);
            for (int dx = -3; dx <= 3; ++dx) {
                const int x = int(std::floor(cx)) + dx;
                const float d = std::fabs(float(x) + 0.5f - cx);
                const float a = std::max(0.0f, 1.0f - d / width);
                marks.at(((x % w) + w) % w, y) += bright * a;
            }
        }
    }
    for (int d = 0; d < 40; ++d) {
        const uint32_t hd = hash3(d, 1, 0, 919);
        const float x0 = unitFloat(hd) * float(w), y0 = unitFloat(hash32(hd)) * float(h);
        const float r = 0.6f + 2.2f * std::pow(unitFloat(hash32(hd + 7)), 3.0f);
        for (int y = int(y0 - r - 2); y <= int(y0 + r + 2); ++y)
            for (int x = int(x0 - r - 2); x <= int(x0 + r + 2); ++x) {
                if (y < 0 || y >= h) continue;
                const float dd = std::hypot(float(x) + 0.5f - x0, float(y) + 0.5f - y0);
                const float a = clamp01(r + 0.5f - dd);
                marks.at(((x % w) + w) % w, y) -= 0.7f * a;
            }
    }
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (float(x) + 0.5f) / float(w), v = (float(y) + 0.5f) / float(h);
            const float flicker = 0.04f * fbm2(u, v, 2, 3, 0.5f, 12);
            const float g = 0.78f + flicker + 0.4f * grain.at(x, y) + 0.5f * marks.at(x, y);
            p.at(x, y) = rgb8(235, 215, 175) * clamp01(g) * 1.05f;
        }
    return p;
}

}  // namespace

bool makeOverlayPictures(ContentSink& sink) {
    // The group name is set in the serif face: its capital I has serifs, so
    // "nIIp" cannot be read as "nllp".
    Typeface face, serif;
    if (!face.open(kBoldFontPath) || !serif.open(kSerifBoldFontPath)) {
        std::fprintf(stderr, "orvgen: cannot open the DejaVu bold faces\n");
        return false;
    }
    bool ok = true;
    JpegOptions logo;
    logo.quality = 92;
    logo.fullChroma = true;
    ok &= sink.writeJpeg("demologo.jpg", demoLogo(face, serif), logo);
    ok &= sink.writeJpeg("niiplogo.jpg", groupLogo(serif), logo);
    JpegOptions exact;
    exact.quality = 100;
    ok &= sink.writeJpeg("blankwhite.jpg", Picture(8, 8, {1.0f, 1.0f, 1.0f}), exact);
    ok &= sink.writeJpeg("blankblack.jpg", Picture(8, 8, {0.0f, 0.0f, 0.0f}), exact);
    JpegOptions noisy;
    noisy.quality = 90;
    ok &= sink.writeJpeg("noise128.jpg", tvStatic(), noisy);
    ok &= sink.writeJpeg("grfilmsm.jpg", filmGrain(), noisy);
    return ok;
}

}  // namespace orv::gen
