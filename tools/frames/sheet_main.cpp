// orvsheet: one contact sheet from captured frames.
//
//   orvsheet OUT.png CAPTUREDIR [--columns N] [--width PIXELS] FRAME...
//
// Reads CAPTUREDIR/frame_NNNNN.png for every FRAME (as the program's
// --capture writes them) and writes them as labelled tiles, in the order
// given; a frame without a file shows as a marked grey tile. Exit code 0
// when the sheet was written, 1 otherwise (2 for a bad command line).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "image_out/png_writer.h"

using namespace orv::frames;

namespace {
int usage() {
    std::fprintf(stderr, "usage: orvsheet OUT.png CAPTUREDIR [--columns N] [--width PIXELS] FRAME...\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    const std::string out = argv[1], dir = argv[2];
    int columns = 10, width = 160;
    std::vector<int> frameNumbers;
    for (int i = 3; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--columns") && i + 1 < argc) {
            columns = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--width") && i + 1 < argc) {
            width = std::atoi(argv[++i]);
        } else {
            char* end = nullptr;
            const long f = std::strtol(argv[i], &end, 10);
            if (end == argv[i] || *end || f < 0 || f > 99999) return usage();
            frameNumbers.push_back(static_cast<int>(f));
        }
    }
    if (frameNumbers.empty() || columns < 1 || width < 8 || width > 1280) return usage();

    std::vector<RgbPicture> pictures(frameNumbers.size());
    std::vector<SheetTile> tiles;
    for (size_t i = 0; i < frameNumbers.size(); ++i) {
        if (!readPng(captureFileName(dir, frameNumbers[i]), pictures[i]))
            std::fprintf(stderr, "orvsheet: no frame %d in %s\n", frameNumbers[i], dir.c_str());
        tiles.push_back({frameNumbers[i], &pictures[i]});
    }
    const RgbPicture sheet = composeSheet(tiles, columns, width);
    if (orv::writeRgbPng(out.c_str(), sheet.rgb.data(), sheet.width, sheet.height) != 0) {
        std::fprintf(stderr, "orvsheet: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
