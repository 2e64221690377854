// PCX reader: scan-line decoding (runs, padding, cut runs, truncation) and
// the per-operation validity tests, over small files built in the test.
#include "image/pcx_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_fixtures.h"

namespace orv {
namespace {

using test::Bytes;
using test::PcxFields;

// The window's upper corner is inclusive, hence the -1: width 5 gives xMax 4 with xMin left at 0.
// bytesPerLine is independent of the width and may be zero or negative, as some cases need.
PcxFields window(int width, int height, int bytesPerLine) {
    PcxFields f;
    f.xMax = static_cast<int16_t>(width - 1);
    f.yMax = static_cast<int16_t>(height - 1);
    f.bytesPerLine = static_cast<int16_t>(bytesPerLine);
    return f;
}

// "<prefix><i>.pcx" (built by appending: GCC 12 warns falsely on
// literal + std::string).
std::string fileName(const char* prefix, size_t i) {
    std::string name(prefix);
    name += std::to_string(i);
    name += ".pcx";
    return name;
}

// The returned buffer carries no length, so width and height must match the file's window or the
// copy would run past its end. A null buffer becomes an empty vector, which then fails a
// comparison with expected pixels.
Bytes pixelsOf(const char* name, int width, int height) {
    std::unique_ptr<uint8_t[]> pixels = readPcxPixels(name);
    if (!pixels) return {};
    return Bytes(pixels.get(), pixels.get() + width * height);
}

// data holds the encoded bytes alone, as makePcx adds the header, marker and palette. expected
// holds width * height pixels, row after row, without the padding.
struct DecodeCase {
    const char* what;
    int width, height, bytesPerLine;
    Bytes data;
    Bytes expected;
};

TEST(PcxReader, DecodesScanLines) {
    // Take the run over the padding: width 3, bytesPerLine 4. C8 05 asks for eight fives, the line
    // ends after four and three are kept; the other four are not carried over, so C4 06 starts the
    // second row. Data that fell short of its lines would let the marker and palette be decoded as
    // pixels.
    const std::vector<DecodeCase> cases = {
        {"run 0xC5 0x07 writes five sevens", 5, 1, 5, {0xC5, 0x07}, {7, 7, 7, 7, 7}},
        {"run 0xC0 writes nothing and takes two bytes", 3, 1, 3, {0xC0, 0x33, 1, 2, 3}, {1, 2, 3}},
        {"literal bytes below 0xC0", 4, 1, 4, {0x00, 0x3F, 0x80, 0xBF}, {0x00, 0x3F, 0x80, 0xBF}},
        {"run of a value with the top bits set", 2, 1, 2, {0xC2, 0xC1}, {0xC1, 0xC1}},
        {"padding byte past the width is dropped", 3, 2, 4,
         {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 5, 6, 7}},
        {"run cut at the end of the line, next line fresh", 4, 2, 4,
         {0xC6, 9, 1, 2, 3, 4}, {9, 9, 9, 9, 1, 2, 3, 4}},
        {"run over the padding is cut at bytesPerLine", 3, 2, 4,
         {0xC8, 5, 0xC4, 6}, {5, 5, 5, 6, 6, 6}},
        {"bytesPerLine below the width leaves zeros", 4, 2, 2,
         {1, 2, 3, 4}, {1, 2, 0, 0, 3, 4, 0, 0}},
        {"bytesPerLine 0 decodes nothing", 2, 2, 0, {1, 2, 3, 4}, {0, 0, 0, 0}},
        {"negative bytesPerLine decodes nothing", 2, 1, -5, {1, 2}, {0, 0}},
    };
    std::vector<test::ArchiveFile> files;
    for (size_t i = 0; i < cases.size(); ++i) {
        const DecodeCase& c = cases[i];
        // The index in the name ties each stored file to its case, so the reading loop must build
        // names with the same prefix.
        files.push_back({fileName("case", i),
                         test::makePcx(window(c.width, c.height, c.bytesPerLine), c.data, {}),
                         true});
    }
    test::MountedArchive archive(files);
    ASSERT_TRUE(archive.mounted());
    for (size_t i = 0; i < cases.size(); ++i) {
        const DecodeCase& c = cases[i];
        const std::string name = fileName("case", i);
        EXPECT_EQ(pixelsOf(name.c_str(), c.width, c.height), c.expected) << c.what;
    }
}

// With no pixel data at all, decoding reads the marker and the palette as
// literal pixels, then runs out: every further byte reads as -1, a run of
// 63 x 0xFF, so the remaining rows come out 0xFF and decoding ends.
TEST(PcxReader, TruncatedDataEndsInFFRows) {
    // 64 x 40 makes 2560 pixels, far more than the 769 bytes of marker and palette. Those end one
    // pixel into row 12, where 63 places remain, just what one run past the end fills.
    const int width = 64, height = 40;
    test::MountedArchive archive({{"cut.pcx", test::makePcx(window(width, height, width), {}, {}), false}});
    const Bytes pixels = pixelsOf("cut.pcx", width, height);
    // Stops the test here if no buffer came back, since the checks below index the vector.
    ASSERT_EQ(pixels.size(), size_t{width * height});
    EXPECT_EQ(pixels[0], 12);  // the marker
    for (int i = 1; i < 769; ++i) ASSERT_EQ(pixels[i], 0) << i;
    for (int i = 769; i < width * height; ++i) ASSERT_EQ(pixels[i], 0xFF) << i;
}

// A run whose value byte would be past the end takes 0xFF as its value.
TEST(PcxReader, RunAtTheVeryEndTakesFFAsValue) {
    // Palette of 767 zero bytes followed by a run byte: the file's last byte.
    Bytes palette(768, 0);
    // A run of three as the last byte of the file, so its value has to come from past the end.
    palette[767] = 0xC3;
    // The row must be wider than 769 pixels, or decoding would finish before it gets to the last
    // palette byte.
    const int width = 800;
    test::MountedArchive archive(
        {{"end.pcx", test::makePcx(window(width, 1, width), {}, palette), false}});
    const Bytes pixels = pixelsOf("end.pcx", width, 1);
    ASSERT_EQ(pixels.size(), size_t{width});
    EXPECT_EQ(pixels[767], 0);     // pixel 0 is the marker, then 767 zero bytes
    EXPECT_EQ(pixels[768], 0xFF);  // the run, its value from past the end
    // The run itself covers pixels 768 to 770; the rest of the row comes from further reads past
    // the end, which also give 0xFF.
    EXPECT_EQ(pixels[799], 0xFF);
}

// The three expectations are separate because the operations check different fields: one file can
// have a size but no pixels, or a palette but no size.
struct ValidityCase {
    const char* what;
    Bytes file;
    PcxSize size;     // expected from readPcxSize
    bool pixels;      // readPcxPixels gives a buffer
    bool palette;     // readPcxPalette gives a buffer
};

TEST(PcxReader, EachOperationAppliesItsOwnValidityTest) {
    // Two runs of four, one for each row of the 4 x 2 window.
    const Bytes data = {0xC4, 1, 0xC4, 2};
    // Applies a change to an otherwise well-formed file, so a differing result can be traced to
    // the field that was altered.
    auto with = [&](auto change) {
        PcxFields f = window(4, 2, 4);
        change(f);
        return test::makePcx(f, data, {});
    };
    const Bytes good = with([](PcxFields&) {});
    // Cuts the 901-byte file to 228 bytes: the header is whole, so the size can still be read, but
    // marker and palette no longer fit.
    Bytes headerOnly(good.begin(), good.begin() + 128 + 100);
    // 100 bytes do not even make up the 128-byte header, so the size is refused as well.
    Bytes shortHeader(good.begin(), good.begin() + 100);
    // The window cases turn on inclusive corners: xMax -1 with xMin 0 gives width 0, yMin 5 with
    // yMax 1 gives height -3, and -32768 to 32767 gives 65536, which would wrap to 0 in 16 bits.
    // Each loses size and pixels but keeps the palette, which does not depend on the window.
    const std::vector<ValidityCase> cases = {
        {"well formed", good, {4, 2}, true, true},
        {"manufacturer 9 (only the size checks it)", with([](PcxFields& f) { f.manufacturer = 9; }),
         {0, 0}, true, true},
        {"encoding 0", with([](PcxFields& f) { f.encoding = 0; }), {0, 0}, false, false},
        {"version 4", with([](PcxFields& f) { f.version = 4; }), {4, 2}, false, false},
        {"version 0x80 reads as negative", with([](PcxFields& f) { f.version = 0x80; }), {4, 2},
         false, false},
        {"version 0xFF reads as negative", with([](PcxFields& f) { f.version = 0xFF; }), {4, 2},
         false, false},
        {"4 bits per pixel", with([](PcxFields& f) { f.bitsPerPixel = 4; }), {4, 2}, false, false},
        {"3 planes", with([](PcxFields& f) { f.planes = 3; }), {4, 2}, false, false},
        {"marker 13", with([](PcxFields& f) { f.marker = 13; }), {4, 2}, false, false},
        {"empty window", with([](PcxFields& f) { f.xMax = -1; }), {0, 0}, false, true},
        {"inverted window", with([](PcxFields& f) { f.yMin = 5; f.yMax = 1; }), {0, 0}, false, true},
        {"window wider than the limit",
         with([](PcxFields& f) { f.xMin = -32768; f.xMax = 32767; }), {0, 0}, false, true},
        {"shorter than header and palette", headerOnly, {4, 2}, false, false},
        {"shorter than the header", shortHeader, {0, 0}, false, false},
        {"empty file", {}, {0, 0}, false, false},
    };
    std::vector<test::ArchiveFile> files;
    for (size_t i = 0; i < cases.size(); ++i) {
        files.push_back({fileName("v", i), cases[i].file, true});
    }
    test::MountedArchive archive(files);
    ASSERT_TRUE(archive.mounted());
    for (size_t i = 0; i < cases.size(); ++i) {
        const ValidityCase& c = cases[i];
        const std::string name = fileName("v", i);
        const PcxSize size = readPcxSize(name.c_str());
        EXPECT_EQ(size.width, c.size.width) << c.what;
        EXPECT_EQ(size.height, c.size.height) << c.what;
        // Only the presence of a buffer is compared here; the decoded contents are covered by the
        // other tests.
        EXPECT_EQ(readPcxPixels(name.c_str()) != nullptr, c.pixels) << c.what;
        EXPECT_EQ(readPcxPalette(name.c_str()) != nullptr, c.palette) << c.what;
    }
    // An absent name gives the same answers as an empty file: a zero size and no buffers.
    const PcxSize absent = readPcxSize("absent.pcx");
    EXPECT_EQ(absent.width, 0);
    EXPECT_EQ(absent.height, 0);
    EXPECT_EQ(readPcxPixels("absent.pcx"), nullptr);
    EXPECT_EQ(readPcxPalette("absent.pcx"), nullptr);
}

// A round trip: rows packed by encodePcxRows and stored with zlib must come back unchanged through
// all three operations.
TEST(PcxReader, ReadsAFontShapedPicture) {
    // The font's shape: 32 x 3008, bytesPerLine 32, stored packed.
    const int width = 32, height = 3008;
    Bytes indices(static_cast<size_t>(width) * height);
    // Stretches of seven equal bytes do not divide into rows of 32, so runs get split at row ends.
    // Values from 0xC0 up need the run prefix even when single: the last byte of row 43 is a lone
    // 0xC9, written as C1 C9.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>((i / 7) % 256);
    Bytes palette(768);
    // Neighbouring bytes differ, so a palette read from a shifted position would not compare
    // equal.
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(255 - i % 256);
    // Bytes 15 to 17 form the sixth colour; three distinct values there reveal a swapped channel
    // order.
    palette[15] = 0x10;
    palette[16] = 0x20;
    palette[17] = 0x30;
    const Bytes file = test::makePcx(window(width, height, width),
                                     test::encodePcxRows(indices.data(), width, height), palette);
    test::MountedArchive archive({{"font.pcx", file, true}});

    const PcxSize size = readPcxSize("font.pcx");
    EXPECT_EQ(size.width, width);
    EXPECT_EQ(size.height, height);
    EXPECT_EQ(pixelsOf("font.pcx", width, height), indices);
    std::unique_ptr<uint8_t[]> read = readPcxPalette("font.pcx");
    // Has to stop the test on null, because the next line copies 768 bytes from the pointer.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Bytes(read.get(), read.get() + 768), palette);
}

}  // namespace
}  // namespace orv
