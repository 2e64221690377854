// orvgen is deterministic: run again into a fresh folder, it writes exactly
// the bytes that the build packed into the archive.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pictures_support.h"

namespace orv::test {
namespace {

TEST(ContentGenerator, SecondRunWritesTheSameBytes) {
    DataStorage* storage = contentStorage();
    ASSERT_NE(storage, nullptr) << "no archive at " << archivePath();
    const std::string generator = binaryDir() + "/tools/gen/orvgen";
    ASSERT_TRUE(std::filesystem::exists(generator)) << generator;
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's output.
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("orvgen-check-" + std::to_string(::getpid()));
    // Files left from an earlier run with the same id would otherwise be compared as if they were
    // fresh.
    std::filesystem::remove_all(out);
    const std::string command = "'" + generator + "' '" + out.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    int compared = 0;
    // The comparison runs from the fresh files to the archive, so an archive entry that the
    // generator did not write goes unnoticed here.
    for (const auto& file : std::filesystem::directory_iterator(out)) {
        const std::string name = file.path().filename().string();
        SCOPED_TRACE(name);
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<uint8_t> fresh((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        uint32_t size = 0;
        const auto packed = storage->loadFile(name.c_str(), &size);
        ASSERT_NE(packed, nullptr) << "written but not in the archive";
        // Sizes must match before the next line, since std::equal takes its length from fresh
        // alone and would read past the end of a shorter packed buffer.
        ASSERT_EQ(size, fresh.size());
        EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), packed.get()));
        ++compared;
    }
    std::filesystem::remove_all(out);
    // An empty output folder would skip the loop and compare nothing; this demands at least 41
    // files.
    EXPECT_GT(compared, 40);
}

}  // namespace
}  // namespace orv::test
