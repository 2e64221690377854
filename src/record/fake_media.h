// FakeMediaBackend: the test double of the media seam. Its writers encode
// nothing: they log every call as one line of text, count pictures and
// sound, keep each picture's colour (so a test can check what went where),
// and create (then remove or keep) an empty placeholder file so
// tests can check what is left on disk. decodeAudio hands back the sound a
// test installed for a file's exact bytes, or fails.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "record/media_backend.h"

namespace orv {

class FakeMediaBackend : public MediaBackend {
public:
    std::unique_ptr<VideoWriter> createVideoWriter() override;
    int decodeAudio(const uint8_t* data, size_t size, std::vector<int16_t>* out) override;

    // The stereo sound decodeAudio returns for a file with exactly these bytes.
    void addDecoding(const std::vector<uint8_t>& file, std::vector<int16_t> stereo);

    // Controls for the writers made after they are set.
    bool failOpen = false;
    int failPictureAt = -1;  // writePicture of this index fails

    // What the writers did, one line per call ("open out.mp4 640x480 25/1",
    // "picture 0", "sound 1764", "finish", "discard"); guarded, since
    // writers run on the recorder's thread.
    std::vector<std::string> calls() const;
    void log(const std::string& line);
    int64_t soundFrames() const;
    void addSound(int64_t frames);

    // Every picture written, in call order: its index and its one colour (the
    // 4 bytes R G B A of its pixels as a little-endian word), or 0 when its
    // pixels differ.
    struct Picture {
        int64_t index;
        uint32_t colour;
        bool operator==(const Picture&) const = default;
    };
    std::vector<Picture> pictures() const;
    void addPicture(Picture picture);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    int64_t soundFrames_ = 0;
    std::vector<Picture> pictures_;
    std::vector<std::pair<std::vector<uint8_t>, std::vector<int16_t>>> decodings_;
};

}  // namespace orv
