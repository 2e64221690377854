// A captured frame or a contact sheet as plain 8-bit RGB rows, with PNG
// reading through libpng's simplified API (writing is the program's one PNG
// writer, image_out/png_writer.h). For the review and check tools only; the
// engine has its own picture types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::frames {

struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top first, 3 bytes a pixel

    RgbPicture() = default;
    RgbPicture(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 0) {}
    uint8_t* at(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Reads any PNG as RGB (alpha dropped, palettes expanded). False when the
// file is missing or not a PNG; `out` is then empty.
bool readPng(const std::string& path, RgbPicture& out);

// The file name the program's capture gives demo frame `frame`.
std::string captureFileName(const std::string& dir, int frame);

}  // namespace orv::frames
