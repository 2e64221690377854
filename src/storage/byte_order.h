// Little-endian reads and writes of fixed-size integers over byte buffers.
// Callers check bounds before calling; these helpers only assemble bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace orv {

inline uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void writeU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void writeU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline void appendU16(std::vector<uint8_t>& out, uint16_t v) {
    uint8_t b[2];
    writeU16(b, v);
    out.insert(out.end(), b, b + 2);
}

inline void appendU32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    writeU32(b, v);
    out.insert(out.end(), b, b + 4);
}

}  // namespace orv
