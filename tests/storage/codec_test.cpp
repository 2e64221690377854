// The codecs on their own and the chained codec ids.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "storage/builtin_codecs.h"
#include "storage/byte_order.h"
#include "storage/codec_registry.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;

// Calls one codec directly, without resolving a chained id. A null result and an empty one both
// come back as empty Bytes, so a test that must tell them apart has to pass `ok`.
Bytes run(const Codec& codec, bool encoding, const Bytes& in, bool* ok = nullptr) {
    uint32_t length = 0;
    auto out = encoding ? codec.encode(in.data(), static_cast<uint32_t>(in.size()), &length)
                        : codec.decode(in.data(), static_cast<uint32_t>(in.size()), &length);
    if (ok) *ok = out != nullptr;
    return out ? Bytes(out.get(), out.get() + length) : Bytes{};
}

// The same for decodeBlock, which resolves the id first. `ok` must not be null here.
Bytes decodeWith(uint32_t id, const Bytes& in, bool* ok) {
    uint32_t length = 0;
    auto out = decodeBlock(in.data(), static_cast<uint32_t>(in.size()), id, &length);
    *ok = out != nullptr;
    return out ? Bytes(out.get(), out.get() + length) : Bytes{};
}

// keepChecksum matters for ZLIB blocks: false leaves off the four checksum bytes at the end of the
// stream.
Bytes encodeWith(uint32_t id, const Bytes& in, bool keepChecksum) {
    uint32_t length = 0;
    auto out = encodeBlock(in.data(), static_cast<uint32_t>(in.size()), id, keepChecksum, &length);
    EXPECT_NE(out, nullptr);
    return out ? Bytes(out.get(), out.get() + length) : Bytes{};
}

// Picks from ten characters and adds 0 to 2 to about a quarter of them, so the data shrinks well
// under deflate without being one plain repeat.
Bytes noisyText(size_t n) {
    std::mt19937 rng(7);
    Bytes b(n);
    for (auto& c : b) c = static_cast<uint8_t>("orvantika "[rng() % 10] + (rng() % 4 == 0 ? rng() % 3 : 0));
    return b;
}

TEST(Codec, BuiltinsAreRegisteredWithTheirIdsAndNames) {
    struct Row {
        uint32_t id;
        const char* name;
    } rows[] = {{0x0, "None"}, {0x1, "ZLIB"}, {0x10000, "Delta8"}, {0x20000, "Delta16"}, {0x30000, "Delta32"}};
    for (const Row& row : rows) {
        const Codec* codec = findCodec(row.id);
        ASSERT_NE(codec, nullptr) << row.name;
        EXPECT_STREQ(codec->name, row.name);
        EXPECT_EQ(codec->id, row.id);
    }
    // The lookup is by exact id. decodeBlock still accepts 0x0101, because it falls back to the
    // low byte; findCodec does not.
    EXPECT_EQ(findCodec(0x0101), nullptr);
    EXPECT_EQ(findCodec(0x01000000), nullptr);
}

// Worked values, little-endian. Delta16 sees 1, 3, 2 and stores 1, then 3-1=2, then 2-3=-1 as FF
// FF; the odd last byte 07 is copied. Delta8 wraps in the same way: 0x03-0x05 gives 0xFE and
// 0x00-0xFF gives 0x01.
TEST(Codec, DeltaFiltersMatchTheWorkedValuesAndLeavePartialElements) {
    // The last argument is the element size in bytes. Bytes left over after the last whole element
    // are stored as they are.
    const DeltaCodec delta8(kCodecDelta8, "Delta8", "", 1);
    const DeltaCodec delta16(kCodecDelta16, "Delta16", "", 2);
    const DeltaCodec delta32(kCodecDelta32, "Delta32", "", 4);
    struct Row {
        const Codec* codec;
        Bytes plain;
        Bytes encoded;
    } rows[] = {
        {&delta16, {0x01, 0x00, 0x03, 0x00, 0x02, 0x00, 0x07}, {0x01, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0x07}},
        {&delta8, {0x05, 0x03, 0xFF, 0x00}, {0x05, 0xFE, 0xFC, 0x01}},
        {&delta32, {1, 0, 0, 0, 0, 0, 0, 0, 9, 9}, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9, 9}},
        // Inputs shorter than one element pass through unchanged.
        {&delta8, {0xAB}, {0xAB}},
        {&delta16, {0xAB}, {0xAB}},
        {&delta32, {1, 2, 3}, {1, 2, 3}},
        {&delta32, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.codec->name);
        bool ok = false;
        EXPECT_EQ(run(*row.codec, true, row.plain, &ok), row.encoded);
        EXPECT_TRUE(ok);
        EXPECT_EQ(run(*row.codec, false, row.encoded, &ok), row.plain);
        EXPECT_TRUE(ok);
    }
}

TEST(Codec, EveryCodecRoundTripsEveryLengthAndEmptyResultsArePresent) {
    // Lengths 0 to 37 cover every remainder for elements of 1, 2 and 4 bytes, with both no and
    // several whole elements before it.
    const Bytes data = noisyText(37);
    for (uint32_t id : {kCodecNone, kCodecZlib, kCodecDelta8, kCodecDelta16, kCodecDelta32}) {
        const Codec& codec = *findCodec(id);
        for (size_t n = 0; n <= data.size(); ++n) {
            const Bytes in(data.begin(), data.begin() + n);
            // At n = 0 this checks that an empty result is a non-null buffer of length 0, since
            // null means failure.
            bool ok = false;
            const Bytes encoded = run(codec, true, in, &ok);
            ASSERT_TRUE(ok) << codec.name << " " << n;
            EXPECT_EQ(run(codec, false, encoded, &ok), in) << codec.name << " " << n;
            EXPECT_TRUE(ok);
        }
    }
}

TEST(Codec, ZlibOfEmptyInputIsTwelveBytes) {
    const Bytes block = run(*findCodec(kCodecZlib), true, {});
    // Twelve is 4 bytes of unpacked size, 2 of zlib header, 2 for an empty final deflate block and
    // 4 of checksum.
    ASSERT_EQ(block.size(), 12u);
    EXPECT_EQ(readU32(block.data()), 0u);
    EXPECT_EQ(block[4], 0x78);  // zlib header
}

TEST(Codec, ZlibDecodesWithAndWithoutItsChecksum) {
    const Bytes plain = noisyText(5000);
    const Bytes withSum = encodeWith(kCodecZlib, plain, true);
    const Bytes without = encodeWith(kCodecZlib, plain, false);
    // Only the tail differs: the shorter block is the longer one minus its last four bytes, and
    // the size field and deflate data stay the same.
    ASSERT_EQ(without.size() + 4, withSum.size());
    EXPECT_TRUE(std::equal(without.begin(), without.end(), withSum.begin()));
    for (const Bytes* block : {&withSum, &without}) {
        bool ok = false;
        EXPECT_EQ(decodeWith(kCodecZlib, *block, &ok), plain);
        EXPECT_TRUE(ok);
    }
    // The empty stream too, which has nothing but its final block.
    const Bytes empty = encodeWith(kCodecZlib, {}, false);
    // The twelve bytes of an empty block less the four of the checksum.
    EXPECT_EQ(empty.size(), 8u);
    bool ok = false;
    EXPECT_EQ(decodeWith(kCodecZlib, empty, &ok), Bytes{});
    EXPECT_TRUE(ok);
}

TEST(Codec, ZlibRejectsDamagedBlocksWithoutOverAllocating) {
    const Bytes plain = noisyText(3000);
    const Bytes good = encodeWith(kCodecZlib, plain, true);

    Bytes corrupt = good;
    // Byte 4 is the first one after the size field. 0x78 becomes 0x87, whose low four bits no
    // longer name the deflate method.
    corrupt[4] ^= 0xFF;  // zlib header
    Bytes flipped = good;
    flipped[good.size() / 2] ^= 0x55;
    Bytes badSum = good;
    // One changed bit in the last checksum byte. A checksum may be absent, but one that is present
    // has to match.
    badSum[badSum.size() - 1] ^= 1;
    Bytes huge = good;
    // Deflate expands by roughly 1000 to 1 at best, so this size can be refused from the block's
    // length alone, before a buffer of nearly 4 GiB is asked for.
    writeU32(huge.data(), 0xFFFFFFF0u);  // more than the stream could ever inflate to

    struct Row {
        const char* what;
        Bytes block;
    } rows[] = {
        {"shorter than the size field", {1, 0, 0}},
        {"corrupt header", corrupt},
        {"wrong checksum", badSum},
        {"impossible unpacked size", huge},
        {"empty size over a garbage stream", {0, 0, 0, 0, 0x12, 0x34, 0x56}},
    };
    // The last row states a size of 0 over bytes that are no zlib stream: a zero size must not
    // count as success without looking at the stream.
    for (const Row& row : rows) {
        bool ok = true;
        decodeWith(kCodecZlib, row.block, &ok);
        EXPECT_FALSE(ok) << row.what;
    }
    // A flipped byte in the deflate data either fails or inflates to
    // something; it never crashes and never returns more than was promised.
    bool ok = false;
    const Bytes out = decodeWith(kCodecZlib, flipped, &ok);
    // Holds for either outcome, as a refused block comes back as empty Bytes. The upper limit is
    // the 3000 bytes stated in the block's size field.
    EXPECT_LE(out.size(), plain.size());
}

// A stream cut anywhere inside its deflate data is refused, never returned short;
// a whole stream that holds fewer bytes than its block states yields
// exactly what it inflated (the storage then refuses the short file).
TEST(Codec, ZlibRefusesCutStreamsAndReturnsShortWholeStreamsExactly) {
    const Bytes plain = noisyText(20000);
    // Encoded without the checksum, so each cut below removes deflate data and not merely the sum,
    // whose absence is allowed.
    const Bytes block = encodeWith(kCodecZlib, plain, false);
    // Keeping 5 bytes leaves the size field and a single byte of the stream.
    for (size_t keep : {size_t{5}, block.size() / 4, block.size() / 2, block.size() * 3 / 4}) {
        SCOPED_TRACE(keep);
        const Bytes cut(block.begin(), block.begin() + static_cast<ptrdiff_t>(keep));
        bool ok = true;
        EXPECT_EQ(decodeWith(kCodecZlib, cut, &ok), Bytes{});
        EXPECT_FALSE(ok);
    }
    Bytes overstated = encodeWith(kCodecZlib, plain, true);
    // States 20100 bytes over a stream that holds 20000. For the codec the field is an upper
    // limit, and the result length is what was really inflated.
    writeU32(overstated.data(), static_cast<uint32_t>(plain.size()) + 100);
    bool ok = false;
    EXPECT_EQ(decodeWith(kCodecZlib, overstated, &ok), plain);
    EXPECT_TRUE(ok);
}

// An id is read in fields: the low 16 bits pick the first codec, tried whole and then by the low
// byte alone, and bits 16 to 23 pick a delta filter. So 0x00030001 is ZLIB with Delta32, and
// 0x0202 fails because neither 0x0202 nor 0x02 exists.
TEST(Codec, ChainedIdsResolveEachField) {
    // 301 is 75 four-byte elements and one byte over, so the filters also meet a partial element
    // inside a chain.
    const Bytes plain = noisyText(301);
    struct Row {
        uint32_t id;
        bool decodes;
    } rows[] = {
        {0x00010000, true},   // None, then Delta8
        {0x00000101, true},   // no codec 0x0101: the low byte picks ZLIB
        {0x00010001, true},   // ZLIB, then Delta8
        {0x00030001, true},   // ZLIB, then Delta32
        {0x01000000, false},  // no codec has the high-byte id
        {0x00040000, false},  // no such filter
        {0x00000202, false},  // neither 0x0202 nor 0x02
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << row.id);
        if (!row.decodes) {
            bool ok = true;
            decodeWith(row.id, plain, &ok);
            EXPECT_FALSE(ok);
            // Starts at 7 so the check below proves that a failed encodeBlock sets the length to 0
            // itself.
            uint32_t length = 7;
            EXPECT_EQ(encodeBlock(plain.data(), 301, row.id, false, &length), nullptr);
            EXPECT_EQ(length, 0u);
            continue;
        }
        bool ok = false;
        EXPECT_EQ(decodeWith(row.id, encodeWith(row.id, plain, false), &ok), plain);
        EXPECT_TRUE(ok);
    }
    // 0x00010000 really is None then Delta8: its stored form is the delta.
    const Bytes stored = encodeWith(0x00010000, {10, 12, 11}, false);
    EXPECT_EQ(stored, (Bytes{10, 2, 0xFF}));
    // 0x0101 stores exactly what ZLIB stores.
    EXPECT_EQ(encodeWith(0x0101, plain, true), encodeWith(kCodecZlib, plain, true));
}

TEST(Codec, RegistryRefusesADuplicateId) {
    // Carries the id of the registered None codec. It is a local object, so a registry that kept
    // its address would hold a dangling pointer once this test ends.
    NoneCodec another;
    EXPECT_EQ(CodecRegistry::instance().registerCodec(&another), -1);
    EXPECT_NE(findCodec(kCodecNone), &another);
}

}  // namespace
}  // namespace orv
