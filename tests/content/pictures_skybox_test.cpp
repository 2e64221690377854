// The sky boxes as the engine draws them: each face's picture is stretched
// over one face of a cube with the corners and texture coordinates below
// (edge coordinates inset to 1/512 and 1 - 1/512). Along every shared cube
// edge the texels of the two faces must show the same sky, and +y is up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pictures_support.h"

namespace orv::test {
namespace {

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double axis(V3 a, int i) { return i == 0 ? a.x : (i == 1 ? a.y : a.z); }

struct Corner {
    V3 p;
    int tu, tv;
};
// The sky-box strip of each face, half size 1: position, (tu, tv).
const Corner kCube[6][4] = {
    {{{-1, 1, -1}, 0, 0}, {{-1, -1, -1}, 0, 1}, {{-1, 1, 1}, 1, 0}, {{-1, -1, 1}, 1, 1}},
    {{{-1, -1, -1}, 1, 1}, {{-1, -1, 1}, 0, 1}, {{1, -1, -1}, 1, 0}, {{1, -1, 1}, 0, 0}},
    {{{1, 1, -1}, 0, 0}, {{1, -1, -1}, 0, 1}, {{1, 1, 1}, 1, 0}, {{1, -1, 1}, 1, 1}},
    {{{-1, 1, -1}, 0, 0}, {{-1, 1, 1}, 1, 0}, {{1, 1, -1}, 0, 1}, {{1, 1, 1}, 1, 1}},
    {{{1, 1, -1}, 0, 0}, {{1, -1, -1}, 0, 1}, {{-1, 1, -1}, 1, 0}, {{-1, -1, -1}, 1, 1}},
    {{{-1, 1, 1}, 0, 0}, {{-1, -1, 1}, 0, 1}, {{1, 1, 1}, 1, 0}, {{1, -1, 1}, 1, 1}},
};
constexpr double kInset = 1.0 / 512.0;

struct Frame {
    V3 origin, du, dv;  // point = origin + t * du + s * dv, t and s in 0..1
    int normalAxis;
    double normalSign;
};

Frame frameOf(int face) {
    V3 at00{}, at10{}, at01{};
    for (const Corner& c : kCube[face]) {
        if (c.tu == 0 && c.tv == 0) at00 = c.p;
        if (c.tu == 1 && c.tv == 0) at10 = c.p;
        if (c.tu == 0 && c.tv == 1) at01 = c.p;
    }
    Frame f{at00, at10 - at00, at01 - at00, 0, 0};
    for (int a = 0; a < 3; ++a)
        if (axis(f.du, a) == 0 && axis(f.dv, a) == 0) {
            f.normalAxis = a;
            f.normalSign = axis(at00, a);
        }
    return f;
}

// Face parameter of a texel centre, and back.
double paramOfTexel(int i, int n) { return ((i + 0.5) / n - kInset) / (1.0 - 2.0 * kInset); }
double texelOfParam(double t, int n) { return (kInset + t * (1.0 - 2.0 * kInset)) * n - 0.5; }

double bilinear(const Decoded& d, double x, double y, int c) {
    x = std::clamp(x, 0.0, d.width - 1.0);
    y = std::clamp(y, 0.0, d.height - 1.0);
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, d.width - 1), y1 = std::min(y0 + 1, d.height - 1);
    const double fx = x - x0, fy = y - y0;
    return (d.at(x0, y0, c) * (1 - fx) + d.at(x1, y0, c) * fx) * (1 - fy) +
           (d.at(x0, y1, c) * (1 - fx) + d.at(x1, y1, c) * fx) * fy;
}

double meanLuma(const Decoded& d) {
    double sum = 0;
    for (size_t i = 0; i < d.rgb.size(); i += 3) sum += 0.3 * d.rgb[i] + 0.6 * d.rgb[i + 1] + 0.1 * d.rgb[i + 2];
    return sum / double(d.width * d.height);
}

class SkyBoxes : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_NE(contentStorage(), nullptr) << "no archive at " << archivePath();
        for (int f = 0; f < 6; ++f) {
            faces_[f] = decodeJpeg(GetParam() + std::to_string(f) + ".jpg");
            ASSERT_FALSE(faces_[f].rgb.empty()) << "face " << f;
        }
    }
    Decoded faces_[6];
};

TEST_P(SkyBoxes, FacesMeetWithoutSeams) {
    for (int f = 0; f < 6; ++f) {
        const Frame ff = frameOf(f);
        const Decoded& img = faces_[f];
        const int n = img.width;
        // Per neighbouring face: summed difference and texel count.
        double diff[6] = {};
        int count[6] = {};
        for (int k = 0; k < n; ++k) {
            const int edges[4][2] = {{k, 0}, {k, n - 1}, {0, k}, {n - 1, k}};
            for (const auto& e : edges) {
                const V3 p = ff.origin + ff.du * paramOfTexel(e[0], n) + ff.dv * paramOfTexel(e[1], n);
                // The neighbour is the face whose plane the point lies at.
                int a = -1;
                double best = 0;
                for (int i = 0; i < 3; ++i)
                    if (i != ff.normalAxis && std::fabs(axis(p, i)) > best) {
                        best = std::fabs(axis(p, i));
                        a = i;
                    }
                int g = -1;
                for (int j = 0; j < 6; ++j) {
                    const Frame fj = frameOf(j);
                    if (fj.normalAxis == a && fj.normalSign * axis(p, a) > 0) g = j;
                }
                ASSERT_GE(g, 0);
                const Frame fg = frameOf(g);
                const V3 q = p * (1.0 / best);
                const double t = dot(q - fg.origin, fg.du) / 4.0, s = dot(q - fg.origin, fg.dv) / 4.0;
                const Decoded& other = faces_[g];
                for (int c = 0; c < 3; ++c) {
                    const double mine = img.at(e[0], e[1], c);
                    const double theirs = bilinear(other, texelOfParam(t, other.width), texelOfParam(s, other.height), c);
                    diff[g] += std::fabs(mine - theirs);
                }
                count[g] += 3;
            }
        }
        for (int g = 0; g < 6; ++g) {
            if (!count[g]) continue;
            EXPECT_LE(diff[g] / count[g], 4.0) << GetParam() << " face " << f << " against face " << g;
        }
    }
}

TEST_P(SkyBoxes, SkyIsAboveAndGroundBelow) {
    // Face 3 (y = +1) is the zenith, face 1 (y = -1) the ground.
    EXPECT_GT(meanLuma(faces_[3]), meanLuma(faces_[1]) + 5.0);
    for (int f : {0, 2, 4, 5}) {
        const Decoded& d = faces_[f];
        double top = 0, bottom = 0;
        for (int x = 0; x < d.width; ++x)
            for (int c = 0; c < 3; ++c) {
                top += d.at(x, d.height / 8, c);
                bottom += d.at(x, d.height - 1 - d.height / 8, c);
            }
        EXPECT_GT(top, bottom) << "side face " << f << " has its top row up";
    }
}

INSTANTIATE_TEST_SUITE_P(BothSets, SkyBoxes, ::testing::Values("skybox200", "skybox000"));

}  // namespace
}  // namespace orv::test
