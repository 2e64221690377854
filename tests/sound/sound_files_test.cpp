/*
 * Tests the file callbacks that a sound library reads archive entries through. The fixture mounts
 * a small archive as the process storage, soundFileOpen looks names up there and returns an
 * integer handle, and read, seek and tell share the position kept behind that handle.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sound/sound_files.h"
#include "sound_fixtures.h"
#include "storage/memory_file.h"
#include "support/alloc_counter.h"

namespace orv {
namespace {

class SoundFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Constructing the archive also installs it as the process storage; destroying it after
        // each test puts the previous one back.
        archive_ = std::make_unique<test::TestArchive>(std::vector<test::TestArchive::File>{
            {"ten.bin", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
            {"empty.bin", {}},
        });
        ASSERT_TRUE(archive_->mounted());
    }
    std::unique_ptr<test::TestArchive> archive_;
};

TEST_F(SoundFiles, ReadsAcrossAndAtTheEnd) {
    const uintptr_t file = soundFileOpen("ten.bin");
    ASSERT_NE(file, 0u);
    uint8_t buffer[16] = {};
    EXPECT_EQ(soundFileRead(buffer, 4, file), 4);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[3], 3);
    EXPECT_EQ(soundFileTell(file), 4);
    // The marker value shows whether the read writes past the six bytes it delivers.
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(soundFileRead(buffer, 10, file), 6);  // crosses the end: only what is left
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(buffer[5], 9);
    EXPECT_EQ(buffer[6], 0xEE);
    EXPECT_EQ(soundFileTell(file), 10);
    EXPECT_EQ(soundFileRead(buffer, 1, file), 0);  // at the end
    EXPECT_EQ(soundFileRead(buffer, 0, file), 0);
    EXPECT_EQ(soundFileRead(buffer, -5, file), 0);
    EXPECT_EQ(soundFileTell(file), 10);
    EXPECT_EQ(soundFileClose(file), 0);

    const uintptr_t empty = soundFileOpen("empty.bin");
    // An empty entry still gets a non-zero handle, which tells it apart from a missing name.
    ASSERT_NE(empty, 0u);
    EXPECT_EQ(soundFileRead(buffer, 4, empty), 0);
    EXPECT_EQ(soundFileClose(empty), 0);
}

TEST_F(SoundFiles, SeeksWithEveryOriginAndClamps) {
    struct Case {
        int start;
        int position;
        signed char mode;
        int expected;
        bool clamped;
    };
    // Modes 0, 1 and 2 count from the start, the current position and the end. From 5, a move of
    // -6 in mode 1 gives -1 and is clamped to 0, while -3 in mode 2 gives 10 - 3 = 7. Landing
    // exactly on 0 or 10 is not clamping.
    const Case cases[] = {
        {5, 3, 0, 3, false},    {5, 10, 0, 10, false},  {5, 11, 0, 10, true},  {5, -1, 0, 0, true},
        {5, 2, 1, 7, false},    {5, -5, 1, 0, false},   {5, -6, 1, 0, true},   {5, 6, 1, 10, true},
        {5, -3, 2, 7, false},   {5, 0, 2, 10, false},   {5, 1, 2, 10, true},   {5, -11, 2, 0, true},
    };
    const uintptr_t file = soundFileOpen("ten.bin");
    ASSERT_NE(file, 0u);
    // The handle is the address of a MemoryFile, which gives the test access to the error field.
    auto* memory = reinterpret_cast<MemoryFile*>(file);
    for (const Case& c : cases) {
        ASSERT_EQ(soundFileSeek(file, c.start, 0), 0);
        EXPECT_EQ(soundFileSeek(file, c.position, c.mode), 0) << "seek " << c.position << " mode " << int(c.mode);
        EXPECT_EQ(soundFileTell(file), c.expected) << "seek " << c.position << " mode " << int(c.mode);
        // A clamped seek still returns 0, so only this field records it. Unclamped cases that
        // follow clamped ones show that it is reset.
        EXPECT_EQ(memory->error, c.clamped ? -1 : 0) << "seek " << c.position << " mode " << int(c.mode);
    }
    // The position read from after a clamped seek is a real one.
    ASSERT_EQ(soundFileSeek(file, -3, 2), 0);
    uint8_t buffer[4] = {};
    EXPECT_EQ(soundFileRead(buffer, 4, file), 3);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(soundFileClose(file), 0);
}

TEST_F(SoundFiles, NullHandlesAndMissingNames) {
    uint8_t buffer[4] = {};
    EXPECT_EQ(soundFileClose(0), -1);
    EXPECT_EQ(soundFileRead(buffer, 4, 0), 0);
    // Seek reports a null handle with 1, unlike close and tell, which return -1.
    EXPECT_EQ(soundFileSeek(0, 0, 0), 1);
    EXPECT_EQ(soundFileTell(0), -1);

    // Failed opens must not allocate, whether the name is missing, differs in case or is null.
    test::AllocationScope allocations;
    EXPECT_EQ(soundFileOpen("missing.wav"), 0u);
    EXPECT_EQ(soundFileOpen("Ten.bin"), 0u);  // names are case-sensitive
    EXPECT_EQ(soundFileOpen(nullptr), 0u);
    EXPECT_EQ(allocations.count(), 0u);
}

TEST(SoundFilesWithoutStorage, OpenFindsNothing) {
    // The storage is shared by the whole process, so it is put back for later tests.
    DataStorage* previous = processStorage();
    setProcessStorage(nullptr);
    EXPECT_EQ(soundFileOpen("music.mp3"), 0u);
    setProcessStorage(previous);
}

}  // namespace
}  // namespace orv
