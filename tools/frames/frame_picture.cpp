// PNG input and output for the frame tools; see frame_picture.h.
#include "frame_picture.h"

#include <png.h>

#include <cstdio>

namespace orv::frames {

bool readPng(const std::string& path, RgbPicture& out) {
    out = RgbPicture();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    RgbPicture p(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out = std::move(p);
    return true;
}

bool writePng(const std::string& path, const RgbPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

std::string captureFileName(const std::string& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05d.png", frame);
    return dir + name;
}

}  // namespace orv::frames
