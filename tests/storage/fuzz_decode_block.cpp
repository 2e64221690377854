// decodeBlock over arbitrary bytes and codec ids: the first four input bytes
// pick the id (so every chain and fallback is reached), the rest is the
// stored data. Encoding what decoded must round-trip.
#include <cstdint>
#include <cstring>

#include "storage/byte_order.h"
#include "storage/codec_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 20)) return 0;
    // Keep ids mostly within the registered codecs' fields so chains run.
    const uint32_t raw = orv::readU32(data);
    const uint32_t id = (raw & 0x80000000u) ? raw : (raw & 0x00030103u);
    const uint8_t* stored = data + 4;
    const uint32_t length = static_cast<uint32_t>(size - 4);

    uint32_t decodedLength = 0;
    auto decoded = orv::decodeBlock(stored, length, id, &decodedLength);
    if (!decoded) return 0;
    if (decodedLength > 0) {
        volatile uint8_t sink = decoded[decodedLength - 1];
        (void)sink;
    }
    for (bool keep : {true, false}) {
        uint32_t encodedLength = 0;
        auto encoded = orv::encodeBlock(decoded.get(), decodedLength, id, keep, &encodedLength);
        if (!encoded) __builtin_trap();
        uint32_t againLength = 0;
        auto again = orv::decodeBlock(encoded.get(), encodedLength, id, &againLength);
        if (!again || againLength != decodedLength ||
            (decodedLength > 0 && std::memcmp(again.get(), decoded.get(), decodedLength) != 0))
            __builtin_trap();
    }
    return 0;
}
