// PNG output through libpng: written to a temporary name and renamed into
// place, so a failed write never leaves a truncated picture.
#include "image_out/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>

#include "base/native_files.h"

namespace orv {

namespace {

struct PngSettings {
    int inputBytes;  // bytes a pixel in the rows given: 4 (RGBA) or 3 (RGB)
    bool opaque;     // write RGB (dropping the alpha byte of RGBA rows)
    int level;       // zlib level
    int filter;      // PNG_FILTER_* mask
    int strategy;    // zlib strategy
};

constexpr PngSettings kExact{4, false, 6, PNG_ALL_FILTERS, Z_FILTERED};
constexpr PngSettings kFast{4, true, 1, PNG_FILTER_SUB, Z_RLE};
constexpr PngSettings kRgb{3, true, 6, PNG_ALL_FILTERS, Z_FILTERED};

bool writeRows(FILE* file, const uint8_t* pixels, int width, int height, const PngSettings& settings) {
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
    if (settings.opaque && settings.inputBytes == 4) png_set_filler(png, 0, PNG_FILLER_AFTER);
    const size_t rowBytes = static_cast<size_t>(width) * settings.inputBytes;
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(pixels + y * rowBytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

int writeWith(const char* path, const uint8_t* pixels, int width, int height, const PngSettings& settings) {
    if (!path || !*path || !pixels || width <= 0 || height <= 0 || width > 16384 ||
        height > 16384)
        return -1;
    // On the stack: a capture writes thousands of frames without a heap
    // allocation of ours.
    char temporary[4096];
    if (std::snprintf(temporary, sizeof temporary, "%s.part", path) >= static_cast<int>(sizeof temporary)) return -1;
    FILE* file = openFile(temporary, "wb");
    if (!file) return -1;
    const bool written = writeRows(file, pixels, width, height, settings);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || !replaceFile(temporary, path)) {
        removeFile(temporary);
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

int writeRgbPng(const char* path, const uint8_t* rgb, int width, int height) {
    return writeWith(path, rgb, width, height, kRgb);
}

}  // namespace orv
