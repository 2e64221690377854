// Test content for the sound tests: a small MP3 whose position can be read
// back from its sound, WAV effects, and a mounted test archive holding them.
//
// The music is one segment per second: segment n is silent except for a
// sine tone of toneHz(n) from n*1000+500 ms to n*1000+750 ms. Every tone
// start is a sharp onset after 500 ms of silence, and its pitch names the
// second, so a recording of the output shows where playback was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/data_storage.h"

namespace orv::test {

constexpr int kMusicRate = 44100;
constexpr int kToneStartMs = 500;
constexpr int kToneLengthMs = 250;
constexpr double kEffectHz = 3000.0;

inline double toneHz(int second) { return 300.0 + 50.0 * second; }

// MPEG-1 Layer III, 44100 Hz mono, 96 kbit/s CBR from libmp3lame, with the
// encoder-delay tag so decoders start at the first sample.
std::vector<uint8_t> makeSegmentMp3(int seconds);
// 16-bit mono PCM WAV of `samples` at `rate`.
std::vector<uint8_t> makeWav(const std::vector<int16_t>& samples, int rate);
// A 20 ms burst of kEffectHz at 22050 Hz (the effect the cues play).
std::vector<uint8_t> makeEffectWav();

// A temporary archive with the given files, mounted as the process storage
// for the fixture's lifetime (the previous process storage is restored).
class TestArchive {
public:
    struct File {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    explicit TestArchive(const std::vector<File>& files);
    ~TestArchive();
    bool mounted() const { return mounted_; }

private:
    std::string path_;
    DataStorage storage_;
    DataStorage* previous_ = nullptr;
    bool mounted_ = false;
};

// The archive most sound tests use: "music.mp3" (seconds long),
// "kimble.wav" and "speech.wav" (effect bursts), "broken.mp3" (not audio).
std::unique_ptr<TestArchive> makeSoundArchive(int musicSeconds);

// A writable path for scratch files of this test program.
std::string scratchPath(const std::string& name);

// Sends the output to SDL's disk driver, one buffer every `delayMs`, into
// the scratch file `name`; answers the file the driver will really write.
// SDL's getenv on Windows answers in one buffer shared by every call, and
// the driver reads the delay after the file name: there it writes a file
// named by the delay, in the working folder.
std::string useDiskOutput(const std::string& name, const char* delayMs);

// What the disk driver wrote to `file` (useDiskOutput's answer) as 16-bit
// samples; the file is removed. Call after the library closed its output.
std::vector<int16_t> takeDiskOutput(const std::string& file);

}  // namespace orv::test
