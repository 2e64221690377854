// The one PNG writer of the program and its tools: 8-bit RGBA or RGB rows
// (top row first, packed) written as PNG files, through a temporary name so
// a failure never leaves a truncated picture. It does not read pictures or
// take other pixel layouts. Thread-safe (no shared state).
#pragma once

#include <cstdint>

namespace orv {

// Writes width x height RGBA pixels (top row first, 4 bytes a pixel) to path
// as an 8-bit RGBA PNG. 0 on success; -1 on bad arguments or any I/O or
// encoder failure, in which case no partial file is left behind.
[[nodiscard]] int writePng(const char* path, const uint8_t* rgba, int width, int height);

// The same pixels, known to be opaque, written for speed: an 8-bit RGB PNG
// (alpha dropped) at zlib level 1 with the "sub" row filter and run-length
// matching: about seven times less CPU than writePng's level 6 with adaptive
// filters for a frame of the demo, for files about a fifth larger (the
// whole demo: 1.44 GB against 1.2 GB). Results as writePng.
[[nodiscard]] int writeFramePng(const char* path, const uint8_t* rgba, int width, int height);

// Writes width x height RGB pixels (top row first, 3 bytes a pixel) as an
// 8-bit RGB PNG, compressed as writePng does (previews, contact sheets).
// Results as writePng.
[[nodiscard]] int writeRgbPng(const char* path, const uint8_t* rgb, int width, int height);

}  // namespace orv
