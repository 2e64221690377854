// PNG input for the frame tools; see frame_picture.h.
#include "frame_picture.h"

#include <png.h>

#include <cstdio>

namespace orv::frames {

// Loads PNG files into RgbPicture and builds capture file names; a picture is decoded into a local
// first, so a failed read leaves the caller's empty.
bool readPng(const std::string& path, RgbPicture& out) {
    out = RgbPicture();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    RgbPicture p(static_cast<int>(image.width), static_cast<int>(image.height));
    // A row stride of 0 means tightly packed rows, as RgbPicture::at expects.
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out = std::move(p);
    return true;
}

std::string captureFileName(const std::string& dir, int frame) {
    char name[32];
    // Pads with zeros: frame 37 becomes /frame_00037.png.
    std::snprintf(name, sizeof name, "/frame_%05d.png", frame);
    return dir + name;
}

}  // namespace orv::frames
