// Codec: one reversible transform of a byte buffer (packing or filtering),
// named by a 32-bit id. Codecs are process-wide single instances kept in the
// CodecRegistry; the storage decodes every block through decodeBlock. This
// file does not read archives.
#pragma once

#include <cstdint>
#include <memory>

namespace orv {

// Ids of the built-in codecs. Packers (None, ZLIB) live in the low 16 bits,
// filters (the deltas) in bits 16-23.
inline constexpr uint32_t kCodecNone = 0x00000000;
inline constexpr uint32_t kCodecZlib = 0x00000001;
inline constexpr uint32_t kCodecDelta8 = 0x00010000;
inline constexpr uint32_t kCodecDelta16 = 0x00020000;
inline constexpr uint32_t kCodecDelta32 = 0x00030000;

class Codec {
public:
    Codec(uint32_t id, const char* name, const char* description)
        : id(id), name(name), description(description) {}
    virtual ~Codec() = default;
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    // Both return a new buffer owned by the caller and its length; the input
    // is only read. On failure: null and *outputLength 0. An empty result is
    // a present, zero-length buffer (never null). Thread-safe: codecs hold
    // no mutable state.
    [[nodiscard]] virtual std::unique_ptr<uint8_t[]> encode(const uint8_t* input, uint32_t inputLength,
                                                            uint32_t* outputLength) const = 0;
    [[nodiscard]] virtual std::unique_ptr<uint8_t[]> decode(const uint8_t* input, uint32_t inputLength,
                                                            uint32_t* outputLength) const = 0;
    // Accepted for every codec and ignored; nothing tunes a codec.
    virtual void control(uint32_t value);

    Codec* next = nullptr;  // next codec in the registry
    const uint32_t id;
    const char* const name;
    const char* const description;
};

// A buffer of `length` bytes (a non-null empty buffer for 0), or null when
// memory runs out. Codecs allocate through this so that an absurd size fails
// instead of throwing.
std::unique_ptr<uint8_t[]> allocateBytes(uint32_t length);

}  // namespace orv
