// Material and utility textures of the shared scene library: brushed metal,
// the glowing console screen, the neutral detail map, the checker, glossy
// plastic, metallic car paint, and rusty metal stored only as an 8-bit PCX
// (so the texture loader's PCX route is used by a real scene texture).
#include "noise.h"
#include "pcx_out.h"
#include "scene_textures.h"

namespace orv::gen {
namespace {

// Console coordinates are absolute and reach up to 242, so a smaller size would cut the layout
// off: plot drops what falls outside.
constexpr int kSize = 256;

Picture brushedMetal() {
    Picture p(kSize, kSize);
    fill(p, [](float u, float v) {
        // Long streaks along u: noise stretched 64 : 1.
        float streak = 0.0f, amplitude = 1.0f, norm = 0.0f;
        for (int o = 0; o < 4; ++o) {
            // Cells go 2 x 128, 4 x 256, 8 x 512, 16 x 1024. The same counts are passed as
            // periods, which makes the streaks tile.
            const int fx = 2 << o, fy = 128 << o;
            streak += amplitude * noise2(u * float(fx), v * float(fy), fx, fy, 201 + uint32_t(o));
            norm += amplitude;
            amplitude *= 0.6f;
        }
        streak /= norm;
        // One whole sine period over v, so the band meets itself at the top and bottom edges; the
        // noise only bends it. The result stays in 0..1.
        const float sheen = 0.5f + 0.5f * std::sin(2.0f * kPi * v + 1.3f * fbm2(u, v, 1, 3, 0.5f, 205));
        return rgb8(150, 154, 160) * (0.9f + 0.22f * streak + 0.12f * sheen);
    });
    return p;
}

Picture consoleScreen() {
    // Handedness-neutral "text": rows of glyph-like blocks, which read the
    // same mirrored, plus a bar chart and a trace on a grid.
    Picture base(kSize, kSize, rgb8(4, 14, 12));
    // Records how strongly each pixel was drawn, so the halo can be made from the ink alone,
    // without the background.
    Field glow(kSize, kSize);
    const Rgb ink = rgb8(110, 255, 170), amber = rgb8(255, 190, 80);
    // The bounds test lets glyphs and the trace overrun the picture harmlessly. Colour blends on
    // every call, so later strokes cover earlier ones, while glow keeps only the strongest
    // opacity.
    auto plot = [&](int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
        base.at(x, y) = mix(base.at(x, y), c, a);
        glow.at(x, y) = std::max(glow.at(x, y), a);
    };
    // Frame line and header bar.
    for (int x = 8; x < kSize - 8; ++x) {
        plot(x, 8, ink, 0.8f);
        plot(x, kSize - 9, ink, 0.8f);
        for (int y = 12; y < 22; ++y) plot(x, y, ink, 0.55f);
    }
    for (int y = 8; y < kSize - 8; ++y) {
        plot(8, y, ink, 0.8f);
        plot(kSize - 9, y, ink, 0.8f);
    }
    // Text rows: words of 3x5 blocks with a pixel of space.
    for (int row = 0; row < 12; ++row) {
        // Rows start at y = 30, 39, ... 129 and are six pixels high, so the text ends at 134,
        // above the grid that starts at 150.
        const int y0 = 30 + row * 9;
        int x = 16 + (row % 3 == 0 ? 0 : 8);
        const uint32_t hr = hash3(row, 0, 0, 211);
        // Between 70 and 229. Only the start of a word is tested against it, so a word may run
        // past it, but no glyph starts at 240 or beyond.
        const int end = 70 + int(unitFloat(hr) * 160.0f);
        while (x < std::min(end, kSize - 16)) {
            const int word = 2 + int(hash3(x, row, 1, 212) % 6);
            for (int c = 0; c < word && x < kSize - 16; ++c, x += 5) {
                // The low 24 bits are a bitmap of six rows of four: gx = 3, gy = 5 tests bit 23.
                // Stepping x by 5 leaves one blank column between glyphs.
                const uint32_t glyph = hash3(x, row, 2, 213);
                for (int gy = 0; gy < 6; ++gy)
                    for (int gx = 0; gx < 4; ++gx)
                        if ((glyph >> (gy * 4 + gx)) & 1) plot(x + gx, y0 + gy, row == 4 ? amber : ink, 0.9f);
            }
            x += 5;
        }
    }
    // Bar chart, lower left.
    for (int b = 0; b < 10; ++b) {
        // Heights run from 10 to 69. Bars are 8 wide on a pitch of 11, so the last ends at x =
        // 124, left of the grid at 136. Opacity rises from just over 0.35 at the foot to 0.85 at
        // the top.
        const int hgt = 10 + int(unitFloat(hash3(b, 0, 0, 214)) * 60.0f);
        for (int x = 18 + b * 11; x < 26 + b * 11; ++x)
            for (int y = 236 - hgt; y < 236; ++y) plot(x, y, b == 6 ? amber : ink, 0.35f + 0.5f * float(236 - y) / hgt);
    }
    // Trace on a grid, lower right.
    for (int x = 136; x < 240; ++x)
        for (int y = 150; y < 238; ++y)
            if ((x - 136) % 13 == 0 || (y - 150) % 11 == 0) plot(x, y, ink, 0.18f);
    // Drawn after the grid so that it lies on top. The damped sine and the noise move it at most
    // about 36 rows from 194, which keeps it inside the grid's 150 to 237.
    for (int x = 136; x < 240; ++x) {
        const float t = float(x - 136) / 104.0f;
        const float yf = 194.0f - 30.0f * std::sin(t * 2.0f * kPi * 2.3f) * std::exp(-t * 1.2f) -
                         6.0f * noise2(t * 12.0f, 0.5f, 64, 64, 215);
        for (int dy = -1; dy <= 1; ++dy) plot(x, int(std::lround(yf)) + dy, amber, dy == 0 ? 1.0f : 0.45f);
    }
    // Phosphor glow and scan lines.
    const Field halo = blur(glow, 4.0f, false);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float scan = (y & 1) ? 0.8f : 1.0f;
            // Falls with the squared distance from the centre: 1 in the middle, about 0.78 halfway
            // along an edge and 0.55 in a corner. It scales the halo too, as the scan lines do.
            const float vignette = 1.0f - 0.35f * std::pow(std::hypot(float(x) / kSize - 0.5f, float(y) / kSize - 0.5f) * 1.6f, 2.0f);
            base.at(x, y) = (base.at(x, y) + rgb8(60, 200, 130) * (0.45f * halo.at(x, y))) * (scan * vignette);
        }
    return base;
}

Picture detailMap() {
    Picture p(128, 128);
    fill(p, [](float u, float v) {
        // The weights add up to 1, so n keeps the range of fbm2 and the grey stays within about
        // 0.28 to 0.72, centred on 0.5.
        const float n = 0.6f * fbm2(u, v, 16, 4, 0.6f, 221) + 0.4f * fbm2(u, v, 4, 3, 0.5f, 222);
        const float g = 0.5f + 0.22f * n;
        return Rgb{g, g, g};
    });
    return p;
}

Picture checker() {
    Picture p(kSize, kSize);
    fill(p, [](float u, float v) {
        // Eight squares a side; the even count makes opposite colours meet when the texture
        // repeats. For u = 0.2, v = 0.1 the sum is 1 + 0, odd, so dark.
        const bool light = ((int(u * 8.0f) + int(v * 8.0f)) & 1) == 0;
        const Rgb c = light ? rgb8(226, 224, 216) : rgb8(38, 38, 44);
        return c * (1.0f + 0.04f * fbm2(u, v, 8, 3, 0.5f, 231));
    });
    return p;
}

Picture plastic() {
    Picture p(kSize, kSize);
    fill(p, [](float u, float v) {
        return rgb8(236, 232, 222) * (1.0f + 0.025f * fbm2(u, v, 2, 3, 0.5f, 241));
    });
    return p;
}

Picture carPaint() {
    Picture p(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Noise is sampled at pixel centres, but the flakes below are hashed from the integer
            // x and y, so each pixel gets its own value.
            const float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
            Rgb c = rgb8(128, 10, 16) * (1.0f + 0.1f * fbm2(u, v, 4, 3, 0.5f, 251));
            // Metallic flakes: single bright pixels, some with a warm tint.
            const uint32_t h = hash3(x, y, 0, 252);
            const float flake = unitFloat(h);
            // About 7% of pixels pass, with a blend from 0 up to 0.84. unitFloat drops the low
            // eight bits, so the tint bit does not depend on the brightness.
            if (flake > 0.93f) c = mix(c, (h & 1) ? rgb8(255, 120, 110) : rgb8(230, 60, 60), (flake - 0.93f) * 12.0f);
            c = c * (0.94f + 0.12f * unitFloat(hash32(h)));
            p.at(x, y) = c;
        }
    return p;
}

// Rusty metal, 128 x 128, in a palette of 16 rust amounts x 16 brightnesses.
bool writeRust(ContentSink& sink) {
    constexpr int kRust = 128;
    std::vector<uint8_t> palette(768);
    for (int r = 0; r < 16; ++r)
        for (int l = 0; l < 16; ++l) {
            const float rust = float(r) / 15.0f, light = 0.35f + 0.75f * float(l) / 15.0f;
            // Grey metal turns orange by rust 0.6, and the next mix darkens it to brown from 0.55
            // on; the overlap avoids a flat step between the two.
            Rgb c = mix(rgb8(118, 122, 128), rgb8(160, 78, 32), smoothstep(0.0f, 0.6f, rust));
            c = mix(c, rgb8(86, 40, 20), smoothstep(0.55f, 1.0f, rust));
            c = c * light;
            // Rust in the high four bits, brightness in the low four: r = 9, l = 4 is entry 148.
            // The pixel loop below must pack its index the same way.
            const int i = r * 16 + l;
            palette[size_t(i) * 3] = uint8_t(std::lround(clamp01(c.r) * 255.0f));
            palette[size_t(i) * 3 + 1] = uint8_t(std::lround(clamp01(c.g) * 255.0f));
            palette[size_t(i) * 3 + 2] = uint8_t(std::lround(clamp01(c.b) * 255.0f));
        }
    Field height(kRust, kRust);
    Field rustAmount(kRust, kRust);
    fill(rustAmount, [](float u, float v) {
        const Cellular blot = cellular2(u, v, 6, 1.0f, 261);
        // f1 is small near a cell's feature point, so rust gathers there in blots.
        const float patches = fbm2(u, v, 4, 5, 0.6f, 262) + 0.3f * (0.5f - blot.f1);
        // 16 cells across but 2 down gives long vertical runs; the max drops negative noise, so
        // they only ever add rust.
        const float runs = std::max(0.0f, noise2(u * 16.0f, v * 2.0f, 16, 2, 263)) * 0.4f;
        return clamp01(0.45f + 1.4f * patches + runs);
    });
    // Reads rustAmount, so that field must be filled first, and u and v must stay below 1 to index
    // inside it. Rust raises the surface, which lets patch edges catch the light.
    fill(height, [&](float u, float v) {
        return 1.5f * fbm2(u, v, 16, 4, 0.6f, 264) + 2.0f * rustAmount.at(int(u * kRust), int(v * kRust));
    });
    const Field light = shade(height, 1.0f, -0.5f, -0.6f, 0.62f, true);
    std::vector<uint8_t> indices(size_t(kRust) * kRust);
    Picture preview(kRust, kRust);
    for (int y = 0; y < kRust; ++y)
        for (int x = 0; x < kRust; ++x) {
            const float speck = unitFloat(hash3(x, y, 0, 265));
            // The speck dithers between palette steps to hide banding: an amount of 0.5 gives 7.5
            // plus up to 1.5, so r is 7 or 8.
            const int r = std::clamp(int(rustAmount.at(x, y) * 15.0f + speck * 1.5f), 0, 15);
            const int l = std::clamp(int((light.at(x, y) * 1.1f - 0.1f + 0.15f * (speck - 0.5f)) * 15.0f), 0, 15);
            const uint8_t index = uint8_t(r * 16 + l);
            indices[size_t(y) * kRust + size_t(x)] = index;
            // Goes through the palette, so the preview shows the quantised colours that the PCX
            // holds.
            preview.at(x, y) = rgb8(palette[index * 3u], palette[index * 3u + 1], palette[index * 3u + 2]);
        }
    sink.preview("rust.pcx", preview);
    return sink.writeFile("rust.pcx", encodePcx(indices, kRust, kRust, palette));
}

}  // namespace

bool makeMaterialTextures(ContentSink& sink) {
    JpegOptions baseline;
    baseline.quality = 90;
    // Copies baseline as set so far, so later changes to baseline would not reach it.
    JpegOptions sharp = baseline;
    sharp.quality = 92;
    sharp.fullChroma = true;
    JpegOptions progressive = baseline;
    progressive.progressive = true;
    bool ok = true;
    // &= does not short-circuit: after a failed write the remaining textures are still made, and
    // the result is false.
    ok &= sink.writeJpeg("metal.jpg", brushedMetal(), baseline);
    ok &= sink.writeJpeg("screen.jpg", consoleScreen(), sharp);
    ok &= sink.writeJpeg("detail.jpg", detailMap(), baseline);
    ok &= sink.writeJpeg("checker.jpg", checker(), baseline);
    ok &= sink.writeJpeg("plastic.jpg", plastic(), baseline);
    ok &= sink.writeJpeg("carpaint.jpg", carPaint(), progressive);
    ok &= writeRust(sink);
    return ok;
}

}  // namespace orv::gen
