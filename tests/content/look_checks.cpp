// Checks of how the board game, the car and the lamp room look at a few
// frames: contact shadows under the pegs, the car, the mug and the books;
// the car's wheels clear of its body; the lamp's size in the frame and the
// desk against the wall. Points of the scenes are projected as the engine
// projects them (the scene's own cameras and poses at the timeline's
// frame), and the frames they are measured on are captured from the built
// program once, a few per part, into the build folder. Each check prints
// its figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/timeline.h"
#include "content/scene_support.h"
#include "frame_picture.h"
#include "image_out/png_writer.h"

namespace orv {
namespace {

using namespace scenecheck;

struct P3 {
    double x = 0, y = 0, z = 0;
};
P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator*(P3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 unit(P3 a) { return a * (1 / std::sqrt(std::max(dot(a, a), 1e-12))); }
P3 position(const TransformSample& t) { return {t.position[0], t.position[1], t.position[2]}; }

// A scene at the frame the demo shows at demo frame `demoFrame`, seen
// through that part's camera, projected onto a w x h picture.
struct Shot {
    const Scene* scene = nullptr;
    int sceneFrame = 0;
    int w = 640, h = 480;
    P3 eye, right, up, forward;
    double yScale = 1;

    Shot(const Scene& s, int demoFrame, int width = 640, int height = 480) : scene(&s), w(width), h(height) {
        const int part = partOfFrame(demoFrame);
        sceneFrame = kTimeline[part].startFrame + demoFrame - partStartFrame(part);
        const SceneCamera& cam = s.cameras.at(kTimeline[part].camera);
        const TransformSample pose = poseAt(s, cam.id, cam.transform, sceneFrame);
        double r[3][3];
        rotationMatrix(pose.rotation, r);
        eye = position(pose);
        right = {r[0][0], r[0][1], r[0][2]};
        forward = {-r[1][0], -r[1][1], -r[1][2]};
        up = {r[2][0], r[2][1], r[2][2]};
        yScale = 1 / std::tan(cam.fieldOfView * M_PI / 360);
    }
    // Pixel of a world point; false behind the camera.
    bool project(P3 p, double* px, double* py) const {
        P3 d = p - eye;
        double z = dot(d, forward);
        if (z <= 1) return false;
        *px = (dot(d, right) * yScale * 0.8333333 / z + 1) * 0.5 * w;
        *py = (1 - dot(d, up) * yScale / z) * 0.5 * h;
        return true;
    }
    bool inFrame(double px, double py, double margin = 3) const {
        return px >= margin && py >= margin && px < w - margin && py < h - margin;
    }
    [[nodiscard]] TransformSample pose(const SceneObject& o) const { return poseAt(*scene, o.id, o.transform, sceneFrame); }
};

// Frames captured from the built program, each range once per run of the
// checks, at 640 x 480 or a chosen size.
class Captures {
public:
    const frames::RgbPicture* frame(int demoFrame, int first, int last, const std::string& size = "") {
        const std::string key = std::to_string(demoFrame) + size;
        auto found = pictures_.find(key);
        if (found != pictures_.end()) return &found->second;
        const char* bin = std::getenv("ORV_BINARY_DIR");
        const std::string root = bin ? bin : ".";
        const std::string dir = root + "/look-frames/" + std::to_string(first) + "-" + std::to_string(last) + size;
        frames::RgbPicture picture;
        if (!frames::readPng(frames::captureFileName(dir, demoFrame), picture)) {
            std::filesystem::remove_all(dir);
            const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \"" + root + "/orvantika\" --capture=\"" +
                                        dir + "\" --frames=" + std::to_string(first) + "-" + std::to_string(last) +
                                        (size.empty() ? "" : " --size=" + size) + " >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0) return nullptr;
            if (!frames::readPng(frames::captureFileName(dir, demoFrame), picture)) return nullptr;
        }
        return &pictures_.emplace(key, std::move(picture)).first->second;
    }

private:
    std::map<std::string, frames::RgbPicture> pictures_;
};

Captures& captures() {
    static Captures c;
    return c;
}

// Mean Rec. 601 luma of the 3 x 3 pixels round (x, y).
double luma(const frames::RgbPicture& p, double x, double y) {
    double sum = 0;
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int px = std::clamp(static_cast<int>(x) + dx, 0, p.width - 1), py = std::clamp(static_cast<int>(y) + dy, 0, p.height - 1);
            const uint8_t* c = p.at(px, py);
            sum += 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
            ++n;
        }
    return sum / n;
}

// With ORV_LOOK_MARKS set to a folder, the checks write each measured
// frame there with the points they sampled marked (for looking at what a
// figure measured).
struct Marks {
    frames::RgbPicture picture;
    std::string name;
    Marks(const frames::RgbPicture& p, const std::string& n) : picture(p), name(n) {}
    void add(double x, double y, uint8_t r, uint8_t g, uint8_t b) {
        for (int d = -2; d <= 2; ++d)
            for (int k = 0; k < 2; ++k) {
                int px = static_cast<int>(x) + (k ? d : 0), py = static_cast<int>(y) + (k ? 0 : d);
                if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                uint8_t* c = picture.at(px, py);
                c[0] = r, c[1] = g, c[2] = b;
            }
    }
    ~Marks() {
        if (const char* dir = std::getenv("ORV_LOOK_MARKS")) {
            const std::string path = std::string(dir) + "/" + name + ".png";
            if (writeRgbPng(path.c_str(), picture.rgb.data(), picture.width, picture.height) != 0)
                std::printf("cannot write %s\n", path.c_str());
        }
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::unique_ptr<Scene> loadScene(const char* file) {
    auto scene = source().load(file);
    EXPECT_TRUE(scene) << file << " missing from " << source().describe();
    return scene;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The shadow beside a prop standing on a flat ground (+y up): the luma of
// the ground just outside its footprint (`reach` from its centre, towards
// the sides of the view and towards the camera, where the ground shows)
// against the ground `away` pixels further out in the picture. One ratio
// per side that is in frame.
std::vector<double> shadowRatios(const Shot& shot, const frames::RgbPicture& picture, P3 centre, double reach, double away) {
    std::vector<double> ratios;
    P3 view = centre - shot.eye;
    view.y = 0;
    view = unit(view);
    const P3 side{view.z, 0, -view.x};
    double cx, cy;
    if (!shot.project(centre, &cx, &cy)) return ratios;
    for (P3 dir : {side, side * -1, view * -1}) {
        double qx, qy;
        if (!shot.project(centre + dir * reach, &qx, &qy)) continue;
        double ux = qx - cx, uy = qy - cy, len = std::hypot(ux, uy);
        if (len < 1) continue;
        double fx = qx + ux / len * away, fy = qy + uy / len * away;
        if (!shot.inFrame(qx, qy) || !shot.inFrame(fx, fy)) continue;
        ratios.push_back(luma(picture, qx, qy) / std::max(luma(picture, fx, fy), 1.0));
    }
    return ratios;
}

// Pegs standing on the track darken the board just outside their base:
// beside each peg, towards and away from the board's middle (where the
// printed track leaves plain board), on the sides the camera sees, against
// the board 20 pixels further out. The median over the pegs on the track,
// at frames after the first, third and fifth peg have left home.
TEST(KimbleLook, PegsCastContactShadows) {
    auto scene = loadScene("kimble.sol");
    ASSERT_TRUE(scene);
    for (int demoFrame : {200, 360, 520}) {
        const frames::RgbPicture* picture = captures().frame(demoFrame, demoFrame, demoFrame);
        ASSERT_TRUE(picture) << "no capture of frame " << demoFrame;
        Shot shot(*scene, demoFrame);
        Marks marks(*picture, "kimble" + std::to_string(demoFrame));
        std::vector<double> ratios;
        for (const auto& o : scene->objects) {
            if (!startsWith(o.name, "Peg") || startsWith(o.name, "PegShadow")) continue;
            const P3 base = position(shot.pose(o));
            const double fromMiddle = std::hypot(base.x, base.z);
            if (base.y > 30.5 || std::fabs(fromMiddle - 150) > 1) continue;  // in the air, or not on the track
            const P3 radial = unit(P3{base.x, 0, base.z});
            P3 toEye = shot.eye - base;
            toEye.y = 0;
            toEye = unit(toEye);
            for (P3 dir : {radial, radial * -1}) {
                if (dot(dir, toEye) < -0.3) continue;  // behind the peg
                double cx, cy, qx, qy;
                if (!shot.project(base, &cx, &cy) || !shot.project(base + dir * 12, &qx, &qy)) continue;
                const double ux = qx - cx, uy = qy - cy, len = std::hypot(ux, uy);
                const double fx = qx + ux / len * 20, fy = qy + uy / len * 20;
                if (len < 1 || !shot.inFrame(qx, qy) || !shot.inFrame(fx, fy)) continue;
                ratios.push_back(luma(*picture, qx, qy) / std::max(luma(*picture, fx, fy), 1.0));
                marks.add(qx, qy, 255, 0, 255);
                marks.add(fx, fy, 0, 255, 255);
            }
        }
        const double m = median(ratios);
        std::printf("kimble frame %d: peg base / board 20 px away, median %.2f over %zu sides\n", demoFrame, m, ratios.size());
        ASSERT_GE(ratios.size(), 2u) << "frame " << demoFrame;
        EXPECT_LE(m, 0.7) << "frame " << demoFrame;
    }
}

// The car's shadow fades out behind it smoothly: a column of the road
// behind the car (beside the centre line), averaged over 9 pixels across,
// climbs from the shadow's core to the open road with no flat stretch
// longer than 3 pixels, at 1280 x 960.
TEST(CarLook, ShadowFadesWithoutSteps) {
    auto scene = loadScene("car.sol");
    ASSERT_TRUE(scene);
    const int demoFrame = 2025;
    const frames::RgbPicture* picture = captures().frame(demoFrame, demoFrame, demoFrame, "1280x960");
    ASSERT_TRUE(picture);
    Shot shot(*scene, demoFrame, 1280, 960);
    const SceneObject* body = nullptr;
    for (const auto& o : scene->objects)
        if (o.name == "CarBody") body = &o;
    ASSERT_TRUE(body);
    const P3 car = position(shot.pose(*body));
    double x0, y0, x1, y1;
    ASSERT_TRUE(shot.project({car.x + 45, 0, car.z + 228}, &x0, &y0));
    ASSERT_TRUE(shot.project({car.x + 45, 0, car.z + 330}, &x1, &y1));
    std::vector<double> profile;
    for (int y = static_cast<int>(y0); y <= static_cast<int>(y1) && y < picture->height; ++y) {
        double t = (y - y0) / std::max(y1 - y0, 1.0), x = x0 + (x1 - x0) * t, sum = 0;
        for (int dx = -4; dx <= 4; ++dx) {
            const uint8_t* c = picture->at(std::clamp(static_cast<int>(x) + dx, 0, picture->width - 1), y);
            sum += 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
        }
        profile.push_back(sum / 9);
    }
    ASSERT_GE(profile.size(), 20u);
    // Over the rise (from the darkest row to the first row within 2 of the
    // open road's level), the longest run of rows that stays within 1 luma.
    const double road = profile.back();
    const size_t darkest = std::min_element(profile.begin(), profile.end()) - profile.begin();
    size_t end = darkest;
    while (end + 1 < profile.size() && profile[end] < road - 2) ++end;
    int longest = 0;
    for (size_t i = darkest; i < end; ++i) {
        size_t j = i;
        while (j + 1 <= end && std::fabs(profile[j + 1] - profile[i]) < 1) ++j;
        longest = std::max(longest, static_cast<int>(j - i + 1));
    }
    std::printf("car frame %d: shadow rises %.1f -> %.1f over %zu rows, longest flat run %d px\n", demoFrame, profile[darkest],
                road, end - darkest, longest);
    EXPECT_GE(road - profile[darkest], 10) << "no shadow behind the car";
    EXPECT_LE(longest, 3);
}

// Whether the segment from `from` to `to` passes through a triangle of an
// object's opaque groups (at a pose), short of `to`.
bool hidden(const SceneObject& o, const TransformSample& pose, P3 from, P3 to) {
    const P3 d = to - from;
    for (const auto& g : o.groups) {
        if (!g.material || g.material->opacity < 1.0f) continue;
        for (size_t t = 0; t + 2 < g.triangles.size(); t += 3) {
            P3 v[3];
            for (int k = 0; k < 3; ++k) {
                double w[3];
                toWorld(pose, o.vertices[g.triangles[t + k]], w);
                v[k] = {w[0], w[1], w[2]};
            }
            // Moeller-Trumbore.
            const P3 e1 = v[1] - v[0], e2 = v[2] - v[0];
            const P3 p{d.y * e2.z - d.z * e2.y, d.z * e2.x - d.x * e2.z, d.x * e2.y - d.y * e2.x};
            const double det = dot(e1, p);
            if (std::fabs(det) < 1e-9) continue;
            const P3 s = from - v[0];
            const double u = dot(s, p) / det;
            if (u < 0 || u > 1) continue;
            const P3 q{s.y * e1.z - s.z * e1.y, s.z * e1.x - s.x * e1.z, s.x * e1.y - s.y * e1.x};
            const double vv = dot(d, q) / det;
            if (vv < 0 || u + vv > 1) continue;
            const double along = dot(e2, q) / det;
            if (along > 0 && along < 0.999) return true;
        }
    }
    return false;
}

// The wheel close-up: the near front wheel shows whole under its arch in
// every frame of the close-up: seen from the camera, no part of the body
// lies in front of its face from the hub out to 95 % of the rim, straight
// up and 35 degrees either side (where a body without arches hides it).
TEST(CarLook, WheelsShowWholeUnderTheirArches) {
    auto scene = loadScene("car.sol");
    ASSERT_TRUE(scene);
    const SceneObject* body = nullptr;
    for (const auto& o : scene->objects)
        if (o.name == "CarBody") body = &o;
    ASSERT_TRUE(body);
    const double rim = 20.5, face = 6;
    int framesClear = 0;
    double worstReach = 1;
    for (int demoFrame = 2440; demoFrame <= 2473; ++demoFrame) {
        Shot shot(*scene, demoFrame);
        const SceneObject* nearest = nullptr;
        double best = 1e30;
        for (const auto& o : scene->objects) {
            if (!startsWith(o.name, "Wheel")) continue;
            const P3 d = position(shot.pose(o)) - shot.eye;
            if (dot(d, d) < best) best = dot(d, d), nearest = &o;
        }
        ASSERT_TRUE(nearest);
        const TransformSample pose = shot.pose(*nearest);
        double r[3][3];
        rotationMatrix(pose.rotation, r);
        const P3 axle{r[1][0], r[1][1], r[1][2]};  // the wheel's own y, out of its face
        const P3 hub = position(pose) + axle * face;
        const TransformSample bodyPose = shot.pose(*body);
        double reach = 1;
        for (double deg : {-35.0, 0.0, 35.0}) {
            const double a = deg * M_PI / 180;
            const P3 dir{0, std::cos(a), std::sin(a)};
            for (double k = 0.3; k <= 0.951; k += 0.05)
                if (hidden(*body, bodyPose, shot.eye, hub + dir * (rim * k))) {
                    reach = std::min(reach, k - 0.05);
                    break;
                }
        }
        worstReach = std::min(worstReach, reach);
        if (reach >= 0.95) ++framesClear;
    }
    std::printf("car frames 2440-2473: wheel face clear of the body to 95 %% of the rim in %d of 34 frames, worst %.2f\n",
                framesClear, worstReach);
    EXPECT_EQ(framesClear, 34);
}

// The lamp's projected height: every vertex of the lamp's parts in view.
double lampHeightShare(const Shot& shot, double* cx = nullptr, double* cy = nullptr) {
    double lo = 1e30, hi = -1e30, left = 1e30, rightEdge = -1e30;
    for (const auto& o : shot.scene->objects) {
        if (!startsWith(o.name, "Lamp")) continue;
        const TransformSample pose = shot.pose(o);
        for (const auto& v : o.vertices) {
            double w[3], px, py;
            toWorld(pose, v, w);
            if (!shot.project({w[0], w[1], w[2]}, &px, &py)) continue;
            lo = std::min(lo, py), hi = std::max(hi, py);
            left = std::min(left, px), rightEdge = std::max(rightEdge, px);
        }
    }
    if (cx) *cx = (std::max(left, 0.0) + std::min(rightEdge, double(shot.w))) / 2;
    if (cy) *cy = (std::max(lo, 0.0) + std::min(hi, double(shot.h))) / 2;
    return (std::min(hi, double(shot.h)) - std::max(lo, 0.0)) / shot.h;
}

// The lamp fills at least a third of the frame's height through the first
// lamp part, and the close look round 4195-4235 stays on it.
TEST(LampLook, LampFillsTheFrame) {
    auto scene = loadScene("lamppu.sol");
    ASSERT_TRUE(scene);
    double least = 1;
    for (int demoFrame = partStartFrame(13); demoFrame < partStartFrame(14); demoFrame += 10)
        least = std::min(least, lampHeightShare(Shot(*scene, demoFrame)));
    std::printf("lamp part 13: smallest lamp height %.2f of the frame\n", least);
    EXPECT_GE(least, 1.0 / 3);
    double leastClose = 1, farthest = 0;
    for (int demoFrame = 4195; demoFrame <= 4235; demoFrame += 5) {
        double cx, cy;
        leastClose = std::min(leastClose, lampHeightShare(Shot(*scene, demoFrame), &cx, &cy));
        farthest = std::max({farthest, std::fabs(cx - 320) / 320, std::fabs(cy - 240) / 240});
    }
    std::printf("lamp frames 4195-4235: smallest lamp height %.2f, lamp centre off the middle by at most %.2f\n", leastClose,
                farthest);
    EXPECT_GE(leastClose, 0.4);
    EXPECT_LE(farthest, 0.5);
}

// Where a desk-top point is clear of the things on the desk.
bool clearDesk(double x, double z) {
    struct Spot {
        double x, z, r;
    };
    for (Spot s : {Spot{28, -12, 26}, Spot{-52, -14, 24}, Spot{48, 16, 10}, Spot{3.5, 14, 20}, Spot{22, 20, 12}})
        if (std::hypot(x - s.x, z - s.z) < s.r) return false;
    return true;
}

// The lamp's pool carries the picture: the desk top at least twice as
// bright as the wall behind it; the mug and the books stand in their
// shadows (at most 0.6 of the desk a little further out).
TEST(LampLook, DeskOutshinesTheWallAndPropsCastShadows) {
    auto scene = loadScene("lamppu.sol");
    ASSERT_TRUE(scene);
    const SceneObject *mug = nullptr, *book = nullptr;
    for (const auto& o : scene->objects) {
        if (o.name == "Mug") mug = &o;
        if (o.name == "BookRed") book = &o;
    }
    ASSERT_TRUE(mug && book);
    for (int demoFrame : {3900, 4300}) {
        const frames::RgbPicture* picture = captures().frame(demoFrame, demoFrame, demoFrame);
        ASSERT_TRUE(picture) << "no capture of frame " << demoFrame;
        Shot shot(*scene, demoFrame);
        std::vector<double> desk, wall;
        for (double x = -80; x <= 80; x += 5)
            for (double z = -40; z <= 40; z += 5) {
                double px, py;
                if (clearDesk(x, z) && shot.project({x, 75, z}, &px, &py) && shot.inFrame(px, py))
                    desk.push_back(luma(*picture, px, py));
            }
        for (double x = -240; x <= 240; x += 10)
            for (double y = 90; y <= 270; y += 10) {
                double px, py;
                if (shot.project({x, y, -70}, &px, &py) && shot.inFrame(px, py)) wall.push_back(luma(*picture, px, py));
            }
        const double deskLuma = median(desk), wallLuma = median(wall);
        std::printf("lamp frame %d: desk %.1f, wall %.1f (%zu / %zu points), ratio %.2f\n", demoFrame, deskLuma, wallLuma,
                    desk.size(), wall.size(), deskLuma / std::max(wallLuma, 1.0));
        ASSERT_GE(desk.size(), 20u);
        ASSERT_GE(wall.size(), 20u);
        EXPECT_GE(deskLuma, 2 * wallLuma) << "frame " << demoFrame;

        Box mugBox;
        for (const auto& v : mug->vertices) mugBox.add(v);
        const P3 mugBase{(mugBox.lo[0] + mugBox.hi[0]) / 2, 75, (mugBox.lo[2] + mugBox.hi[2]) / 2};
        std::vector<double> mugSides = shadowRatios(shot, *picture, mugBase, 6.3, 25);
        // The bottom book: its sides' middles, 1.5 units out, on the sides
        // that face the camera.
        std::vector<double> bookSides;
        const P3 centre{-52, 75, -14};
        const double turn = 8 * M_PI / 180;
        const P3 ax{std::cos(turn), 0, -std::sin(turn)}, az{std::sin(turn), 0, std::cos(turn)};
        for (P3 out : {ax * 16.5, ax * -16.5, az * 12.5, az * -12.5}) {
            if (dot(out, shot.eye - centre) <= 0) continue;
            double cx, cy, qx, qy;
            if (!shot.project(centre, &cx, &cy) || !shot.project(centre + out, &qx, &qy)) continue;
            double ux = qx - cx, uy = qy - cy, len = std::hypot(ux, uy);
            double fx = qx + ux / len * 25, fy = qy + uy / len * 25;
            if (!shot.inFrame(qx, qy) || !shot.inFrame(fx, fy)) continue;
            bookSides.push_back(luma(*picture, qx, qy) / std::max(luma(*picture, fx, fy), 1.0));
        }
        std::printf("lamp frame %d: mug base / desk %.2f (%zu sides), book / desk %.2f (%zu sides)\n", demoFrame,
                    median(mugSides), mugSides.size(), median(bookSides), bookSides.size());
        if (!mugSides.empty()) {
            EXPECT_LE(median(mugSides), 0.6) << "frame " << demoFrame;
        }
        if (!bookSides.empty()) {
            EXPECT_LE(median(bookSides), 0.6) << "frame " << demoFrame;
        }
    }
}

}  // namespace
}  // namespace orv
