// The recording pipeline: read-back slots -> frame ring -> writer thread ->
// PNG files, soundtrack.wav and the video file.
#include "record/recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/native_files.h"
#include "image_out/png_writer.h"

namespace orv {

namespace {

constexpr int kRingSlots = 6;

// The failure of a frame the source could not deliver.
std::string frameUnreadable(int32_t frame) {
    return "frame " + std::to_string(frame) + " could not be read from the graphics device";
}

// The file's size in bytes, 0 if it cannot be read. Allocates nothing.
int64_t writtenBytes(const char* path) { return std::max<int64_t>(fileSize(path), 0); }

}  // namespace

Recorder::Recorder(MediaBackend* media) : media_(media) {}

Recorder::~Recorder() { abandon(); }

void Recorder::abandon() {
    if (ring_) ring_->close();
    if (writer_.joinable()) writer_.join();
    if (video_ && !finished_) video_->discard();
    wav_.discard();
    // A recording that never started (its start-up failed) leaves no
    // folder of its own behind; once frames were drawn, pictures stay.
    if (!begun_) removeCreatedFolders();
    finished_ = true;
    started_ = false;  // later frames are not recorded
}

void Recorder::noteFoldersToCreate(const std::string& dir) {
    namespace fs = std::filesystem;
    createdFolders_.clear();
    fs::path p = filePath(dir.c_str()).lexically_normal();
    if (!p.has_filename()) p = p.parent_path();  // "shots/" is "shots"
    for (; !p.empty() && p.has_filename(); p = p.parent_path()) {
        std::error_code ec;
        // Anything but a plain "not there" (there, or unreadable) ends the
        // walk: only folders this run makes are claimed.
        if (fs::symlink_status(p, ec).type() != fs::file_type::not_found) break;
        createdFolders_.push_back(p);
    }
}

void Recorder::removeCreatedFolders() {
    namespace fs = std::filesystem;
    for (const fs::path& p : createdFolders_) {
        std::error_code ec;
        // Removes an empty folder only: never a file, never what is inside.
        if (fs::is_directory(fs::symlink_status(p, ec))) fs::remove(p, ec);
    }
    createdFolders_.clear();
}

int Recorder::prepare(const RecordingPlan& plan) {
    plan_ = plan;
    plannedFrames_ = plan_.clock.iterationsInFrames(plan_.firstFrame, plan_.lastFrame, &firstIteration_);
    if (plannedFrames_ == 0) {
        error_ = "no frame of --frames lies in the part played";
        return -1;
    }

    if (!plan_.videoPath.empty()) {
        if (!knownVideoExtension(plan_.videoPath.c_str())) {
            error_ = plan_.videoPath + ": unknown video type (use .mp4 or .mkv)";
            return -1;
        }
        if (!media_) {
            error_ = "this build cannot write video files";
            return -1;
        }
        video_ = media_->createVideoWriter();
        VideoSettings settings;
        settings.width = plan_.width;
        settings.height = plan_.height;
        settings.rateNumerator = plan_.clock.rateNumerator();
        settings.rateDenominator = plan_.clock.rateDenominator();
        if (!video_ || video_->open(plan_.videoPath.c_str(), settings) != 0) {
            error_ = video_ ? std::string(video_->error()) : plan_.videoPath + ": cannot create";
            video_.reset();
            return -1;
        }
    }
    if (!plan_.captureDir.empty()) {
        // Every call here reports through an error code: a path whose status
        // cannot be read (a folder the user may not enter, a name too long,
        // a symlink loop) is a failure like any other, never an exception.
        noteFoldersToCreate(plan_.captureDir);
        std::error_code ec;
        const std::filesystem::path folder = filePath(plan_.captureDir.c_str());
        std::filesystem::create_directories(folder, ec);
        std::error_code statusError;
        if (ec || !std::filesystem::is_directory(folder, statusError)) {
            if (!ec) ec = statusError;
            error_ = plan_.captureDir + ": cannot create the folder" + (ec ? " (" + ec.message() + ")" : "");
            removeCreatedFolders();
            if (video_) video_->discard();
            video_.reset();
            return -1;
        }
    }
    return 0;
}

int Recorder::start(FrameSource* source) {
    if (!source) {
        error_ = "the graphics device offers no frames to record";
        return -1;
    }
    source_ = source;
    format_ = source->format();
    // The files take rows of packed R G B A pixels.
    if (format_.layout != kFrameRgbaTopDown || format_.width == 0 || format_.height == 0 ||
        format_.stride != format_.width * 4) {
        error_ = "the graphics device delivers frames in a layout the files cannot take";
        return -1;
    }
    if (video_ && (int(format_.width) != plan_.width || int(format_.height) != plan_.height)) {
        // The device draws at another size than asked: the video takes it.
        VideoSettings settings;
        settings.width = int(format_.width);
        settings.height = int(format_.height);
        settings.rateNumerator = plan_.clock.rateNumerator();
        settings.rateDenominator = plan_.clock.rateDenominator();
        video_->discard();
        if (video_->open(plan_.videoPath.c_str(), settings) != 0) {
            error_ = video_->error();
            video_.reset();
            return -1;
        }
    }
    if (media_) {
        const char* why = nullptr;
        if (soundtrack_.load(*media_, &why) == 0) {
            soundtrack_.schedule(plan_.clock, plan_.startPart, firstIteration_ + plannedFrames_);
            hasSoundtrack_ = true;
        } else if (video_) {
            error_ = why ? why : "cannot make the soundtrack";
            return -1;
        } else {
            std::fprintf(stderr, "orvantika: %s; no soundtrack.wav\n", why ? why : "no soundtrack");
        }
    }
    if (hasSoundtrack_ && !plan_.captureDir.empty()) {
        const std::string path = plan_.captureDir + "/soundtrack.wav";
        if (wav_.open(path.c_str(), kRecordChannels, kRecordRate) != 0) {
            error_ = path + ": cannot create";
            return -1;
        }
    }
    // The longest sound of one output frame, plus one for rounding.
    const int64_t stepSamples = plan_.clock.iterationSample(1, kRecordRate) - plan_.clock.iterationSample(0, kRecordRate);
    soundChunk_.assign(static_cast<size_t>((stepSamples + 2) * kRecordChannels), 0);
    ring_ = std::make_unique<FrameRing>(kRingSlots, format_.bytes());
    readbackSlots_ = std::min(source_->slots(), kMaxSlots);
    writer_ = std::thread([this] { writerLoop(); });
    started_ = true;
    begun_ = true;
    return 0;
}

void Recorder::frameDrawn(int32_t pictureNumber) {
    if (!started_ || failed()) return;
    if (!(source_->format() == format_)) {
        fail("the picture changed size during the recording");
        return;
    }
    if (readbackSlots_ > 0) {
        const int slot = static_cast<int>(issued_ % readbackSlots_);
        if (issued_ - collected_ >= readbackSlots_) collectOldest();
        if (source_->begin(slot) == 0) {
            inFlightFrame_[slot] = pictureNumber;
            ++issued_;
            // Keep one read-back queued behind the newest, so the copy of a
            // frame overlaps the drawing of the next.
            while (issued_ - collected_ > readbackSlots_ - 1) collectOldest();
            return;
        }
        // Refused: the frames in flight were drawn first and go first; then
        // this one is read at once, in its own place.
        while (collected_ < issued_) collectOldest();
    }
    const int slot = ring_->acquire();
    if (slot < 0) return;
    if (source_->read(ring_->pixels(slot)) != 0) fail(frameUnreadable(pictureNumber));
    // Published even when unread, to keep the ring's count; the writer
    // writes nothing once the recording failed.
    ring_->publish(slot, pictureNumber, outputIndex_++);
}

void Recorder::collectOldest() {
    const int slot = static_cast<int>(collected_ % readbackSlots_);
    ++collected_;
    const int target = ring_->acquire();
    if (target < 0) return;
    if (source_->finish(slot, ring_->pixels(target)) != 0) fail(frameUnreadable(inFlightFrame_[slot]));
    ring_->publish(target, inFlightFrame_[slot], outputIndex_++);
}

void Recorder::fail(const std::string& message) {
    if (failed_.exchange(true)) return;
    error_ = message;
}

void Recorder::writerLoop() {
    char path[4096];
    int32_t pictureNumber = 0;
    int64_t index = 0;
    const int digits = plan_.clock.pictureDigits();
    for (;;) {
        const int slot = ring_->take(&pictureNumber, &index);
        if (slot < 0) break;
        if (!failed()) {
            const uint8_t* pixels = ring_->pixels(slot);
            if (!plan_.captureDir.empty()) {
                std::snprintf(path, sizeof path, "%s/frame_%0*d.png", plan_.captureDir.c_str(), digits,
                              static_cast<int>(pictureNumber));
                if (writeFramePng(path, pixels, int(format_.width), int(format_.height)) != 0)
                    fail(std::string(path) + ": cannot write (" + std::strerror(errno) + ")");
                else
                    totals_.pictureBytes += writtenBytes(path);
            }
            if (plan_.sink && !failed() && plan_.sink->takeFrame(pixels, format_, pictureNumber) != 0)
                fail(plan_.sink->error());
            if (video_ && !failed() && video_->writePicture(pixels, index) != 0) fail(video_->error());
            if (hasSoundtrack_ && !failed()) {
                const int64_t from = plan_.clock.iterationSample(firstIteration_ + index, kRecordRate);
                const int64_t to = plan_.clock.iterationSample(firstIteration_ + index + 1, kRecordRate);
                const int64_t frames = std::min<int64_t>(to - from, static_cast<int64_t>(soundChunk_.size() / 2));
                soundtrack_.render(from, frames, soundChunk_.data());
                if (video_ && video_->writeSound(soundChunk_.data(), frames) != 0) fail(video_->error());
                if (!plan_.captureDir.empty() && wav_.append(soundChunk_.data(), frames) != 0)
                    fail(plan_.captureDir + "/soundtrack.wav: cannot write");
            }
            ++totals_.frames;
        }
        ring_->release(slot);
    }
}

int Recorder::finish() {
    if (!started_ || finished_) return failed() ? -1 : 0;
    while (collected_ < issued_) collectOldest();
    ring_->close();
    writer_.join();
    finished_ = true;
    totals_.ringWaits = ring_->waits();
    if (failed()) {
        if (video_) video_->discard();
        wav_.discard();
        return -1;
    }
    if (video_) {
        if (video_->finish() != 0) {
            error_ = video_->error();
            wav_.discard();
            return -1;
        }
        totals_.videoBytes = writtenBytes(plan_.videoPath.c_str());
    }
    if (hasSoundtrack_ && !plan_.captureDir.empty()) {
        const std::string path = plan_.captureDir + "/soundtrack.wav";
        if (wav_.finish() != 0) {
            error_ = path + ": cannot write";
            return -1;
        }
        totals_.soundtrackBytes = writtenBytes(path.c_str());
    }
    return 0;
}

}  // namespace orv
