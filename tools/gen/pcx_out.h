// PCX encoding of 8-bit palettised pictures: version 5 header, run-length
// encoded scan lines, and the 256-colour palette trailer (marker 12). Only
// the one-plane 8-bit form that the engine's PCX reader takes.
#pragma once

#include <cstdint>
#include <vector>

namespace orv::gen {

// indices: width x height palette indices, top row first; palette: 768
// bytes (red, green, blue per entry). Empty result if the sizes disagree or
// the picture is larger than a PCX header can describe.
std::vector<uint8_t> encodePcx(const std::vector<uint8_t>& indices, int width, int height,
                               const std::vector<uint8_t>& palette);

}  // namespace orv::gen
