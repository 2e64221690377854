// Fixtures for the picture tests, fuzzers and benchmark: small archives
// built in memory and mounted as the process-wide storage, JPEG pictures
// encoded with libjpeg, and PCX pictures assembled byte by byte.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/data_storage.h"
#include "storage/temp_dir.h"

namespace orv::test {

using Bytes = std::vector<uint8_t>;

struct ArchiveFile {
    std::string name;
    Bytes bytes;
    bool zlib = false;  // stored with codec ZLIB, else codec None
};

// The bytes of an archive holding these files (header, blocks, a codec-None
// directory, trailer).
Bytes buildArchive(const std::vector<ArchiveFile>& files);

// An archive file in a scratch folder of its own, mounted as the
// process-wide storage for the object's lifetime. replace() rewrites the
// file and remounts, cheaply enough to run once per fuzz input.
class MountedArchive {
public:
    MountedArchive();
    explicit MountedArchive(const std::vector<ArchiveFile>& files);
    ~MountedArchive();
    MountedArchive(const MountedArchive&) = delete;
    MountedArchive& operator=(const MountedArchive&) = delete;

    // false if the archive could not be written or mounted.
    bool replace(const std::vector<ArchiveFile>& files);
    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
    DataStorage storage_;
    bool mounted_ = false;
};

// An RGB picture, 3 bytes a pixel, top row first.
struct RgbPicture {
    int width = 0;
    int height = 0;
    Bytes rgb;
};

// A smooth, colourful test pattern (gradients and a few hard edges).
RgbPicture makePattern(int width, int height, uint32_t seed = 1);
// Grey stripes 3 pixels wide across and 5 down: fine detail whose mean over
// a block differs from any single sample, so resampling mistakes show.
RgbPicture makeStripes(int width, int height);
RgbPicture makeSolid(int width, int height, uint8_t r, uint8_t g, uint8_t b);

// A JFIF stream of the picture; progressive if asked.
Bytes encodeJpeg(const RgbPicture& picture, bool progressive, int quality = 90);

// Decodes a JPEG held in memory with libjpeg directly, with the reader's
// decompression parameters, into 0x00RRGGBB little-endian pixels. Empty on
// failure (errors are swallowed, not printed).
Bytes decodeJpegFromMemory(const uint8_t* data, size_t size, int* width, int* height);

// A PCX file: header with the given fields, the encoded data as given, then
// the marker (12) and 768 palette bytes.
struct PcxFields {
    uint8_t manufacturer = 10;
    uint8_t version = 5;
    uint8_t encoding = 1;
    uint8_t bitsPerPixel = 8;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint8_t planes = 1;
    int16_t bytesPerLine = 0;
    uint8_t marker = 12;
};
Bytes makePcx(const PcxFields& fields, const Bytes& data, const Bytes& palette);
// Run-length encodes width x height indices with bytesPerLine = width.
Bytes encodePcxRows(const uint8_t* indices, int width, int height);

}  // namespace orv::test

namespace orv::test {

// A linear resample of width x height X8R8G8B8 pixels down to outWidth x
// outHeight (no larger than the source), as the device library defines linear
// minification: each output pixel is the mean of the source area it covers,
// partial pixels weighted by their share. Returns 0x00RRGGBB values.
std::vector<uint32_t> linearResample(const uint8_t* bgrx, int width, int height, int outWidth,
                                     int outHeight);

}  // namespace orv::test
