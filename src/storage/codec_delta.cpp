// The delta filters (8, 16 and 32-bit elements). Encoding takes differences
// between input elements, decoding accumulates over output elements, so
// decode(encode(x)) == x for every length.
#include <cstring>

#include "storage/builtin_codecs.h"

namespace orv {
namespace {

uint32_t loadElement(const uint8_t* p, unsigned size) {
    uint32_t v = 0;
    for (unsigned b = 0; b < size; ++b) v |= static_cast<uint32_t>(p[b]) << (8 * b);
    return v;
}

void storeElement(uint8_t* p, unsigned size, uint32_t v) {
    for (unsigned b = 0; b < size; ++b) p[b] = static_cast<uint8_t>(v >> (8 * b));
}

// Copies the whole input (first element and trailing partial bytes stay as
// they are), then rewrites elements 1..k-1.
std::unique_ptr<uint8_t[]> transform(const uint8_t* in, uint32_t n, unsigned size, bool encoding,
                                     uint32_t* outputLength) {
    *outputLength = 0;
    auto out = allocateBytes(n);
    if (!out) return nullptr;
    if (n > 0) std::memcpy(out.get(), in, n);
    const uint32_t k = n / size;
    for (uint32_t i = 1; i < k; ++i) {
        const uint32_t cur = loadElement(in + i * size, size);
        uint32_t v;
        if (encoding) {
            v = cur - loadElement(in + (i - 1) * size, size);
        } else {
            v = cur + loadElement(out.get() + (i - 1) * size, size);
        }
        storeElement(out.get() + i * size, size, v);  // storing truncates modulo the width
    }
    *outputLength = n;
    return out;
}

}  // namespace

DeltaCodec::DeltaCodec(uint32_t id, const char* name, const char* description, unsigned elementSize)
    : Codec(id, name, description), elementSize_(elementSize) {}

std::unique_ptr<uint8_t[]> DeltaCodec::encode(const uint8_t* input, uint32_t inputLength,
                                              uint32_t* outputLength) const {
    return transform(input, inputLength, elementSize_, true, outputLength);
}

std::unique_ptr<uint8_t[]> DeltaCodec::decode(const uint8_t* input, uint32_t inputLength,
                                              uint32_t* outputLength) const {
    return transform(input, inputLength, elementSize_, false, outputLength);
}

}  // namespace orv
