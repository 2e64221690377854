// The seam between recording and the media libraries: a VideoWriter that
// encodes pictures and sound into one file, and whole-file audio decoding.
// The real back end (record/ffmpeg, on FFmpeg's libraries) and a test double
// (FakeMediaBackend) implement it; nothing here includes a media header.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/picture_space.h"

namespace orv {

// Sound everywhere in recording: 44100 Hz, stereo, signed 16-bit,
// interleaved left/right.
constexpr int32_t kRecordRate = 44100;
constexpr int kRecordChannels = 2;

struct VideoSettings {
    int width = static_cast<int>(kFrameWidth);
    int height = static_cast<int>(kFrameHeight);
    int32_t rateNumerator = 25;   // pictures per second, as a fraction
    int32_t rateDenominator = 1;
};

// One output file. open() on any thread, then every other call on one
// thread (the writer thread). A writer that was opened and not finished
// removes what it wrote when discarded or destroyed.
class VideoWriter {
public:
    virtual ~VideoWriter() = default;

    // Creates the file for `path`: the container and codecs follow its
    // extension (".mp4": H.264 + AAC; ".mkv": lossless FFV1 + FLAC). Data go
    // to a temporary file beside it until finish(). 0, or -1 with error()
    // set (unknown extension, path not writable, encoder unavailable) and no
    // file left.
    virtual int open(const char* path, const VideoSettings& settings) = 0;
    // Encodes one picture (RGBA, top row first, the size given to open) as
    // picture `index` (its timestamp in pictures). 0, or -1 with error().
    virtual int writePicture(const uint8_t* rgba, int64_t index) = 0;
    // Appends `frames` stereo sample frames to the sound. 0, or -1.
    virtual int writeSound(const int16_t* samples, int64_t frames) = 0;
    // Flushes the encoders, completes the file and moves it to `path`. 0,
    // or -1 with error() set and no file left.
    virtual int finish() = 0;
    // Abandons the file: nothing is left on disk. Safe at any time.
    virtual void discard() = 0;
    // The last failure, "" if none. Valid until the next call.
    virtual const char* error() const = 0;
};

class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    // A new, unopened writer (owned by the caller).
    virtual std::unique_ptr<VideoWriter> createVideoWriter() = 0;
    // Decodes a whole audio file held in memory (MP3, WAV) into kRecordRate
    // stereo 16-bit samples, resampled and channel-mapped as needed (mono is
    // copied to both channels at full level, as the live mixer plays it);
    // an MP3's encoder delay and padding are removed as its gapless tag
    // says. 0, or -1 (undecodable data; *out is then empty). Any thread.
    virtual int decodeAudio(const uint8_t* data, size_t size, std::vector<int16_t>* out) = 0;
};

// The kinds of video file a VideoWriter makes, named by the path's
// extension (any case): ".mp4" and ".mkv".
enum VideoFileType : int { kUnknownVideo = 0, kMp4Video = 1, kMkvVideo = 2 };
VideoFileType videoFileType(const char* path);

// True when `path` ends in an extension a VideoWriter knows.
inline bool knownVideoExtension(const char* path) { return videoFileType(path) != kUnknownVideo; }

}  // namespace orv
