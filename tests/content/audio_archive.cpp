// The sound content as the engine sees it: mounted from the built archive,
// "music.mp3", "kimble.wav" and "speech.wav" load through the storage and
// come out byte for byte as the generator wrote them; and the generator,
// run again, writes the same bytes.
#include "sound_reading.h"
#include "storage/data_storage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path binaryDir() {
    const char* binary = std::getenv("ORV_BINARY_DIR");
    return binary ? binary : ".";
}

// Every sound file in `dir` equals its entry in the archive.
void expectArchiveHolds(const fs::path& dir) {
    orv::DataStorage storage;
    ASSERT_EQ(storage.mountArchive((binaryDir() / "orvantika.dat").c_str()), 1);
    for (const char* name : {"music.mp3", "kimble.wav", "speech.wav"}) {
        const std::vector<std::uint8_t> expected = orv::audiogen::readFileBytes(dir / name);
        ASSERT_FALSE(expected.empty()) << name;
        uint32_t size = 0;
        const std::unique_ptr<uint8_t[]> data = storage.loadFile(name, &size);
        ASSERT_NE(data, nullptr) << name << " is not in the archive";
        ASSERT_EQ(size, expected.size()) << name;
        EXPECT_EQ(std::memcmp(data.get(), expected.data(), size), 0) << name;
    }
}

TEST(SoundInArchive, LoadsExactlyAsGenerated) { expectArchiveHolds(binaryDir() / "content"); }

TEST(SoundGenerator, SecondRunWritesTheSameBytes) {
    const fs::path generator = binaryDir() / "tools" / "audiogen" / "orvaudio";
    ASSERT_TRUE(fs::exists(generator)) << generator;
    fs::path out = fs::temp_directory_path() / "orvaudio-check-";
    out += std::to_string(::getpid());
    fs::remove_all(out);
    std::ostringstream command;
    command << '\'' << generator.string() << "' '" << out.string() << "' 2> /dev/null";
    ASSERT_EQ(std::system(command.str().c_str()), 0);
    expectArchiveHolds(out);
    fs::remove_all(out);
}

} // namespace
