// Shared picture operations of the content generator; see raster.h.
#include "raster.h"

namespace orv::gen {
namespace {

// One box pass of half-width k along rows (dx = 1) or columns.
void boxPass(const Field& in, Field& out, int k, bool horizontal, bool wrap) {
    const int n = horizontal ? in.width : in.height;
    const int lines = horizontal ? in.height : in.width;
    const float inv = 1.0f / float(2 * k + 1);
    // In C++ -1 % n stays negative, hence the added n; the modulo also copes with windows wider
    // than the field.
    auto get = [&](int line, int i) {
        if (wrap) {
            i %= n;
            if (i < 0) i += n;
        } else {
            i = std::clamp(i, 0, n - 1);
        }
        return horizontal ? in.at(i, line) : in.at(line, i);
    };
    // The running sum keeps the cost per cell independent of k. It starts as the window around
    // cell 0, then gains cell i + k + 1 and loses cell i - k: with k = 1, cells -1..1 become 0..2.
    // Lost cells are read after their place in out was written, so in and out must be different
    // fields.
    for (int line = 0; line < lines; ++line) {
        float sum = 0.0f;
        for (int i = -k; i <= k; ++i) sum += get(line, i);
        for (int i = 0; i < n; ++i) {
            (horizontal ? out.at(i, line) : out.at(line, i)) = sum * inv;
            sum += get(line, i + k + 1) - get(line, i - k);
        }
    }
}

}  // namespace

Field blur(const Field& in, float radius, bool wrap) {
    // Three box passes approximate a Gaussian of this sigma.
    const int k = std::max(0, int(std::lround(radius / 1.7320508f)));
    // A radius below about 0.87 rounds to k = 0 and gives a plain copy; radius 5 gives k = 3, a
    // window of 7 cells.
    if (k == 0) return in;
    Field a = in, b(in.width, in.height);
    // Each round ends back in a, which therefore holds the result.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(a, b, k, true, wrap);
        boxPass(b, a, k, false, wrap);
    }
    return a;
}

namespace {

// Weights of source cells [i, i+1) covering destination cell j of scale s.
template <typename T, typename Get, typename Put>
void resampleAxis(int srcN, int dstN, int lines, Get get, Put put) {
    // Going from 3 cells to 2 gives a scale of 1.5: cell 0 covers [0, 1.5) and takes source cells
    // 0 and 1 with weights 1 and 0.5.
    const double scale = double(srcN) / double(dstN);
    for (int line = 0; line < lines; ++line) {
        for (int j = 0; j < dstN; ++j) {
            const double a = j * scale, b = (j + 1) * scale;
            T sum{};
            double wsum = 0.0;
            for (int i = int(std::floor(a)); i < int(std::ceil(b)); ++i) {
                const double w = std::min(b, double(i + 1)) - std::max(a, double(i));
                if (w <= 0.0) continue;
                // The clamp catches a b that rounding pushed just past srcN.
                sum = sum + get(line, std::clamp(i, 0, srcN - 1)) * float(w);
                wsum += w;
            }
            // Dividing by the summed weights keeps a constant input constant. Both sizes must be
            // positive.
            put(line, j, sum * float(1.0 / wsum));
        }
    }
}

}  // namespace

// Widths are resampled first into mid, which still has the source height, then heights.
Picture resample(const Picture& in, int w, int h) {
    Picture mid(w, in.height), out(w, h);
    resampleAxis<Rgb>(in.width, w, in.height, [&](int line, int i) { return in.at(i, line); },
                      [&](int line, int j, Rgb v) { mid.at(j, line) = v; });
    resampleAxis<Rgb>(in.height, h, w, [&](int line, int i) { return mid.at(line, i); },
                      [&](int line, int j, Rgb v) { out.at(line, j) = v; });
    return out;
}

Field resample(const Field& in, int w, int h) {
    Field mid(w, in.height), out(w, h);
    resampleAxis<float>(in.width, w, in.height, [&](int line, int i) { return in.at(i, line); },
                        [&](int line, int j, float v) { mid.at(j, line) = v; });
    resampleAxis<float>(in.height, h, w, [&](int line, int i) { return mid.at(line, i); },
                        [&](int line, int j, float v) { out.at(line, j) = v; });
    return out;
}

// The light vector must not be zero, since it is divided by its length. A level field yields the
// normalised lz rather than 1, so callers wanting neutral ground must divide by that.
Field shade(const Field& height, float strength, float lx, float ly, float lz, bool wrap) {
    const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    lx /= ll;
    ly /= ll;
    lz /= ll;
    Field out(height.width, height.height);
    for (int y = 0; y < height.height; ++y) {
        for (int x = 0; x < height.width; ++x) {
            auto h = [&](int i, int j) { return wrap ? height.wrapped(i, j) : height.clamped(i, j); };
            // Halved because the two neighbours lie two pixels apart.
            const float dx = (h(x + 1, y) - h(x - 1, y)) * 0.5f * strength;
            const float dy = (h(x, y + 1) - h(x, y - 1)) * 0.5f * strength;
            // Normal of z = h(x, y): (-dh/dx, -dh/dy, 1).
            const float nl = std::sqrt(dx * dx + dy * dy + 1.0f);
            const float d = (-dx * lx - dy * ly + lz) / nl;
            out.at(x, y) = std::max(0.0f, d);
        }
    }
    return out;
}

// Rows are packed without padding. Clamping comes before the cast because shaded colours can
// exceed 1; 0.5 becomes 128.
std::vector<unsigned char> toRgb8(const Picture& p) {
    std::vector<unsigned char> out(size_t(p.width) * size_t(p.height) * 3);
    size_t o = 0;
    for (const Rgb& c : p.px) {
        out[o++] = (unsigned char)std::lround(clamp01(c.r) * 255.0f);
        out[o++] = (unsigned char)std::lround(clamp01(c.g) * 255.0f);
        out[o++] = (unsigned char)std::lround(clamp01(c.b) * 255.0f);
    }
    return out;
}

}  // namespace orv::gen
