// MemoryFile: reads, seeks and byte reads with their clamping and return
// values, over files loaded from a real archive.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "storage/archive_writer.h"
#include "storage/codec.h"
#include "storage/data_storage.h"
#include "storage/memory_file.h"
#include "support/alloc_counter.h"
#include "temp_dir.h"

namespace orv {
namespace {

// Checks the MemoryFile functions against an archive that SetUp packs and mounts afresh for each
// test. Byte i of "hundred" holds the value i, so a test can tell from a byte which position it
// came from. The table tests put position and error straight into the struct, make one call and
// compare the return value and both fields, so a row does not depend on the one before it.
class MemoryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ArchiveWriter writer;
        std::vector<uint8_t> hundred(100);
        for (size_t i = 0; i < hundred.size(); ++i) hundred[i] = static_cast<uint8_t>(i);
        ASSERT_EQ(writer.add("hundred", hundred, kCodecZlib), 0);
        ASSERT_EQ(writer.add("signed", {0x0C, 0xC1, 0xFF}, kCodecNone), 0);
        ASSERT_EQ(writer.add("empty", {}, kCodecZlib), 0);
        ASSERT_EQ(writer.writeTo(dir_.file("m.dat").c_str()), 0);
        ASSERT_EQ(storage_.mountArchive(dir_.file("m.dat").c_str()), 1);
    }

    // Declared before storage_ and so destroyed after it: the folder is removed only once the
    // storage that mounted a file in it is gone.
    test::TempDir dir_;
    DataStorage storage_;
};

TEST_F(MemoryFileTest, OpensWithSizeAndOutlivesTheStorage) {
    MemoryFile* file = openMemoryFile(storage_, "hundred");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size, 100);
    EXPECT_EQ(file->position, 0);
    EXPECT_EQ(openMemoryFile(storage_, "Hundred"), nullptr);
    // Reading after the unmount shows that an open handle no longer needs the archive.
    storage_.unmountAll();
    uint8_t b[4];
    EXPECT_EQ(readMemoryFile(b, 1, 4, file), 4);
    EXPECT_EQ(b[3], 3);
    EXPECT_EQ(closeMemoryFile(file), 0);

    MemoryFile* empty = nullptr;
    // The openMemoryFile overload without a storage argument uses the process-wide one. The
    // earlier pointer is kept so that later tests do not find storage_, which dies with this
    // fixture.
    DataStorage* before = processStorage();
    setProcessStorage(nullptr);
    EXPECT_EQ(openMemoryFile("empty"), nullptr);
    setProcessStorage(&storage_);
    // Everything was unmounted above, so "empty" can be found only after mounting again.
    ASSERT_TRUE(storage_.mountArchive(dir_.file("m.dat").c_str()));
    empty = openMemoryFile("empty");
    setProcessStorage(before);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size, 0);
    EXPECT_EQ(getMemoryFileByte(empty), -1);
    EXPECT_EQ(closeMemoryFile(empty), 0);
}

TEST_F(MemoryFileTest, SeekClampsAndFlags) {
    MemoryFile* file = openMemoryFile(storage_, "hundred");
    ASSERT_NE(file, nullptr);
    struct Row {
        int32_t start;
        int32_t offset;
        int origin;
        int32_t position;
        int32_t error;
    } rows[] = {
        {10, 0, 2, 100, 0},           // origin end, offset 0: at size, no error
        {100, 1, 1, 100, -1},         // one past the end clamps to size
        {50, 1, 2, 100, -1},
        {50, -101, 2, 0, -1},         // -(size + 1) from the end clamps to 0
        {50, 7, 3, 50, 0},            // unknown origin: stays, error cleared
        {50, -20, 1, 30, 0},
        {50, 99, 0, 99, 0},
        {50, -1, 0, 0, -1},
        {90, INT_MAX, 1, 100, -1},    // no wrap past INT32_MAX
        {10, INT_MIN, 1, 0, -1},
        {10, INT_MAX, 2, 100, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.start << " " << row.offset << " " << row.origin);
        file->position = row.start;
        file->error = -1;
        if (row.error == 0 && row.origin == 3) file->error = -1;
        // The return value is 0 even for a clamped seek; only error tells the two apart. Start 50,
        // offset -101, origin 2 gives 100 - 101 = -1, so position becomes 0 and error -1.
        EXPECT_EQ(seekMemoryFile(file, row.offset, row.origin), 0);
        EXPECT_EQ(file->position, row.position);
        EXPECT_EQ(file->error, row.error);
        EXPECT_EQ(tellMemoryFile(file), row.position);
    }
    closeMemoryFile(file);
}

TEST_F(MemoryFileTest, ReadCopiesWholeElementsAndTheTailThatRemains) {
    MemoryFile* file = openMemoryFile(storage_, "hundred");
    ASSERT_NE(file, nullptr);
    struct Row {
        int32_t start;
        int32_t elementSize;
        int32_t elementCount;
        int32_t result;
        int32_t copied;
    } rows[] = {
        {50, 40, 2, 1, 50},          // 50 left: 50 bytes copied, one whole element
        {0, 1, 100, 100, 100},
        {0, 3, 40, 33, 100},
        {100, 1, 10, 0, 0},          // at the end
        {10, 0, 10, 0, 0},           // empty elements
        {10, 10, 0, 0, 0},
        {10, -4, 2, 0, 0},
        {10, 4, -2, 0, 0},
        {10, 0x10000, 0x10000, 0, 90},  // product past 32 bits: copies the rest
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.start << " " << row.elementSize << "x" << row.elementCount);
        // Larger than the file, so there is a filler byte to check even after all 100 bytes are
        // copied. 0xEE is 238, a value "hundred" does not contain.
        std::vector<uint8_t> into(128, 0xEE);
        file->position = row.start;
        file->error = -1;
        // The result counts whole elements while position moves by bytes. For 3x40 at 0, 120 bytes
        // are asked for and 100 copied: the result is 100 / 3 = 33 and position ends at 100.
        EXPECT_EQ(readMemoryFile(into.data(), row.elementSize, row.elementCount, file), row.result);
        EXPECT_EQ(file->position, row.start + row.copied);
        EXPECT_EQ(file->error, 0);
        for (int32_t i = 0; i < row.copied; ++i) ASSERT_EQ(into[i], row.start + i);
        EXPECT_EQ(into[row.copied], 0xEE);
    }
    closeMemoryFile(file);
}

TEST_F(MemoryFileTest, ByteReadsAreSignExtended) {
    MemoryFile* file = openMemoryFile(storage_, "signed");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(getMemoryFileByte(file), 12);
    // 0xC1 is 193, which as a signed byte is 193 - 256 = -63.
    EXPECT_EQ(getMemoryFileByte(file), -63);
    // The stored 0xFF also reads as -1, the same answer as at the end. Only position tells them
    // apart: it advances to 3 here and stays there on the next call.
    EXPECT_EQ(getMemoryFileByte(file), -1);
    EXPECT_EQ(file->position, 3);
    EXPECT_EQ(getMemoryFileByte(file), -1);
    EXPECT_EQ(file->position, 3);
    closeMemoryFile(file);
}

// The sound callbacks read, seek and tell during playback: none of that may
// touch the heap.
TEST_F(MemoryFileTest, ReadsSeeksAndTellsAllocateNothing) {
    MemoryFile* file = openMemoryFile(storage_, "hundred");
    ASSERT_NE(file, nullptr);
    uint8_t buffer[16];
    // Opened after the handle, so that only the calls in the loop are counted.
    test::AllocationScope scope;
    for (int i = 0; i < 100; ++i) {
        // Offsets 85 to 89 leave fewer than 16 bytes, so short reads are covered too.
        seekMemoryFile(file, i % 90, 0);
        (void)readMemoryFile(buffer, 1, sizeof buffer, file);
        (void)getMemoryFileByte(file);
        (void)tellMemoryFile(file);
    }
    EXPECT_EQ(scope.count(), 0u);
    closeMemoryFile(file);
}

TEST(MemoryFile, NullHandlesAnswerWithoutFailing) {
    uint8_t b[1];
    EXPECT_EQ(readMemoryFile(b, 1, 1, nullptr), 0);
    // A null handle gives 1 here, whereas a seek on an open file gives 0 even when it clamps.
    EXPECT_EQ(seekMemoryFile(nullptr, 0, 0), 1);
    EXPECT_EQ(tellMemoryFile(nullptr), -1);
    EXPECT_EQ(getMemoryFileByte(nullptr), -1);
    EXPECT_EQ(closeMemoryFile(nullptr), -1);
}

}  // namespace
}  // namespace orv
