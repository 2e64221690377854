// orvgen: writes the demo's pictures and its bitmap font into a directory:
// the overlay and flare pictures, the two sky boxes, the shared scene
// texture library and "font.pcx". Deterministic: the same program writes the
// same bytes every run. Packing the files into the archive is done by the
// build with orvpack, not here.
//
//   orvgen OUTDIR [--preview PNGDIR]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "generators.h"

int main(int argc, char** argv) {
    std::string outDir, previewDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc) {
            previewDir = argv[++i];
        } else if (argv[i][0] == '-' || !outDir.empty()) {
            std::fprintf(stderr, "usage: orvgen OUTDIR [--preview PNGDIR]\n");
            return 2;
        } else {
            outDir = argv[i];
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: orvgen OUTDIR [--preview PNGDIR]\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (!previewDir.empty()) std::filesystem::create_directories(previewDir, ec);

    const auto start = std::chrono::steady_clock::now();
    orv::gen::ContentSink sink(outDir, previewDir);
    struct Step {
        const char* what;
        bool (*make)(orv::gen::ContentSink&);
    };
    const Step steps[] = {
        {"overlay pictures", orv::gen::makeOverlayPictures},
        {"flare pictures", orv::gen::makeFlarePictures},
        {"sky boxes", orv::gen::makeSkyBoxes},
        {"scene textures", orv::gen::makeSceneTextures},
        {"font", orv::gen::makeFontSheet},
    };
    bool ok = true;
    for (const Step& step : steps) {
        if (!step.make(sink)) {
            std::fprintf(stderr, "orvgen: making the %s failed\n", step.what);
            ok = false;
        }
    }
    sink.writeContactSheet();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("orvgen: %zu files in %s (%.2f s)\n", sink.written().size(), outDir.c_str(), seconds);
    return ok && !sink.failed() ? 0 : 1;
}
