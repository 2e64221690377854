// Canvas painting and JPEG output; see texture_out.h.
#include "kit/texture_out.h"

#include <cstdio>
#include <jpeglib.h>

namespace orv::scenegen {

namespace {
// Paints shapes onto a Canvas and saves it as a JPEG. The drawing methods limit a bounding box to
// the canvas, so parts outside are skipped, and mix the colour into each pixel of the box through
// blend, which clamps the amount to 0..1. Disc, ring and line derive that amount from the distance
// between pixel centre and shape, which softens their edges. Later shapes cover earlier ones, so
// call order matters.
void blend(Vec3& dst, Vec3 c, float a) { dst = lerp(dst, c, clamp01(a)); }
}  // namespace

void Canvas::disc(float cx, float cy, float r, Vec3 c, float opacity) {
    for (int y = std::max(0, static_cast<int>(cy - r - 2)); y < std::min(h, static_cast<int>(cy + r + 2)); ++y)
        for (int x = std::max(0, static_cast<int>(cx - r - 2)); x < std::min(w, static_cast<int>(cx + r + 2)); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            blend(at(x, y), c, (r - d + 0.5f) * opacity);
        }
}

void Canvas::ring(float cx, float cy, float r, float width, Vec3 c) {
    for (int y = std::max(0, static_cast<int>(cy - r - width)); y < std::min(h, static_cast<int>(cy + r + width)); ++y)
        for (int x = std::max(0, static_cast<int>(cx - r - width)); x < std::min(w, static_cast<int>(cx + r + width)); ++x) {
            // Distance from the circle of radius r, which is the middle of the band: half the
            // width lies on either side.
            float d = std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r);
            // The edge fades over one pixel. For width 4 the amount is 1 up to d = 1.5, 0.5 at d =
            // 2 and 0 from d = 2.5.
            blend(at(x, y), c, width / 2 - d + 0.5f);
        }
}

void Canvas::rect(float x0, float y0, float x1, float y1, Vec3 c, float opacity) {
    // There is no soft edge here: any pixel the rectangle touches gets the full opacity. From 1.2
    // to 3.4, pixels 1 to 3 are painted.
    for (int y = std::max(0, static_cast<int>(y0)); y < std::min(h, static_cast<int>(std::ceil(y1))); ++y)
        for (int x = std::max(0, static_cast<int>(x0)); x < std::min(w, static_cast<int>(std::ceil(x1))); ++x)
            blend(at(x, y), c, opacity);
}

void Canvas::line(float x0, float y0, float x1, float y1, float width, Vec3 c) {
    float minx = std::min(x0, x1) - width, maxx = std::max(x0, x1) + width;
    float miny = std::min(y0, y1) - width, maxy = std::max(y0, y1) + width;
    // The lower bound avoids dividing by zero when both ends coincide; the line then becomes a
    // round dot.
    float dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-6f);
    for (int y = std::max(0, static_cast<int>(miny)); y < std::min(h, static_cast<int>(maxy) + 1); ++y)
        for (int x = std::max(0, static_cast<int>(minx)); x < std::min(w, static_cast<int>(maxx) + 1); ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // Position of the nearest point along the segment. Clamping it to the ends gives the
            // line round caps.
            float t = clamp01(((px - x0) * dx + (py - y0) * dy) / len2);
            float d = std::hypot(px - (x0 + dx * t), py - (y0 + dy * t));
            blend(at(x, y), c, width / 2 - d + 0.5f);
        }
}

bool writeJpeg(const std::string& path, const Canvas& c, int quality, bool progressive) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // Must be set before jpeg_create_compress, which already reports through it. This standard
    // handler ends the process on a fatal libjpeg error, so a false result only covers file
    // errors.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(c.w);
    cinfo.image_height = static_cast<JDIMENSION>(c.h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs the input colour space set above, and would overwrite quality or progression if it
    // were called after them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(c.w) * 3);
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            Vec3 p = c.px[static_cast<size_t>(y) * c.w + x];
            // Adding 0.5 rounds to the nearest value instead of down: 0.5 becomes 128.
            row[x * 3 + 0] = static_cast<uint8_t>(clamp01(p.x) * 255 + 0.5f);
            row[x * 3 + 1] = static_cast<uint8_t>(clamp01(p.y) * 255 + 0.5f);
            row[x * 3 + 2] = static_cast<uint8_t>(clamp01(p.z) * 255 + 0.5f);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Writes the remaining data to f, so the file has to stay open until after this call.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    bool ok = std::fflush(f) == 0;
    // fclose stands first so that the file is closed even when the flush failed.
    return std::fclose(f) == 0 && ok;
}

}  // namespace orv::scenegen
