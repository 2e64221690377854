// PCX writer; see pcx_out.h.
#include "pcx_out.h"

#include <cstddef>

namespace orv::gen {
namespace {

void put16(std::vector<uint8_t>& out, std::size_t at, int value) {
    out[at] = uint8_t(value & 0xFF);
    out[at + 1] = uint8_t((value >> 8) & 0xFF);
}

}  // namespace

std::vector<uint8_t> encodePcx(const std::vector<uint8_t>& indices, int width, int height,
                               const std::vector<uint8_t>& palette) {
    if (width < 1 || height < 1 || width > 32767 || height > 32767 || palette.size() != 768 ||
        indices.size() != std::size_t(width) * std::size_t(height))
        return {};
    // Scan lines hold an even number of bytes.
    const int bytesPerLine = width + (width & 1);
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version: 256-colour palette at the end
    out[2] = 1;   // run-length encoding
    out[3] = 8;   // bits per pixel
    put16(out, 4, 0);
    put16(out, 6, 0);
    put16(out, 8, width - 1);
    put16(out, 10, height - 1);
    put16(out, 12, 72);  // resolution, informative only
    put16(out, 14, 72);
    out[65] = 1;  // planes
    put16(out, 66, bytesPerLine);
    put16(out, 68, 1);  // palette interpretation: colour

    std::vector<uint8_t> line(std::size_t(bytesPerLine), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) line[std::size_t(x)] = indices[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        // Runs never cross a scan line; a single byte with both top bits set
        // must be written as a run of one.
        int i = 0;
        while (i < bytesPerLine) {
            const uint8_t value = line[std::size_t(i)];
            int run = 1;
            while (i + run < bytesPerLine && run < 63 && line[std::size_t(i + run)] == value) ++run;
            if (run > 1 || (value & 0xC0) == 0xC0) {
                out.push_back(uint8_t(0xC0 | run));
                out.push_back(value);
            } else {
                out.push_back(value);
            }
            i += run;
        }
    }
    out.push_back(12);
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

}  // namespace orv::gen
