// The WAV writer: the header a reader relies on, for the recording's stereo
// stream and the generator's mono files, no file left by a failed or
// abandoned write, and sizes past the format's 32 bits refused.
#include "sound/wav_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orv {
namespace {

namespace fs = std::filesystem;

uint32_t at32(const std::vector<uint8_t>& b, size_t i) {
    return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
}
uint32_t at16(const std::vector<uint8_t>& b, size_t i) { return b[i] | b[i + 1] << 8; }

// Every header field, for `values` samples of `channels` at `rate`.
void expectHeader(const std::vector<uint8_t>& b, int channels, int rate, uint32_t values) {
    ASSERT_EQ(b.size(), 44u + 2 * values);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(at32(b, 4), 36 + 2 * values);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(at32(b, 16), 16u);
    EXPECT_EQ(at16(b, 20), 1u);  // PCM
    EXPECT_EQ(at16(b, 22), static_cast<uint32_t>(channels));
    EXPECT_EQ(at32(b, 24), static_cast<uint32_t>(rate));
    EXPECT_EQ(at32(b, 28), static_cast<uint32_t>(rate * channels * 2));
    EXPECT_EQ(at16(b, 32), static_cast<uint32_t>(channels * 2));
    EXPECT_EQ(at16(b, 34), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(at32(b, 40), 2 * values);
}

const int16_t kSamples[6] = {1, -1, 32767, -32768, 5, 6};

TEST(WavWriter, InMemoryFiles) {
    struct Case {
        int channels, rate;
    };
    for (const Case& c : {Case{1, 44100}, Case{2, 44100}, Case{1, 22050}}) {
        SCOPED_TRACE(c.channels);
        const std::vector<uint8_t> b = makeWavFile(kSamples, 6, c.channels, c.rate);
        expectHeader(b, c.channels, c.rate, 6);
        ASSERT_EQ(b.size(), 56u);
        EXPECT_EQ(b[44 + 4], 0xFF);  // 32767, little-endian
        EXPECT_EQ(b[44 + 5], 0x7F);
        EXPECT_EQ(b[44 + 6], 0x00);  // -32768
        EXPECT_EQ(b[44 + 7], 0x80);
    }
    expectHeader(makeWavFile(nullptr, 0, 1, 8000), 1, 8000, 0);
    // 2^31 samples are 4 GiB of data: more than the RIFF size can state.
    EXPECT_TRUE(makeWavFile(kSamples, size_t{1} << 31, 1, 44100).empty());
}

TEST(WavWriter, StreamedFileAndNoFileOnFailure) {
    const fs::path dir = fs::temp_directory_path() / ("orv_wav_" + std::to_string(getpid()));
    fs::remove_all(dir);  // process numbers repeat (under Wine, soon)
    fs::create_directories(dir);
    const std::string path = (dir / "s.wav").string();
    WavWriter wav;
    ASSERT_EQ(wav.open(path.c_str(), 2, 44100), 0);
    ASSERT_EQ(wav.append(kSamples, 2), 0);
    ASSERT_EQ(wav.append(kSamples + 4, 1), 0);
    EXPECT_FALSE(fs::exists(path));  // not before it is complete
    ASSERT_EQ(wav.finish(), 0);
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);  // closed before the folder goes: Windows keeps open files
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    expectHeader(bytes, 2, 44100, 6);
    // The same bytes as the file made whole.
    EXPECT_EQ(bytes, makeWavFile(kSamples, 6, 2, 44100));

    WavWriter abandoned;
    ASSERT_EQ(abandoned.open((dir / "gone.wav").string().c_str(), 2, 44100), 0);
    ASSERT_EQ(abandoned.append(kSamples, 3), 0);
    abandoned.discard();
    EXPECT_FALSE(fs::exists(dir / "gone.wav"));
    EXPECT_FALSE(fs::exists(dir / "gone.wav.part"));
    EXPECT_EQ(WavWriter().open((dir / "no" / "such.wav").string().c_str(), 2, 44100), -1);
    EXPECT_EQ(WavWriter().open((dir / "x.wav").string().c_str(), 0, 44100), -1);
    EXPECT_FALSE(fs::exists(dir / "x.wav.part"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace orv
