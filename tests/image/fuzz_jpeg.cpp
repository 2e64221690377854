// libFuzzer target: arbitrary bytes stored unpacked as a JPEG picture, with
// another stored file right behind it (as in the real archive), decoded by
// readJpeg. Pictures whose header asks for more than a megapixel are
// skipped, so a run explores streams rather than waiting on huge ones;
// oversized headers beyond the reader's own limit still go through.
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>

#include <jpeglib.h>

#include "image/image_fixtures.h"
#include "image/jpeg_reader.h"
#include "image/picture_limits.h"

namespace {

struct QuietError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void quietExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<QuietError*>(cinfo->err)->jump, 1); }
void quietOutput(j_common_ptr) {}

struct HeaderProbe {
    jpeg_decompress_struct cinfo;
    QuietError error;
};

// Header dimensions as libjpeg reads them from memory; false if it cannot.
bool probeSize(HeaderProbe* probe, const uint8_t* data, size_t size, unsigned* width,
               unsigned* height) {
    probe->cinfo.err = jpeg_std_error(&probe->error.pub);
    probe->error.pub.error_exit = quietExit;
    probe->error.pub.output_message = quietOutput;
    if (setjmp(probe->error.jump) != 0) {
        jpeg_destroy_decompress(&probe->cinfo);
        return false;
    }
    jpeg_create_decompress(&probe->cinfo);
    jpeg_mem_src(&probe->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&probe->cinfo, TRUE);
    *width = probe->cinfo.image_width;
    *height = probe->cinfo.image_height;
    jpeg_destroy_decompress(&probe->cinfo);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv;
    if (size == 0) return 0;
    static HeaderProbe probe;
    unsigned width = 0, height = 0;
    if (probeSize(&probe, data, size, &width, &height) && width <= unsigned(kMaxPictureSide) &&
        height <= unsigned(kMaxPictureSide) && uint64_t(width) * height > (1u << 20)) {
        return 0;
    }

    static test::MountedArchive archive;
    // The next file holds a valid tiny picture's worth of markers, so reading
    // past the entry would be noticed by a different decode.
    const test::Bytes next = {0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xD9, 0xAA, 0x55};
    if (!archive.replace({{"fuzz.jpg", test::Bytes(data, data + size), false},
                          {"next.bin", next, false}})) {
        return 0;
    }
    Image image;
    readJpeg("fuzz.jpg", &image);
    if (image.pixels) {
        if (image.width < 1 || image.height < 1 || image.width > kMaxPictureSide ||
            image.height > kMaxPictureSide) {
            std::abort();
        }
        const size_t bytes = size_t(image.width) * size_t(image.height) * 4;
        for (size_t i = 3; i < bytes; i += 4) {
            if (image.pixels[i] != 0) std::abort();
        }
    }
    return 0;
}
