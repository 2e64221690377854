// The codec registry and the chained-id decode and encode.
#include "storage/codec_registry.h"

#include "storage/builtin_codecs.h"

namespace orv {
namespace {

constexpr uint32_t kHighField = 0xFF000000u;
constexpr uint32_t kFilterField = 0x00FF0000u;
constexpr uint32_t kPackerField = 0x0000FFFFu;
constexpr uint32_t kPackerFallback = 0x000000FFu;

// Runs one step of a chain: the current bytes are either the caller's input
// (owned == null) or a buffer of an earlier step, freed once replaced.
bool runStep(const Codec* codec, bool encoding, std::unique_ptr<uint8_t[]>& owned, const uint8_t*& current,
             uint32_t& length) {
    if (!codec) return false;
    uint32_t outLength = 0;
    auto out = encoding ? codec->encode(current, length, &outLength) : codec->decode(current, length, &outLength);
    if (!out) return false;
    owned = std::move(out);
    current = owned.get();
    length = outLength;
    return true;
}

const Codec* findPacker(uint32_t codecId) {
    const Codec* codec = findCodec(codecId & kPackerField);
    return codec ? codec : findCodec(codecId & kPackerFallback);
}

// Makes sure the built-ins are in place before main runs whenever this
// object file is linked (it is, by anything that decodes).
[[maybe_unused]] const bool builtinsRegistered = (CodecRegistry::instance(), true);

}  // namespace

CodecRegistry::CodecRegistry() {
    static NoneCodec none;
    static ZlibCodec zlib;
    static DeltaCodec delta8(kCodecDelta8, "Delta8", "8-bit delta encoding", 1);
    static DeltaCodec delta16(kCodecDelta16, "Delta16", "16-bit delta encoding", 2);
    static DeltaCodec delta32(kCodecDelta32, "Delta32", "32-bit delta encoding", 4);
    for (Codec* codec : {static_cast<Codec*>(&none), static_cast<Codec*>(&zlib), static_cast<Codec*>(&delta8),
                         static_cast<Codec*>(&delta16), static_cast<Codec*>(&delta32)}) {
        (void)registerCodec(codec);
    }
}

CodecRegistry& CodecRegistry::instance() {
    static CodecRegistry registry;
    return registry;
}

int CodecRegistry::registerCodec(Codec* codec) {
    if (!codec || find(codec->id)) return -1;
    codec->next = head_;
    head_ = codec;
    return 0;
}

const Codec* CodecRegistry::find(uint32_t id) const {
    for (const Codec* codec = head_; codec; codec = codec->next) {
        if (codec->id == id) return codec;
    }
    return nullptr;
}

const Codec* findCodec(uint32_t id) { return CodecRegistry::instance().find(id); }

std::unique_ptr<uint8_t[]> decodeBlock(const uint8_t* data, uint32_t length, uint32_t codecId,
                                       uint32_t* outputLength) {
    *outputLength = 0;
    std::unique_ptr<uint8_t[]> owned;
    const uint8_t* current = data;
    uint32_t currentLength = length;
    if ((codecId & kHighField) != 0 && !runStep(findCodec(codecId & kHighField), false, owned, current, currentLength))
        return nullptr;
    if (!runStep(findPacker(codecId), false, owned, current, currentLength)) return nullptr;
    if ((codecId & kFilterField) != 0 &&
        !runStep(findCodec(codecId & kFilterField), false, owned, current, currentLength))
        return nullptr;
    *outputLength = currentLength;
    return owned;
}

std::unique_ptr<uint8_t[]> encodeBlock(const uint8_t* data, uint32_t length, uint32_t codecId, bool keepZlibChecksum,
                                       uint32_t* outputLength) {
    *outputLength = 0;
    std::unique_ptr<uint8_t[]> owned;
    const uint8_t* current = data;
    uint32_t currentLength = length;
    if ((codecId & kFilterField) != 0 &&
        !runStep(findCodec(codecId & kFilterField), true, owned, current, currentLength))
        return nullptr;
    const Codec* packer = findPacker(codecId);
    if (!runStep(packer, true, owned, current, currentLength)) return nullptr;
    // A ZlibBlock is the 4-byte size and a stream that ends in 4 Adler-32
    // bytes; dropping them leaves the stream ending at its last deflate block.
    if (packer->id == kCodecZlib && !keepZlibChecksum && currentLength >= 4 + 6) currentLength -= 4;
    if ((codecId & kHighField) != 0 && !runStep(findCodec(codecId & kHighField), true, owned, current, currentLength))
        return nullptr;
    *outputLength = currentLength;
    return owned;
}

}  // namespace orv
