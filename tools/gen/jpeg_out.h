// JPEG encoding of generated pictures with libjpeg: baseline or progressive,
// optionally without chroma subsampling (for pictures with sharp coloured
// edges such as logos). Writes into memory; the caller stores the bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "raster.h"

namespace orv::gen {

struct JpegOptions {
    int quality = 90;
    bool progressive = false;
    bool fullChroma = false;  // 4:4:4 instead of 4:2:0
};

// The encoded file; empty if libjpeg reported an error.
std::vector<uint8_t> encodeJpeg(const Picture& picture, const JpegOptions& options);

}  // namespace orv::gen
