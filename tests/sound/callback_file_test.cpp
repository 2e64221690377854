// SDL_RWops over the file callbacks: what SDL_mixer's decoders see.
#include <gtest/gtest.h>

#include <cstdio>

#include "sound/mixer/callback_file.h"
#include "sound/sound_files.h"
#include "sound_fixtures.h"

namespace orv {
namespace {

// Drives the handle from openCallbackFile through SDL's own calls. kStorage points at the sound
// file functions, and the fixture mounts a small archive for them to read before each test. The
// first test uses one handle throughout, so each step starts where the previous one left the
// position; the second tells archive names from disk paths.
const FileCallbacks kStorage{soundFileOpen, soundFileClose, soundFileRead, soundFileSeek, soundFileTell};

class CallbackFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Each byte equals its offset, so a value read also shows where it came from.
        archive_ = std::make_unique<test::TestArchive>(std::vector<test::TestArchive::File>{
            {"ten.bin", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        });
        ASSERT_TRUE(archive_->mounted());
    }
    std::unique_ptr<test::TestArchive> archive_;
};

TEST_F(CallbackFile, ReadsWholeElementsAndSeeksLikeSdl) {
    SDL_RWops* file = openCallbackFile(kStorage, "ten.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(SDL_RWsize(file), 10);
    EXPECT_EQ(SDL_RWtell(file), 0);  // size leaves the position alone

    uint8_t buffer[16] = {};
    EXPECT_EQ(SDL_RWread(file, buffer, 4, 3), 2u);  // 10 bytes: two whole elements
    EXPECT_EQ(buffer[7], 7);
    EXPECT_EQ(SDL_RWtell(file), 8);                 // the partial third is given back
    // With one-byte elements the last two bytes, 8 and 9, count in full, and the position reaches
    // the end.
    EXPECT_EQ(SDL_RWread(file, buffer, 1, 16), 2u);
    EXPECT_EQ(buffer[0], 8);
    EXPECT_EQ(SDL_RWread(file, buffer, 1, 1), 0u);

    struct Case {
        Sint64 offset;
        int whence;
        Sint64 expected;
    };
    // The rows depend on their order: 3, then 3 + 2 = 5, then 10 - 3 = 7, then 7 - 20 stops at 0.
    // An offset beyond 32 bits or an unknown whence gives -1.
    const Case cases[] = {
        {3, RW_SEEK_SET, 3},  {2, RW_SEEK_CUR, 5},          {-3, RW_SEEK_END, 7},
        {-20, RW_SEEK_CUR, 0}, {Sint64{1} << 33, RW_SEEK_SET, -1}, {0, 7, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SDL_RWseek(file, c.offset, c.whence), c.expected) << c.offset << " from " << c.whence;
    }
    EXPECT_EQ(SDL_RWwrite(file, buffer, 1, 1), 0u);
    EXPECT_EQ(SDL_RWclose(file), 0);
}

TEST_F(CallbackFile, NamesComeFromTheCallbacksNotTheDisk) {
    const std::string onDisk = test::scratchPath("on_disk.bin");
    std::FILE* f = std::fopen(onDisk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("disk", f);
    std::fclose(f);

    // The file exists on disk, yet with callbacks set there is no fallback to it.
    EXPECT_EQ(openCallbackFile(kStorage, onDisk.c_str()), nullptr);
    EXPECT_EQ(openCallbackFile(kStorage, nullptr), nullptr);
    // Without callbacks the library reads the disk, as before they are set.
    SDL_RWops* file = openCallbackFile(FileCallbacks{}, onDisk.c_str());
    ASSERT_NE(file, nullptr);
    // fputs writes no terminating zero, so the size is just the four letters.
    EXPECT_EQ(SDL_RWsize(file), 4);
    SDL_RWclose(file);
    std::remove(onDisk.c_str());
}

}  // namespace
}  // namespace orv
