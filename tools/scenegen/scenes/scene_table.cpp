// The scene list with the timeline parts that show each scene: camera,
// first scene frame and length in frames.
#include "scenes/scenes.h"

#include <cstdio>

#include "image_out/png_writer.h"
#include "kit/preview.h"

namespace orv::scenegen {

void TextureSink::jpeg(const std::string& name, const Canvas& c, int quality, bool progressive) {
    // The write stands left of && so that it still runs after an earlier failure, while ok, once
    // false, stays false for the sink's later pictures.
    ok = writeJpeg(dir + "/" + name, c, quality, progressive) && ok;
    if (previewDir.empty()) return;
    std::vector<uint8_t> rgb;
    // Clamping comes first because a float beyond the byte range has no defined conversion; the
    // cast then truncates, so 0.5 gives 127.
    for (const Vec3& p : c.px)
        for (float v : {p.x, p.y, p.z}) rgb.push_back(static_cast<uint8_t>(clamp01(v) * 255));
    // A failed preview is only reported and leaves ok as it was.
    if (writeRgbPng((previewDir + "/" + name + ".png").c_str(), rgb.data(), c.w, c.h) != 0)
        std::fprintf(stderr, "orvscenes: cannot write the preview of %s\n", name.c_str());
}

const std::vector<SceneEntry>& sceneTable() {
    // Built once, on the first call, so the returned reference stays valid. Poks' {0, 5, 184}
    // covers scene frames 5 to 188.
    static const std::vector<SceneEntry> table = {
        {"kimble.sol", buildKimble, {{0, 0, 650}}},
        {"kuja.sol", buildKuja, {{0, 0, 590}}},
        {"hall.sol", buildHall, {{2, 0, 360}, {0, 0, 364}}},
        {"car.sol", buildCar, {{3, 170, 84}, {0, 0, 98}, {1, 75, 187}, {2, 200, 182}}},
        {"closer.sol", buildCloser, {{0, 0, 554}}},
        {"slerssii.sol", buildSlerssii, {{0, 0, 184}, {1, 50, 185}}},
        {"hallintaa.sol", buildHallintaa, {{0, 0, 187}}},
        {"poks.sol", buildPoks, {{0, 5, 184}}},
        {"lamppu.sol", buildLamppu, {{0, 0, 191}, {1, 191, 557}}},
        {"holo.sol", buildHolo, {{0, 0, 353}}},
    };
    return table;
}

}  // namespace orv::scenegen
