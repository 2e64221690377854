// Fixture builders for the picture tests. The archive layout written here is
// the plain one every reader accepts: header, blocks back to back, the
// directory stored with codec None, trailer.
#include "image/image_fixtures.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <jpeglib.h>
#include <zlib.h>

namespace orv::test {
namespace {

// Appends v lowest byte first by shifting, so the result does not depend on the host: 0x01020304
// goes out as 04 03 02 01.
void putU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Overwrites four bytes that must already exist: the index is unchecked, so at + 4 may not exceed
// out.size().
void setU32(Bytes& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The cast to unsigned before the shift keeps the two's complement pattern, so -5 is written as FB
// FF.
void putI16(Bytes& out, int16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
}

// The zlib block: unpacked size, then the stream.
Bytes zlibBlock(const Bytes& bytes) {
    // packedSize goes into compress as the room available and comes back as the length used.
    // compressBound gives the worst case, so incompressible input still fits, and the block is
    // trimmed afterwards.
    uLongf packedSize = compressBound(bytes.size());
    Bytes block(4 + packedSize);
    setU32(block, 0, static_cast<uint32_t>(bytes.size()));
    if (compress(block.data() + 4, &packedSize, bytes.data(), bytes.size()) != Z_OK) return {};
    block.resize(4 + packedSize);
    return block;
}

// pub has to stay the first member: libjpeg passes back only a pointer to it, and silentExit casts
// that pointer to the whole record to reach jump.
struct SilentError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
// libjpeg does not expect error_exit to return, and the standard handler ends the process. This
// one jumps back to the setjmp in decodeInto, whose frame must still be active.
void silentExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<SilentError*>(cinfo->err)->jump, 1); }
void silentOutput(j_common_ptr) {}

}  // namespace

// Traced for one unpacked file "a" of 3 bytes: the header takes 12 bytes, the block runs from 12
// to 19 and its directory record has 15 bytes. The directory's codec and size words start at 19,
// its bytes end at 42 and the trailer brings the archive to 50 bytes.
Bytes buildArchive(const std::vector<ArchiveFile>& files) {
    Bytes out = {'C', 'F', 'L', '3'};
    putU32(out, 0);  // directoryOffset, patched below
    putU32(out, 0);  // directorySize, patched below
    Bytes directory;
    for (const ArchiveFile& file : files) {
        // Taken before the length word is appended, so the directory points at that word and not
        // at the data behind it.
        const uint32_t blockOffset = static_cast<uint32_t>(out.size());
        const Bytes stored = file.zlib ? zlibBlock(file.bytes) : file.bytes;
        putU32(out, static_cast<uint32_t>(stored.size()));
        out.insert(out.end(), stored.begin(), stored.end());
        // The directory holds the unpacked size, while the block's own length word counts the
        // stored bytes. For a zlib file that count includes the 4-byte size in front of the
        // stream.
        putU32(directory, static_cast<uint32_t>(file.bytes.size()));
        putU32(directory, blockOffset);
        putU32(directory, file.zlib ? 1 : 0);
        // The name has a two-byte length, low byte first, and no terminator, so it must be shorter
        // than 65536 bytes.
        directory.push_back(static_cast<uint8_t>(file.name.size() & 0xFF));
        directory.push_back(static_cast<uint8_t>(file.name.size() >> 8));
        directory.insert(directory.end(), file.name.begin(), file.name.end());
    }
    // Both values are known only once the blocks are written. The offset points at the codec word
    // below; the size counts the directory records alone, without the codec and size words.
    setU32(out, 4, static_cast<uint32_t>(out.size()));
    setU32(out, 8, static_cast<uint32_t>(directory.size()));
    putU32(out, 0);  // directory codec: None
    putU32(out, static_cast<uint32_t>(directory.size()));
    out.insert(out.end(), directory.begin(), directory.end());
    // The total archive size: the 8 added bytes are this word and the closing four letters.
    putU32(out, static_cast<uint32_t>(out.size() + 8));
    out.insert(out.end(), {'3', 'C', 'F', 'L'});
    return out;
}

// Without a scratch folder path_ stays empty, which replace() takes as its sign to fail.
MountedArchive::MountedArchive() {
    if (!dir_.path().empty()) path_ = dir_.file("pictures.cfl");
}

// A constructor cannot return the result, so callers check mounted().
MountedArchive::MountedArchive(const std::vector<ArchiveFile>& files) : MountedArchive() {
    (void)replace(files);
}

MountedArchive::~MountedArchive() {
    // Clears the process-wide pointer only if it still refers to this object, so a storage
    // installed later by someone else stays in place.
    if (processStorage() == &storage_) setProcessStorage(nullptr);
    storage_.unmountAll();
}

bool MountedArchive::replace(const std::vector<ArchiveFile>& files) {
    // The old archive is unmounted before its file is overwritten, and the flag is cleared first
    // so that every early return reports not mounted.
    storage_.unmountAll();
    mounted_ = false;
    if (path_.empty()) return false;
    const Bytes bytes = buildArchive(files);
    {
        // The inner scope closes the stream before the file is mounted; flush brings write errors
        // to light while they can still be reported.
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return false;
    }
    mounted_ = storage_.mountArchive(path_.c_str()) == 1;
    setProcessStorage(&storage_);
    return mounted_;
}

// Red rises from left to right and green from top to bottom, while blue switches between 40 and
// 220 in 16-pixel squares. Only the lowest bit of seed matters: it swaps the two blue values.
RgbPicture makePattern(int width, int height, uint32_t seed) {
    RgbPicture p{width, height, Bytes(static_cast<size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* px = &p.rgb[(static_cast<size_t>(y) * width + x) * 3];
            // The last column reaches exactly 255 (95 * 255 / 95 at width 96). A picture one pixel
            // wide divides by 1 instead of 0.
            px[0] = static_cast<uint8_t>((x * 255) / (width > 1 ? width - 1 : 1));
            px[1] = static_cast<uint8_t>((y * 255) / (height > 1 ? height - 1 : 1));
            px[2] = static_cast<uint8_t>(((x / 16 + y / 16 + seed) & 1) ? 220 : 40);
        }
    }
    return p;
}

RgbPicture makeStripes(int width, int height) {
    RgbPicture p{width, height, Bytes(static_cast<size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The parity of the two cell numbers picks the shade: (0,0) gives 35, (3,0) gives 220
            // and (3,5) gives 35 again.
            const uint8_t v = ((x / 3 + y / 5) & 1) ? 220 : 35;
            uint8_t* px = &p.rgb[(static_cast<size_t>(y) * width + x) * 3];
            px[0] = px[1] = px[2] = v;
        }
    }
    return p;
}

RgbPicture makeSolid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    RgbPicture p{width, height, Bytes(static_cast<size_t>(width) * height * 3)};
    for (size_t i = 0; i < p.rgb.size(); i += 3) {
        p.rgb[i] = r;
        p.rgb[i + 1] = g;
        p.rgb[i + 2] = b;
    }
    return p;
}

// Uses libjpeg's standard error manager, so a failure here ends the process. rgb must hold width *
// height * 3 bytes.
Bytes encodeJpeg(const RgbPicture& picture, bool progressive, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    // A null buffer of size 0 makes jpeg_mem_dest allocate one itself. Destroying the compressor
    // does not release it, hence the separate free below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set earlier; quality and progression come
    // afterwards because this call would reset them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&picture.rgb[static_cast<size_t>(cinfo.next_scanline) *
                                                         picture.width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing writes the remaining data and settles buffer and size, so the copy must wait until
    // after it.
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// The state lives in a heap record so that the longjmp back into this frame
// skips no destructor and reads no clobbered local.
struct MemoryDecode {
    jpeg_decompress_struct cinfo;
    SilentError error;
    Bytes pixels;
    Bytes row;
};

static void decodeInto(MemoryDecode* d, const uint8_t* data, size_t size) {
    // jpeg_std_error fills the whole table, so the two overrides follow it. All three steps
    // precede jpeg_create_decompress, which can already report an error.
    d->cinfo.err = jpeg_std_error(&d->error.pub);
    d->error.pub.error_exit = silentExit;
    d->error.pub.output_message = silentOutput;
    // A fatal error at any later step lands here. Rows already decoded are dropped too, so an
    // empty pixels vector is the one sign of failure.
    if (setjmp(d->error.jump) != 0) {
        jpeg_destroy_decompress(&d->cinfo);
        d->pixels.clear();
        return;
    }
    jpeg_create_decompress(&d->cinfo);
    jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d->cinfo, TRUE);
    // Set between reading the header, which would overwrite these fields with defaults, and
    // starting, which puts them to use.
    d->cinfo.out_color_space = JCS_RGB;
    d->cinfo.dct_method = JDCT_ISLOW;
    d->cinfo.do_fancy_upsampling = TRUE;
    d->cinfo.do_block_smoothing = TRUE;
    jpeg_start_decompress(&d->cinfo);
    const size_t w = d->cinfo.output_width;
    // The output size is valid only after the start call. Zero filling also supplies the fourth
    // byte of each pixel, which the loop never writes.
    d->pixels.assign(w * d->cinfo.output_height * 4, 0);
    d->row.assign(w * 3, 0);
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        uint8_t* out = &d->pixels[d->cinfo.output_scanline * w * 4];
        JSAMPROW rows[1] = {d->row.data()};
        if (jpeg_read_scanlines(&d->cinfo, rows, 1) != 1) break;
        const uint8_t* in = d->row.data();
        for (size_t x = 0; x < w; ++x) {
            // Swaps red and blue: RGB 10, 20, 30 is stored as 30, 20, 10, 0.
            out[4 * x] = in[3 * x + 2];
            out[4 * x + 1] = in[3 * x + 1];
            out[4 * x + 2] = in[3 * x];
        }
    }
    jpeg_finish_decompress(&d->cinfo);
    jpeg_destroy_decompress(&d->cinfo);
}

Bytes decodeJpegFromMemory(const uint8_t* data, size_t size, int* width, int* height) {
    // make_unique zeroes the record, so destroying cinfo is harmless even if creating it failed.
    auto d = std::make_unique<MemoryDecode>();
    decodeInto(d.get(), data, size);
    // Destroying the decompressor frees its memory but leaves output_width and output_height
    // readable in the record.
    if (width) *width = d->pixels.empty() ? 0 : static_cast<int>(d->cinfo.output_width);
    if (height) *height = d->pixels.empty() ? 0 : static_cast<int>(d->cinfo.output_height);
    return std::move(d->pixels);
}

// Fields are written unchecked, so tests can build malformed headers. The window fills bytes 4 to
// 11, and bytesPerLine bytes 66 and 67.
Bytes makePcx(const PcxFields& f, const Bytes& data, const Bytes& palette) {
    Bytes out(128, 0);
    out[0] = f.manufacturer;
    out[1] = f.version;
    out[2] = f.encoding;
    out[3] = f.bitsPerPixel;
    Bytes window;
    putI16(window, f.xMin);
    putI16(window, f.yMin);
    putI16(window, f.xMax);
    putI16(window, f.yMax);
    std::memcpy(&out[4], window.data(), window.size());
    out[65] = f.planes;
    Bytes bpl;
    putI16(bpl, f.bytesPerLine);
    out[66] = bpl[0];
    out[67] = bpl[1];
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(f.marker);
    Bytes pal = palette;
    // Padding or cutting to 768 bytes keeps the marker exactly 769 bytes before the end, whatever
    // the data length.
    pal.resize(768, 0);
    out.insert(out.end(), pal.begin(), pal.end());
    return out;
}

Bytes encodePcxRows(const uint8_t* indices, int width, int height) {
    Bytes out;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = indices + static_cast<size_t>(y) * width;
        int x = 0;
        while (x < width) {
            // A run stops at the row's end and at 63, the most that six count bits can hold.
            int run = 1;
            while (x + run < width && run < 63 && row[x + run] == row[x]) ++run;
            // A byte with both top bits set would read as a run, so even a single one gets a
            // prefix: 5, 5, 5, 0xC1 becomes C3 05 C1 C1.
            if (run > 1 || (row[x] & 0xC0) == 0xC0) {
                out.push_back(static_cast<uint8_t>(0xC0 | run));
            }
            out.push_back(row[x]);
            x += run;
        }
    }
    return out;
}

}  // namespace orv::test

namespace orv::test {

namespace {

// Per output sample: the covered source indices and their shares.
std::vector<std::vector<std::pair<int, double>>> areaTaps(int src, int dst) {
    // For src 3 and dst 2 the scale is 1.5: output 0 takes 2/3 of sample 0 and 1/3 of sample 1,
    // output 1 takes 1/3 of sample 1 and 2/3 of sample 2. Each list of shares adds up to 1, apart
    // from rounding.
    std::vector<std::vector<std::pair<int, double>>> taps(static_cast<size_t>(dst));
    const double scale = double(src) / dst;
    for (int i = 0; i < dst; ++i) {
        const double lo = i * scale, hi = (i + 1) * scale;
        for (int s = int(lo); s < src && s < hi; ++s) {
            const double overlap = std::min<double>(s + 1, hi) - std::max<double>(s, lo);
            if (overlap > 0) taps[i].push_back({s, overlap / scale});
        }
    }
    return taps;
}

}  // namespace

std::vector<uint32_t> linearResample(const uint8_t* bgrx, int width, int height, int outWidth,
                                     int outHeight) {
    // The weight of a source pixel is the product of its column and row shares, so one list per
    // axis is enough.
    const auto xTaps = areaTaps(width, outWidth);
    const auto yTaps = areaTaps(height, outHeight);
    std::vector<uint32_t> out(static_cast<size_t>(outWidth) * outHeight);
    for (int y = 0; y < outHeight; ++y) {
        for (int x = 0; x < outWidth; ++x) {
            double acc[3] = {0, 0, 0};
            for (const auto& [sy, wy] : yTaps[y]) {
                for (const auto& [sx, wx] : xTaps[x]) {
                    const uint8_t* p = bgrx + (static_cast<size_t>(sy) * width + sx) * 4;
                    for (int c = 0; c < 3; ++c) acc[c] += wx * wy * p[c];
                }
            }
            uint32_t v = 0;
            for (int c = 0; c < 3; ++c) {
                // Rounds to the nearest value only after the whole sum; the clamp absorbs
                // floating-point drift. Channel 0, blue, lands in the lowest byte and the top byte
                // stays 0.
                const double r = std::floor(acc[c] + 0.5);
                v |= uint32_t(r < 0 ? 0 : (r > 255 ? 255 : r)) << (8 * c);
            }
            out[static_cast<size_t>(y) * outWidth + x] = v;
        }
    }
    return out;
}

}  // namespace orv::test
