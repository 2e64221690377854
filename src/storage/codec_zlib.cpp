// The ZLIB codec through zlib's one-shot compress/uncompress. A stream may
// lack its Adler-32 trailer: uncompress then fills the output and reports
// Z_BUF_ERROR, which counts as success here (no checksum is verified).
#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "storage/builtin_codecs.h"
#include "storage/byte_order.h"

namespace orv {
namespace {

// The largest output a deflate stream can produce per input byte: a 258-byte
// match coded in two bits.
constexpr uint64_t kMaxInflateRatio = 1032;

// uncompress cannot tell a stream of nothing that lacks its checksum from a
// truncated one, because its output is never full. For an empty file the
// rule is the same as for the others: the output is complete, so any stream
// that inflates without a data error is accepted.
bool emptyStreamIsSound(const uint8_t* stream, uint32_t length) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    uint8_t scratch = 0;
    z.next_in = const_cast<Bytef*>(stream);
    z.avail_in = length;
    z.next_out = &scratch;
    z.avail_out = 1;
    const int result = inflate(&z, Z_FINISH);
    const bool produced = z.total_out > 0;
    inflateEnd(&z);
    return !produced && (result == Z_STREAM_END || result == Z_OK || result == Z_BUF_ERROR);
}

}  // namespace

ZlibCodec::ZlibCodec() : Codec(kCodecZlib, "ZLIB", "zlib deflate (Jean-loup Gailly and Mark Adler)") {}

std::unique_ptr<uint8_t[]> ZlibCodec::encode(const uint8_t* input, uint32_t inputLength,
                                             uint32_t* outputLength) const {
    *outputLength = 0;
    // Capacity 12 + about 1.01 n: the factor is the single-precision -1.01
    // multiplied in extended precision and truncated, which is what existing
    // writers allocate; it always covers zlib's worst case for n > 0.
    const long double product = static_cast<long double>(inputLength) * static_cast<long double>(-1.01f);
    const int64_t capacity = 12 - static_cast<int64_t>(product);
    if (capacity > static_cast<int64_t>(UINT32_MAX) - 4) return nullptr;
    auto stream = allocateBytes(static_cast<uint32_t>(capacity));
    if (!stream) return nullptr;
    uLongf streamLength = static_cast<uLongf>(capacity);
    if (compress(stream.get(), &streamLength, input, inputLength) < 0) return nullptr;

    auto out = allocateBytes(static_cast<uint32_t>(4 + streamLength));
    if (!out) return nullptr;
    writeU32(out.get(), inputLength);
    std::memcpy(out.get() + 4, stream.get(), streamLength);
    *outputLength = static_cast<uint32_t>(4 + streamLength);
    return out;
}

std::unique_ptr<uint8_t[]> ZlibCodec::decode(const uint8_t* input, uint32_t inputLength,
                                             uint32_t* outputLength) const {
    *outputLength = 0;
    if (inputLength < 4) return nullptr;
    const uint32_t unpacked = readU32(input);
    const uint32_t streamLength = inputLength - 4;
    if (unpacked > static_cast<uint64_t>(streamLength) * kMaxInflateRatio) return nullptr;
    if (unpacked == 0) {
        if (!emptyStreamIsSound(input + 4, streamLength)) return nullptr;
        *outputLength = 0;
        return allocateBytes(0);
    }
    auto out = allocateBytes(unpacked);
    if (!out) return nullptr;
    uLongf produced = unpacked;
    const int result = uncompress(out.get(), &produced, input + 4, streamLength);
    if (result < 0 && result != Z_BUF_ERROR) return nullptr;
    if (produced < unpacked) {
        // Hand back exactly what was inflated; the caller decides whether a
        // short file is acceptable.
        auto exact = allocateBytes(static_cast<uint32_t>(produced));
        if (!exact) return nullptr;
        if (produced > 0) std::memcpy(exact.get(), out.get(), produced);
        out = std::move(exact);
    }
    *outputLength = static_cast<uint32_t>(produced);
    return out;
}

}  // namespace orv
