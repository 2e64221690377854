// A scratch folder per test, removed with everything in it afterwards, and
// whole-file helpers for building fixtures.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace orv::test {

// Gives a test its own folder and deletes it with its contents when the object goes out of scope,
// so paths from file() are good only during its lifetime. The free helpers move whole files to and
// from byte vectors and report no errors: a file that cannot be opened reads as empty.
class TempDir {
public:
    // A folder nobody else has: create_directory makes it only when it is new.
    TempDir() {
        std::random_device random;
        // Ends at the first folder made, since path_ is then no longer empty. A name already taken
        // makes create_directory return false, and another number is drawn.
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate =
                std::filesystem::temp_directory_path() / ("orv-storage-" + std::to_string(random()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) path_ = candidate;
        }
    }
    ~TempDir() {
        std::error_code ignored;
        // With an error code a failed removal does not throw, which in a destructor would end the
        // program.
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace orv::test
