// JPEG reader: decodes one JPEG picture stored unpacked in the process-wide
// storage into an Image of 32-bit pixels (blue, green, red, 0), ready to be
// handed to texture creation as X8R8G8B8 data. The entry's stored bytes are
// read from the archive file through a raw handle into memory for libjpeg
// (6b interface); the archive is never loaded whole. It does not scale,
// convert or cache pictures.
#pragma once

#include <cstdint>
#include <memory>

namespace orv {

// A decoded picture. Rows top to bottom, stride width x bytesPerPixel with
// no padding; read as a little-endian 32-bit value each pixel is 0x00RRGGBB.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<uint8_t[]> pixels;  // width x height x 4 bytes, or null
    int32_t bitsPerPixel = 0;
    int32_t bytesPerPixel = 0;
};

// Decodes the named picture into *image, replacing what it held. On return
// image->pixels is set if and only if a picture was decoded; the other
// fields are meaningful only then.
// - Absent name: a "Picture not found:" report (missing_pictures.h: a
//   message box with the name as its text, for the first few) and no
//   pixels.
// - Data libjpeg cannot decode (not a JPEG, a packed entry, a bad header,
//   a picture wider or taller than kMaxPictureSide): libjpeg's message goes
//   to stderr and there are no pixels.
// - A fatal error while rows are being read: the image keeps its pixels;
//   rows not yet written are zero. A stream cut short ends with libjpeg's
//   warning and the rest of the picture filled in by libjpeg.
// A null name gives no pixels and no message. Reads never go past the
// entry's stored length. Main thread only (it may show a message box).
void readJpeg(const char* name, Image* image);

}  // namespace orv
