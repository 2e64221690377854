// The five codecs every archive may use: None, ZLIB and the three delta
// filters. The registry creates one instance of each; tests may construct
// them directly. This file does not chain codecs (see codec_registry.h).
#pragma once

#include "storage/codec.h"

namespace orv {

// Copies the bytes unchanged, both ways.
class NoneCodec final : public Codec {
public:
    NoneCodec();
    std::unique_ptr<uint8_t[]> encode(const uint8_t* input, uint32_t inputLength,
                                      uint32_t* outputLength) const override;
    std::unique_ptr<uint8_t[]> decode(const uint8_t* input, uint32_t inputLength,
                                      uint32_t* outputLength) const override;
};

// A ZlibBlock: u32 unpacked size, then a zlib stream whose Adler-32 trailer
// may be missing. Decoding refuses a stated size that no stream of that
// length could inflate to (zlib's ratio is at most about 1032:1), so a
// corrupt size never allocates more than the stored data could justify.
class ZlibCodec final : public Codec {
public:
    ZlibCodec();
    std::unique_ptr<uint8_t[]> encode(const uint8_t* input, uint32_t inputLength,
                                      uint32_t* outputLength) const override;
    std::unique_ptr<uint8_t[]> decode(const uint8_t* input, uint32_t inputLength,
                                      uint32_t* outputLength) const override;
};

// Differences between consecutive little-endian elements of 1, 2 or 4
// bytes, modulo the element width. Bytes past the last whole element are
// copied unchanged; the output is as long as the input.
class DeltaCodec final : public Codec {
public:
    DeltaCodec(uint32_t id, const char* name, const char* description, unsigned elementSize);
    std::unique_ptr<uint8_t[]> encode(const uint8_t* input, uint32_t inputLength,
                                      uint32_t* outputLength) const override;
    std::unique_ptr<uint8_t[]> decode(const uint8_t* input, uint32_t inputLength,
                                      uint32_t* outputLength) const override;

private:
    unsigned elementSize_;
};

}  // namespace orv
