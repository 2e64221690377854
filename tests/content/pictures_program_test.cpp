// The self-contained program the build makes: "orvantika" is the raw
// executable with the archive appended, so the archive is found through
// its trailer and mounts from the program file itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "pictures_support.h"

namespace orv::test {
namespace {

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ContentProgram, EndsWithTheArchiveAndMountsIt) {
    const std::vector<uint8_t> archive = readAll(archivePath());
    const std::vector<uint8_t> program = readAll(programPath());
    const std::vector<uint8_t> raw = readAll(binaryDir() + "/orvantika-noarchive");
    ASSERT_GT(archive.size(), 20u) << archivePath();
    ASSERT_GT(raw.size(), 0u);
    ASSERT_EQ(program.size(), raw.size() + archive.size());
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), program.begin())) << "the executable part is unchanged";
    EXPECT_TRUE(std::equal(archive.begin(), archive.end(), program.begin() + std::ptrdiff_t(raw.size())));

    // The trailer: archive size, then "3CFL".
    const uint8_t* t = program.data() + program.size() - 8;
    const uint32_t archiveSize = uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
    EXPECT_EQ(archiveSize, archive.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t + 4), 4), "3CFL");

    struct stat st {};
    ASSERT_EQ(stat(programPath().c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "the program stays executable";

    DataStorage storage;
    ASSERT_EQ(storage.mountArchive(programPath().c_str()), 1);
    EXPECT_NE(storage.findEntry("font.pcx"), nullptr);
    EXPECT_NE(storage.findEntry("demologo.jpg"), nullptr);
}

}  // namespace
}  // namespace orv::test
