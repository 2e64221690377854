// PNG preview writer through libpng's simplified API; see png_out.h.
#include "png_out.h"

#include <png.h>

namespace orv::gen {

bool writePng(const std::string& path, const Picture& picture) {
    const std::vector<unsigned char> rows = toRgb8(picture);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, rows.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

}  // namespace orv::gen
