// Scene-specific pictures: a small RGB canvas with a few painting helpers
// and a JPEG writer (libjpeg), for textures such as a game board or a
// sign. Not a general paint program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/vecmath.h"

namespace orv::scenegen {

struct Canvas {
    int w, h;
    std::vector<Vec3> px;  // rows top to bottom, colours 0..1

    Canvas(int width, int height, Vec3 fill = {}) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    Vec3& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    // Anti-aliased filled disc and ring, and a filled rectangle, in pixels.
    void disc(float cx, float cy, float r, Vec3 c, float opacity = 1);
    void ring(float cx, float cy, float r, float width, Vec3 c);
    void rect(float x0, float y0, float x1, float y1, Vec3 c, float opacity = 1);
    // Thick line segment with round ends.
    void line(float x0, float y0, float x1, float y1, float width, Vec3 c);
};

// Writes `c` as a JPEG file. False when the file cannot be written.
bool writeJpeg(const std::string& path, const Canvas& c, int quality, bool progressive);

}  // namespace orv::scenegen
