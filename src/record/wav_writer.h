// WavWriter: writes a soundtrack as a 44100 Hz stereo 16-bit PCM WAV file,
// streamed: the sizes in the header are filled in when the file is finished.
// Data go to "<path>.part" and are renamed into place by finish(), so a
// failed or abandoned write leaves no file. It does not mix or resample.
// One thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace orv {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();  // discards an unfinished file
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // 0, or -1 when the file cannot be created.
    int open(const char* path);
    // Appends `frames` interleaved stereo frames. 0, or -1 on a write error.
    int append(const int16_t* samples, int64_t frames);
    // Completes the header and moves the file into place. 0, or -1 (and no
    // file left).
    int finish();
    // Removes the unfinished file.
    void discard();

    int64_t frames() const { return frames_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    int64_t frames_ = 0;
    bool failed_ = false;
};

}  // namespace orv
