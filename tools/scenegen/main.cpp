// orvscenes OUTDIR [--preview DIR] [--only NAME] [--stats 1]
// Writes the ten scene files and their own textures into OUTDIR. With
// --preview, also writes a PNG contact sheet per scene (frames from the
// timeline parts that show it) into DIR; with --stats, prints one line of
// counts per scene. Deterministic: same source, same
// bytes. Exit code 0 on success, 1 on any failure.
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/preview.h"
#include "kit/sol_encode.h"
#include "scenes/scenes.h"

using namespace orv::scenegen;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvscenes OUTDIR [--preview DIR] [--only NAME]\n");
        return 1;
    }
    std::string outDir = argv[1], previewDir, only;
    bool stats = false;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--preview")) previewDir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--only")) only = argv[i + 1];
        else if (!std::strcmp(argv[i], "--stats")) stats = std::strcmp(argv[i + 1], "0") != 0;
    }
    TextureSink sink{outDir, previewDir};
    for (const auto& entry : sceneTable()) {
        if (!only.empty() && only != entry.fileName) continue;
        BakedScene scene = entry.build(sink);
        std::vector<uint8_t> bytes = encodeSol(scene);
        std::string path = outDir + "/" + entry.fileName;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "orvscenes: cannot write %s\n", path.c_str());
            return 1;
        }
        if (stats) {
            size_t tris = 0, verts = 0;
            for (const auto& o : scene.objects) {
                verts += o.verts.size();
                for (const auto& g : o.groups) tris += g.second.size();
            }
            std::printf("%-14s objects %4zu  triangles %6zu  vertices %6zu  materials %2zu  textures %2zu  cameras %zu  "
                        "lights %zu  frames %4d  tracks %3zu  bytes %8zu\n",
                        entry.fileName, scene.objects.size(), tris, verts, scene.materials.size(), scene.textures.size(),
                        scene.cameras.size(), scene.lights.size(), scene.frameCount, scene.tracks.size(), bytes.size());
        }
        if (!previewDir.empty()) {
            std::vector<PreviewShot> shots;
            for (const auto& p : entry.parts)
                for (int k = 0; k < 4; ++k) shots.push_back({(p.startFrame + p.length * k / 4 + (k ? 0 : 2)) % scene.frameCount, p.camera});
            std::string png = previewDir + "/" + std::string(entry.fileName) + ".png";
            if (!writePreviewSheet(scene, shots, 320, 240, 4, png)) std::fprintf(stderr, "orvscenes: no preview %s\n", png.c_str());
        }
    }
    if (!sink.ok) {
        std::fprintf(stderr, "orvscenes: cannot write a texture into %s\n", outDir.c_str());
        return 1;
    }
    return 0;
}
