// The sound content as the engine sees it: mounted from the built archive,
// "music.mp3", "kimble.wav" and "speech.wav" load through the storage and
// come out byte for byte as the generator wrote them.
#include "storage/data_storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path binaryDir() {
    const char* binary = std::getenv("ORV_BINARY_DIR");
    return binary ? binary : ".";
}

TEST(SoundInArchive, LoadsExactlyAsGenerated) {
    orv::DataStorage storage;
    ASSERT_EQ(storage.mountArchive((binaryDir() / "orvantika.dat").c_str()), 1);
    for (const char* name : {"music.mp3", "kimble.wav", "speech.wav"}) {
        std::ifstream in(binaryDir() / "content" / name, std::ios::binary);
        const std::vector<char> expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(expected.empty()) << name;
        uint32_t size = 0;
        const std::unique_ptr<uint8_t[]> data = storage.loadFile(name, &size);
        ASSERT_NE(data, nullptr) << name << " is not in the archive";
        ASSERT_EQ(size, expected.size()) << name;
        EXPECT_EQ(std::memcmp(data.get(), expected.data(), size), 0) << name;
    }
}

} // namespace
