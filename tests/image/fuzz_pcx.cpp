// libFuzzer target: arbitrary bytes stored as a PCX picture, read by all
// three PCX operations. Sanitizers catch any read or write outside a buffer;
// the checks below catch operations that disagree about the picture.
#include <cstdlib>

#include "image/image_fixtures.h"
#include "image/pcx_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv;
    static test::MountedArchive archive;
    if (!archive.replace({{"fuzz.pcx", test::Bytes(data, data + size), false}})) return 0;

    const PcxSize pcxSize = readPcxSize("fuzz.pcx");
    std::unique_ptr<uint8_t[]> pixels = readPcxPixels("fuzz.pcx");
    std::unique_ptr<uint8_t[]> palette = readPcxPalette("fuzz.pcx");
    if ((pcxSize.width == 0) != (pcxSize.height == 0)) std::abort();
    if (pixels) {
        if (!palette) std::abort();  // same validity test
        // Touch every byte the reader promised, so a short buffer shows.
        // (Pixels can exist without a size only when the manufacturer byte
        // is wrong; then the header window still bounds the buffer.)
        if (pcxSize.width > 0) {
            unsigned sum = 0;
            for (size_t i = 0; i < size_t(pcxSize.width) * size_t(pcxSize.height); ++i) sum += pixels[i];
            if (sum == 0xFFFFFFFFu) std::abort();
        }
    }
    if (palette) {
        unsigned sum = 0;
        for (int i = 0; i < kPcxPaletteBytes; ++i) sum += palette[i];
        if (sum == 0xFFFFFFFFu) std::abort();
    }
    return 0;
}
