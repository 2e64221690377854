// The media double: logs, counts and placeholder files.
#include "record/fake_media.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/native_files.h"

namespace orv {

namespace {

// Logs each step to its owner and writes only an empty placeholder: open creates path plus .part,
// finish renames it to path, and discard removes it. The owner is held by reference and must
// outlive the writer, because even the destructor may log.
class FakeVideoWriter final : public VideoWriter {
public:
    explicit FakeVideoWriter(FakeMediaBackend& owner) : owner_(owner) {}
    ~FakeVideoWriter() override { discard(); }

    int open(const char* path, const VideoSettings& s) override {
        char line[512];
        std::snprintf(line, sizeof line, "open %s %dx%d %d/%d", path ? path : "", s.width, s.height,
                      s.rateNumerator, s.rateDenominator);
        owner_.log(line);
        path_ = path ? path : "";
        // The attempt is already in the log here, so a refused open still shows up there.
        if (owner_.failOpen || !knownVideoExtension(path)) return failWith(path_ + ": cannot open");
        std::FILE* f = openFile((path_ + ".part").c_str(), "wb");
        if (!f) return failWith(path_ + ": cannot open");
        std::fclose(f);
        open_ = true;
        // A negative size counts as 0, which keeps writePicture from reading any pixels.
        pixels_ = size_t(s.width > 0 ? s.width : 0) * size_t(s.height > 0 ? s.height : 0);
        return 0;
    }
    int writePicture(const uint8_t* rgba, int64_t index) override {
        owner_.log("picture " + std::to_string(index));
        // Ends as the first pixel's four bytes if all pixels match, else 0: two red pixels give
        // red's value, red then blue gives 0. A picture of all-zero bytes also gives 0.
        uint32_t colour = 0;
        if (rgba && pixels_ > 0) {
            std::memcpy(&colour, rgba, 4);
            for (size_t i = 1; i < pixels_ && colour != 0; ++i)
                if (std::memcmp(rgba + 4 * i, rgba, 4) != 0) colour = 0;
        }
        owner_.addPicture({index, colour});
        // Checked after recording, so the failing picture appears in both the log and the list.
        if (index == owner_.failPictureAt) return failWith("encoder failed");
        return 0;
    }
    int writeSound(const int16_t*, int64_t frames) override {
        owner_.log("sound " + std::to_string(frames));
        owner_.addSound(frames);
        return 0;
    }
    int finish() override {
        owner_.log("finish");
        if (!open_) return failWith("not open");
        // Cleared first, so the destructor's discard logs nothing after a finish.
        open_ = false;
        return replaceFile((path_ + ".part").c_str(), path_.c_str()) ? 0 : failWith("rename failed");
    }
    void discard() override {
        // Makes a repeated discard, or one without a successful open, silent.
        if (!open_) return;
        owner_.log("discard");
        open_ = false;
        removeFile((path_ + ".part").c_str());
    }
    const char* error() const override { return error_.c_str(); }

private:
    int failWith(const std::string& message) {
        error_ = message;
        return -1;
    }
    FakeMediaBackend& owner_;
    std::string path_;
    std::string error_;
    bool open_ = false;
    size_t pixels_ = 0;  // of each picture, as opened
};

}  // namespace

std::unique_ptr<VideoWriter> FakeMediaBackend::createVideoWriter() {
    return std::make_unique<FakeVideoWriter>(*this);
}

// Looks the file up by its exact bytes among those given to addDecoding; the first match wins if
// one was added twice. Unknown data returns -1 with out left empty.
int FakeMediaBackend::decodeAudio(const uint8_t* data, size_t size, std::vector<int16_t>* out) {
    std::lock_guard lock(mutex_);
    out->clear();
    for (const auto& [file, stereo] : decodings_) {
        // Sizes are compared first because std::equal would otherwise read past the end of data.
        if (file.size() == size && std::equal(file.begin(), file.end(), data)) {
            *out = stereo;
            return 0;
        }
    }
    return -1;
}

void FakeMediaBackend::addDecoding(const std::vector<uint8_t>& file, std::vector<int16_t> stereo) {
    std::lock_guard lock(mutex_);
    decodings_.emplace_back(file, std::move(stereo));
}

// Returns a copy made under the lock, so the caller can walk it while another thread logs.
std::vector<std::string> FakeMediaBackend::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void FakeMediaBackend::log(const std::string& line) {
    std::lock_guard lock(mutex_);
    calls_.push_back(line);
}

int64_t FakeMediaBackend::soundFrames() const {
    std::lock_guard lock(mutex_);
    return soundFrames_;
}

void FakeMediaBackend::addSound(int64_t frames) {
    std::lock_guard lock(mutex_);
    soundFrames_ += frames;
}

std::vector<FakeMediaBackend::Picture> FakeMediaBackend::pictures() const {
    std::lock_guard lock(mutex_);
    return pictures_;
}

// Appends in call order whatever the index, so repeated or out-of-order pictures stay visible.
void FakeMediaBackend::addPicture(Picture picture) {
    std::lock_guard lock(mutex_);
    pictures_.push_back(picture);
}

}  // namespace orv
