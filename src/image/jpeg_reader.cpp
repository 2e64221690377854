// JPEG decoding through libjpeg's 6b interface and its standard stdio source.
//
// Two things here are not plain libjpeg usage:
// - libjpeg reports fatal errors by calling error_exit, which must not
//   return. Ours jumps back into decodeStream with longjmp. The jump skips
//   only libjpeg's C frames and our error routine, and decodeStream itself
//   owns nothing with a destructor: the decompressor lives in the caller's
//   frame and the pixel buffer in the Image, so no destructor is skipped.
// - The stdio source reads ahead in blocks of its own. Raw handles point into
//   the middle of the archive file, so the source is given a stream that
//   ends at the entry's stored length: a truncated picture then ends at its
//   own end (libjpeg's "premature end" warning) instead of decoding the
//   bytes of the next stored file.
#include "image/jpeg_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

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

// Runs libjpeg over `source` into *image. Everything it touches lives in
// *state or *image, so the longjmp from exitToReader leaves nothing
// undestroyed here.
void decodeStream(JpegDecodeState* state, FILE* source, Image* image) {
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
    jpeg_stdio_src(cinfo, source);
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
        // by the library and is 0 in an Image. The stdio source never
        // suspends: a zero here would only mean no progress, so stop.
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1) break;
        for (int32_t x = 0; x < width; ++x) row[4 * x + 3] = 0;
#else
        // The stdio source never suspends; a zero here would only mean no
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

// A read-only stream over the next `remaining` bytes of `source`.
struct BoundedSource {
    FILE* source;
    uint64_t remaining;
};

ssize_t readBounded(void* cookie, char* buffer, size_t size) {
    auto* bounded = static_cast<BoundedSource*>(cookie);
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, bounded->remaining));
    if (wanted == 0) return 0;
    const size_t got = std::fread(buffer, 1, wanted, bounded->source);
    bounded->remaining -= got;
    if (got == 0 && std::ferror(bounded->source)) return -1;
    return static_cast<ssize_t>(got);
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

    BoundedSource bounded{raw, storedLength(raw)};
    const cookie_io_functions_t functions{readBounded, nullptr, nullptr, nullptr};
    FILE* source = fopencookie(&bounded, "rb", functions);
    if (source) {
        JpegDecodeState state{};
        state.error.pictureName = name;
        decodeStream(&state, source, image);
        std::fclose(source);
    }
    storage->releaseRawFile(raw);
}

}  // namespace orv
