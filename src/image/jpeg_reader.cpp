// JPEG decoding through libjpeg's 6b interface and its standard stdio source.
//
// Two things here are not plain libjpeg usage:
// - libjpeg reports fatal errors by calling error_exit, which must not
//   return. Ours jumps back into decodeStream with longjmp. The jump skips
//   only libjpeg's C frames and our error routine, and decodeStream itself
//   owns nothing with a destructor: the decompressor lives in the caller's
//   frame and the pixel buffer in the Image, so no destructor is skipped.
// - Raw handles point into the middle of the archive file. The entry's
//   stored bytes, and no more, are read into memory and handed to libjpeg's
//   memory source: a truncated picture then ends at its own end (libjpeg's
//   "premature end" warning) instead of decoding the bytes of the next
//   stored file.
#include "image/jpeg_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "image/missing_pictures.h"
#include "image/picture_limits.h"
#include "storage/data_storage.h"

namespace orv {
namespace {

constexpr int kLibraryVersion = 62;

struct JpegErrorManager {
    jpeg_error_mgr pub;  // first: libjpeg sees only this part
    std::jmp_buf returnPoint;
    const char* pictureName;
};

struct JpegDecodeState {
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
};

// libjpeg's message, prefixed with the picture's name so that a failing
// picture can be told apart from the others, to stderr (never a dialog).
void outputMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    const auto* error = reinterpret_cast<const JpegErrorManager*>(cinfo->err);
    std::fprintf(stderr, "%s: %s\n", error->pictureName, text);
}

// A stored file that does not even start with a JPEG marker is not a fault
// here: scene textures try the JPEG route first and fall back to PCX, so
// that failure stays silent. Every other failure is a damaged picture and
// speaks.
[[noreturn]] void exitToReader(j_common_ptr cinfo) {
    if (cinfo->err->msg_code != JERR_NO_SOI) (*cinfo->err->output_message)(cinfo);
    auto* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::longjmp(error->returnPoint, 1);
}

// Runs libjpeg over the `size` bytes at `bytes` into *image (no bytes is
// libjpeg's "empty input" error). Everything it touches lives in *state or
// *image, so the longjmp from exitToReader leaves nothing undestroyed here.
void decodeStream(JpegDecodeState* state, const uint8_t* bytes, size_t size, Image* image) {
    jpeg_decompress_struct* cinfo = &state->cinfo;
    cinfo->err = jpeg_std_error(&state->error.pub);
    state->error.pub.error_exit = exitToReader;
    state->error.pub.output_message = outputMessage;

    if (setjmp(state->error.returnPoint) != 0) {
        // A row that libjpeg was writing when it gave up is dropped: rows
        // are either whole or still zero.
        if (image->pixels && cinfo->output_scanline < static_cast<JDIMENSION>(image->height)) {
            const size_t rowBytes = static_cast<size_t>(image->width) * 4;
            std::memset(image->pixels.get() + rowBytes * cinfo->output_scanline, 0, rowBytes);
        }
        jpeg_destroy_decompress(cinfo);
        return;
    }

    jpeg_CreateDecompress(cinfo, kLibraryVersion, sizeof(jpeg_decompress_struct));
    jpeg_mem_src(cinfo, bytes, static_cast<unsigned long>(size));
    (void)jpeg_read_header(cinfo, TRUE);

    // Refused before libjpeg or we size any buffer from the header.
    if (cinfo->image_width > static_cast<JDIMENSION>(kMaxPictureSide) ||
        cinfo->image_height > static_cast<JDIMENSION>(kMaxPictureSide)) {
        ERREXIT1(cinfo, JERR_IMAGE_TOO_BIG, static_cast<unsigned>(kMaxPictureSide));
    }

#ifdef JCS_EXTENSIONS
    // libjpeg-turbo writes the Image's layout (B, G, R, x) itself.
    cinfo->out_color_space = JCS_EXT_BGRX;
    constexpr int kOutputComponents = 4;
#else
    cinfo->out_color_space = JCS_RGB;
    constexpr int kOutputComponents = 3;
#endif
    cinfo->scale_num = 1;
    cinfo->scale_denom = 1;
    cinfo->quantize_colors = FALSE;
    cinfo->desired_number_of_colors = 256;
    cinfo->two_pass_quantize = TRUE;
    cinfo->dither_mode = JDITHER_FS;
    cinfo->dct_method = JDCT_ISLOW;
    cinfo->do_fancy_upsampling = TRUE;
    cinfo->do_block_smoothing = TRUE;

    (void)jpeg_start_decompress(cinfo);
    if (cinfo->output_components != kOutputComponents) ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);

    const int32_t width = static_cast<int32_t>(cinfo->output_width);
    const int32_t height = static_cast<int32_t>(cinfo->output_height);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
#ifndef JCS_EXTENSIONS
    JSAMPARRAY sampleRow = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo),
                                                       JPOOL_IMAGE, cinfo->output_width * 3, 1);
#endif
    image->pixels.reset(new (std::nothrow) uint8_t[rowBytes * static_cast<size_t>(height)]());
    if (!image->pixels) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    image->width = width;
    image->height = height;
    image->bitsPerPixel = 32;
    image->bytesPerPixel = 4;

    while (cinfo->output_scanline < cinfo->output_height) {
        uint8_t* row = image->pixels.get() + rowBytes * cinfo->output_scanline;
#ifdef JCS_EXTENSIONS
        // Decoded in place; the fourth byte of each pixel is left undefined
        // by the library and is 0 in an Image. The memory source never
        // suspends: a zero here would only mean no progress, so stop.
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1) break;
        for (int32_t x = 0; x < width; ++x) row[4 * x + 3] = 0;
#else
        // The memory source never suspends; a zero here would only mean no
        // progress, so stop rather than spin.
        if (jpeg_read_scanlines(cinfo, sampleRow, 1) != 1) break;
        const JSAMPLE* sample = sampleRow[0];
        for (int32_t x = 0; x < width; ++x) {
            row[4 * x + 0] = sample[3 * x + 2];
            row[4 * x + 1] = sample[3 * x + 1];
            row[4 * x + 2] = sample[3 * x + 0];
        }
#endif
    }

    (void)jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
}

// The stored length of the block whose data starts at the raw handle's
// position: the u32 just before it. 0 if it cannot be read.
uint32_t storedLength(FILE* raw) {
    const long dataStart = std::ftell(raw);
    if (dataStart < 4 || std::fseek(raw, dataStart - 4, SEEK_SET) != 0) return 0;
    uint8_t bytes[4] = {};
    const size_t got = std::fread(bytes, 1, 4, raw);
    if (std::fseek(raw, dataStart, SEEK_SET) != 0 || got != 4) return 0;
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The next `length` bytes of `raw`, or as many as the file still holds (a
// damaged length never asks for more memory than the file has).
std::vector<uint8_t> storedBytes(FILE* raw, uint32_t length) {
    const long start = std::ftell(raw);
    if (start < 0 || std::fseek(raw, 0, SEEK_END) != 0) return {};
    const long end = std::ftell(raw);
    if (end < start || std::fseek(raw, start, SEEK_SET) != 0) return {};
    std::vector<uint8_t> bytes(std::min<uint64_t>(length, static_cast<uint64_t>(end - start)));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), raw));
    return bytes;
}

}  // namespace

void readJpeg(const char* name, Image* image) {
    if (!image) return;
    *image = Image{};
    if (!name) return;

    const DataStorage* storage = processStorage();
    FILE* raw = storage ? storage->openRawFile(name) : nullptr;
    if (!raw) {
        reportMissingPicture(name);
        return;
    }

    const std::vector<uint8_t> bytes = storedBytes(raw, storedLength(raw));
    JpegDecodeState state{};
    state.error.pictureName = name;
    decodeStream(&state, bytes.data(), bytes.size(), image);
    storage->releaseRawFile(raw);
}

}  // namespace orv
