// Recorder: takes the frames of a recorded run off the drawing thread and
// writes them: PNG pictures into a folder (with the soundtrack beside them
// as soundtrack.wav) and/or one video file with the soundtrack, and/or hands
// them to a FrameSink. Frames come
// from a FrameSource, read back asynchronously where it can, into a fixed
// ring of preallocated buffers sized by the source, and are handed to one
// writer thread in the order they were drawn; when the ring is full the
// drawing waits, so nothing is dropped, and the drawing thread allocates
// nothing per frame. A frame that cannot be read fails the recording.
//
// It does not draw, keep the demo's clock or decide which frames are
// captured: the driver calls frameDrawn for each captured frame, in order.
// prepare/start/frameDrawn/finish on the drawing thread (with the source's
// device current); the writer thread is internal.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/picture_space.h"
#include "base/timeline.h"
#include "gfx/frame_source.h"
#include "record/capture_clock.h"
#include "record/frame_ring.h"
#include "record/frame_sink.h"
#include "record/media_backend.h"
#include "record/soundtrack.h"
#include "sound/wav_writer.h"

namespace orv {

struct RecordingPlan {
    std::string captureDir;  // "": no pictures
    std::string videoPath;   // "": no video
    FrameSink* sink = nullptr;  // null: no frames in memory
    // The demo frames asked for (inclusive); frames outside the run are
    // simply never drawn.
    int32_t firstFrame = 0;
    int32_t lastFrame = kDemoLastFrame;
    int startPart = 0;
    CaptureClock clock;
    // The size asked for. The files take the source's size, which may be
    // smaller (a driver's limit); the video is opened at this size first
    // only to catch a bad path early.
    int width = static_cast<int>(kFrameWidth);
    int height = static_cast<int>(kFrameHeight);
};

struct RecordingTotals {
    int64_t frames = 0;
    int64_t pictureBytes = 0;     // PNG files
    int64_t soundtrackBytes = 0;  // soundtrack.wav
    int64_t videoBytes = 0;
    int64_t ringWaits = 0;        // times the drawing waited for the writer
};

class Recorder {
public:
    // `media` may be null: then no video can be made and the pictures get
    // no soundtrack.
    explicit Recorder(MediaBackend* media);
    ~Recorder();  // stops the writer; unfinished files are removed
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Before start-up: checks the plan, creates the picture folder (and its
    // parents) and opens the video file, so a bad path fails at once.
    // 0, or -1 with error() set and nothing left behind. Never throws.
    int prepare(const RecordingPlan& plan);

    // After the data storage is mounted and the device drawing: decodes and
    // schedules the soundtrack, sizes the ring (and the video) by the
    // source's frames and starts the writer thread. `source` must outlive
    // the recording. 0, or -1 with error() (no source, a layout the files
    // cannot take).
    int start(FrameSource* source);

    // The number of frames the plan captures (0 if none lies in the run).
    int64_t plannedFrames() const { return plannedFrames_; }

    // A captured frame has been drawn (not yet presented); `pictureNumber`
    // is its output frame (CaptureClock::outputFrame), which names its
    // picture file. Queues its
    // read-back, or reads it at once when the source refuses (after the
    // frames still in flight, so the order holds). Waits when the ring is
    // full. A frame that cannot be read, or a source whose frames changed
    // size, fails the recording. Drawing thread.
    void frameDrawn(int32_t pictureNumber);

    // True once the writer has failed (the run may stop early).
    bool failed() const { return failed_.load(std::memory_order_relaxed); }

    // Collects the frames still in flight, stops the writer and completes
    // the files. 0, or -1 with error() set (the video file and the
    // soundtrack are then removed; pictures already written stay).
    int finish();

    // Stops the writer and removes the video file and soundtrack being
    // written (pictures already written stay). For an early end. Before a
    // successful start() it also removes the folders prepare() created
    // (empty ones only), so a failed start-up leaves nothing.
    void abandon();

    // True between start() and finish() or abandon(): a recording that an
    // early end would cut short.
    bool unfinished() const { return started_ && !finished_; }

    const char* error() const { return error_.c_str(); }
    const RecordingTotals& totals() const { return totals_; }

private:
    // The folders creating `dir` would make (those not there yet), deepest
    // first; removed again, when still empty, by removeCreatedFolders.
    void noteFoldersToCreate(const std::string& dir);
    void removeCreatedFolders();
    void collectOldest();
    void writerLoop();
    void fail(const std::string& message);

    MediaBackend* media_;
    RecordingPlan plan_;
    FrameSource* source_ = nullptr;
    FrameFormat format_;           // the source's frames at start()
    int64_t firstIteration_ = 0;   // the run's iteration that draws the first captured frame
    int64_t plannedFrames_ = 0;
    std::unique_ptr<VideoWriter> video_;
    Soundtrack soundtrack_;
    bool hasSoundtrack_ = false;
    WavWriter wav_;
    std::unique_ptr<FrameRing> ring_;
    std::vector<int16_t> soundChunk_;  // one output frame of sound (writer thread)

    // Read-backs in flight (drawing thread).
    static constexpr int kMaxSlots = 8;
    int readbackSlots_ = 0;
    int64_t issued_ = 0;
    int64_t collected_ = 0;
    int32_t inFlightFrame_[kMaxSlots] = {};
    int64_t outputIndex_ = 0;

    std::thread writer_;
    std::atomic<bool> failed_{false};
    // Written once, by whichever thread fails first (see fail()); read
    // after the writer is joined.
    std::string error_;
    RecordingTotals totals_;
    std::vector<std::filesystem::path> createdFolders_;
    bool started_ = false;
    bool begun_ = false;  // start() succeeded once
    bool finished_ = false;
};

}  // namespace orv
