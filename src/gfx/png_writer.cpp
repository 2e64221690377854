// PNG output through libpng: written to a temporary name and renamed into
// place, so a failed write never leaves a truncated picture.
#include "gfx/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>

namespace orv {

namespace {

struct PngSettings {
    bool opaque;   // write RGB, dropping the alpha byte of every pixel
    int level;     // zlib level
    int filter;    // PNG_FILTER_* mask
    int strategy;  // zlib strategy
};

constexpr PngSettings kExact{false, 6, PNG_ALL_FILTERS, Z_FILTERED};
constexpr PngSettings kFast{true, 1, PNG_FILTER_SUB, Z_RLE};

bool writeRows(FILE* file, const uint8_t* rgba, int width, int height, const PngSettings& settings) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 settings.opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, settings.level);
    png_set_compression_strategy(png, settings.strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filter);
    png_write_info(png, info);
    if (settings.opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

int writeWith(const char* path, const uint8_t* rgba, int width, int height, const PngSettings& settings) {
    if (!path || !*path || !rgba || width <= 0 || height <= 0 || width > 16384 ||
        height > 16384)
        return -1;
    // On the stack: a capture writes thousands of frames without a heap
    // allocation of ours.
    char temporary[4096];
    if (std::snprintf(temporary, sizeof temporary, "%s.part", path) >= static_cast<int>(sizeof temporary)) return -1;
    FILE* file = std::fopen(temporary, "wb");
    if (!file) return -1;
    const bool written = writeRows(file, rgba, width, height, settings);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary, path) != 0) {
        std::remove(temporary);
        return -1;
    }
    return 0;
}

}  // namespace

int writePng(const char* path, const uint8_t* rgba, int width, int height) {
    return writeWith(path, rgba, width, height, kExact);
}

int writeFramePng(const char* path, const uint8_t* rgba, int width, int height) {
    return writeWith(path, rgba, width, height, kFast);
}

}  // namespace orv
