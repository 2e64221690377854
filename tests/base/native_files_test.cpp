// Files by UTF-8 name: a rename replaces an existing file, names outside
// ASCII reach the file system as the same characters, a new file is never
// made over an existing one, and sizes and removal follow.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/native_files.h"

namespace orv::test {
namespace {

class NativeFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("orv-files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The UTF-8 name of `leaf` in the test's folder.
    std::string name(const char* leaf) const {
        const std::u8string text = (folder / filePath(leaf)).u8string();
        return std::string(text.begin(), text.end());
    }
    bool write(const std::string& path, const char* text) const {
        std::FILE* file = openFile(path.c_str(), "wb");
        if (!file) return false;
        const bool ok = std::fputs(text, file) >= 0;
        return std::fclose(file) == 0 && ok;
    }
    std::string read(const std::string& path) const {
        std::FILE* file = openFile(path.c_str(), "rb");
        if (!file) return "<missing>";
        char buffer[64] = {};
        const size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
        std::fclose(file);
        return std::string(buffer, got);
    }

    std::filesystem::path folder;
};

TEST_F(NativeFilesTest, ReplaceTakesThePlaceOfAnExistingFile) {
    for (const char* leaf : {"plain.txt", "Bilder \xC3\x85\xC3\x96 \xE6\x97\xA5\xE6\x9C\xAC.png"}) {
        SCOPED_TRACE(leaf);
        const std::string target = name(leaf), part = target + ".part";
        ASSERT_TRUE(write(target, "old"));
        ASSERT_TRUE(write(part, "newer"));
        ASSERT_TRUE(replaceFile(part.c_str(), target.c_str()));
        EXPECT_EQ(read(target), "newer");
        EXPECT_EQ(fileSize(target.c_str()), 5);
        EXPECT_EQ(fileSize(part.c_str()), -1);
        // The name the file system holds is the same characters.
        EXPECT_TRUE(std::filesystem::exists(folder / filePath(leaf)));
        EXPECT_TRUE(removeFile(target.c_str()));
        EXPECT_FALSE(removeFile(target.c_str()));
    }
}

TEST_F(NativeFilesTest, FailuresLeaveFilesAlone) {
    const std::string kept = name("kept"), missing = name("missing");
    ASSERT_TRUE(write(kept, "kept"));
    EXPECT_FALSE(replaceFile(missing.c_str(), kept.c_str()));
    EXPECT_EQ(read(kept), "kept");
    EXPECT_EQ(createNewFile(kept.c_str()), nullptr);
    EXPECT_EQ(read(kept), "kept");
    EXPECT_EQ(openFile(missing.c_str(), "rb"), nullptr);
    EXPECT_EQ(openFile(nullptr, "rb"), nullptr);

    std::FILE* made = createNewFile(missing.c_str());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(std::fputs("x", made) >= 0 && syncFile(made));
    std::fclose(made);
    EXPECT_EQ(fileSize(missing.c_str()), 1);
}

}  // namespace
}  // namespace orv::test
