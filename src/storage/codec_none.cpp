// The None codec: stored bytes are the file's bytes.
#include <cstring>

#include "storage/builtin_codecs.h"

namespace orv {

// Hands back a fresh copy of the input, so the caller owns the result as with any codec. Copying
// is its own inverse, which lets decode simply forward to encode.
NoneCodec::NoneCodec() : Codec(kCodecNone, "None", "No compression") {}

std::unique_ptr<uint8_t[]> NoneCodec::encode(const uint8_t* input, uint32_t inputLength,
                                             uint32_t* outputLength) const {
    *outputLength = 0;
    auto out = allocateBytes(inputLength);
    if (!out) return nullptr;
    // memcpy must not get a null pointer, even for zero bytes.
    if (inputLength > 0) std::memcpy(out.get(), input, inputLength);
    *outputLength = inputLength;
    return out;
}

std::unique_ptr<uint8_t[]> NoneCodec::decode(const uint8_t* input, uint32_t inputLength,
                                             uint32_t* outputLength) const {
    return encode(input, inputLength, outputLength);
}

}  // namespace orv
