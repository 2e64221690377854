// CodecRegistry: the process-wide list of codecs, and decodeBlock/encodeBlock,
// which resolve one 32-bit id into a chain of up to three codecs:
//   high byte (0xFF000000)  - an exact codec id, applied last when encoding
//   low 16 bits (0x0000FFFF) - a packer; when no codec has that id, its low
//                              byte alone is tried (0x0101 -> ZLIB)
//   bits 16-23 (0x00FF0000) - a filter, applied first when encoding
// The five built-in codecs are registered the first time the registry is
// used (and by a static initialiser in the same object file), so a program
// linking the static library can never see an empty registry.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/codec.h"

namespace orv {

class CodecRegistry {
public:
    // The single registry with the built-ins already in it. Thread-safe
    // (function-local static); registering more codecs is for start-up only.
    static CodecRegistry& instance();

    // Puts the codec at the head of the list. The codec must outlive the
    // process' use of the registry. -1 (and nothing changes) if a codec with
    // the same id is already registered, else 0.
    [[nodiscard]] int registerCodec(Codec* codec);

    const Codec* find(uint32_t id) const;
    const Codec* first() const { return head_; }

private:
    CodecRegistry();
    Codec* head_ = nullptr;
};

// The registered codec whose id equals `id` exactly, or null.
const Codec* findCodec(uint32_t id);

// Decodes stored data with the chain named by `codecId`: the high-byte codec
// (if any), then the low-field packer, then the bits-16-23 filter (if any).
// Returns a new buffer owned by the caller and its length, or null (length 0)
// if a codec is unknown or a step fails. The input stays the caller's.
[[nodiscard]] std::unique_ptr<uint8_t[]> decodeBlock(const uint8_t* data, uint32_t length, uint32_t codecId,
                                                     uint32_t* outputLength);

// The inverse chain: filter, packer, high-byte codec. When the packer is ZLIB
// and `keepZlibChecksum` is false, the stream's trailing Adler-32 is dropped
// (its ZlibBlock then counts only the bytes present), the form archives ship
// in. Null (length 0) on failure.
[[nodiscard]] std::unique_ptr<uint8_t[]> encodeBlock(const uint8_t* data, uint32_t length, uint32_t codecId,
                                                     bool keepZlibChecksum, uint32_t* outputLength);

}  // namespace orv
