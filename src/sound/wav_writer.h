// 16-bit PCM WAV files: the canonical 44-byte RIFF header (one "fmt " chunk,
// format 1, and one "data" chunk) followed by little-endian samples, built
// whole in memory or streamed to a file. The one writer of the format for
// recordings and generated content alike. It does not mix, resample or
// convert sample formats.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orv {

constexpr int kWavHeaderBytes = 44;

// The header of a file holding `dataBytes` of samples.
void makeWavHeader(int channels, int rate, uint32_t dataBytes, uint8_t out[kWavHeaderBytes]);

// A complete file of `count` interleaved samples (count / channels frames).
// Empty when the samples do not fit a WAV file's 32-bit sizes.
std::vector<uint8_t> makeWavFile(const int16_t* samples, size_t count, int channels, int rate);

// WavWriter: a file written as it is made, the sizes in the header filled in
// when it is finished. Data go to "<path>.part" and are renamed into place
// by finish(), so a failed or abandoned write leaves no file. One thread at
// a time.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();  // discards an unfinished file
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // 0, or -1 when the file cannot be created.
    int open(const char* path, int channels, int rate);
    // Appends `frames` interleaved frames. 0, or -1 on a write error.
    int append(const int16_t* samples, int64_t frames);
    // Completes the header and moves the file into place. 0, or -1 (and no
    // file left), also when the samples outgrow a WAV file's 32-bit sizes.
    int finish();
    // Removes the unfinished file.
    void discard();

    int64_t frames() const { return frames_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    int channels_ = 0;
    int rate_ = 0;
    int64_t frames_ = 0;
    bool failed_ = false;
};

}  // namespace orv
