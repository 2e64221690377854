// JPEG encoding through libjpeg's memory destination; see jpeg_out.h.
#include "jpeg_out.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace orv::gen {
namespace {

// base has to stay the first member: libjpeg only hands back a pointer to it, which onError casts
// to the whole ErrorTrap.
struct ErrorTrap {
    jpeg_error_mgr base;
    jmp_buf jump;
};

// Replaces libjpeg's default handler, which would exit the process. It must not return, so it
// jumps back into encodeJpeg, which then yields an empty vector.
void onError(j_common_ptr info) {
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

}  // namespace

std::vector<uint8_t> encodeJpeg(const Picture& picture, const JpegOptions& options) {
    const std::vector<unsigned char> rows = toRgb8(picture);
    jpeg_compress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.base);
    trap.base.error_exit = onError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> out;
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(picture.width);
    info.image_height = JDIMENSION(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Picks its defaults from in_color_space, so that is set first; the overrides below must
    // follow or they would be reset.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    info.optimize_coding = TRUE;
    info.dct_method = JDCT_ISLOW;
    // The defaults sample luma 2x2 against 1x1 for chroma; lowering luma to 1x1 puts all three at
    // full resolution.
    if (options.fullChroma) {
        info.comp_info[0].h_samp_factor = 1;
        info.comp_info[0].v_samp_factor = 1;
    }
    if (options.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = size_t(picture.width) * 3;
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline; at width 256 the stride is 768, so row 2
        // starts at byte 1536.
        JSAMPROW row = const_cast<JSAMPROW>(rows.data() + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are final only after jpeg_finish_compress.
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

}  // namespace orv::gen
