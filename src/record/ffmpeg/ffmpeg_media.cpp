// The FFmpeg media back end: hands out writers and decodes audio. FFmpeg's
// own log is limited to errors, so a recorded run stays quiet.
#include "record/ffmpeg/ffmpeg_media.h"

extern "C" {
#include <libavutil/log.h>
}

#include "record/ffmpeg/ffmpeg_audio_decoder.h"
#include "record/ffmpeg/ffmpeg_video_writer.h"

namespace orv {

namespace {

class FfmpegMedia final : public MediaBackend {
public:
    FfmpegMedia() { av_log_set_level(AV_LOG_ERROR); }
    std::unique_ptr<VideoWriter> createVideoWriter() override { return ffmpeg::createVideoWriter(); }
    int decodeAudio(const uint8_t* data, size_t size, std::vector<int16_t>* out) override {
        return ffmpeg::decodeAudio(data, size, out);
    }
};

}  // namespace

MediaBackend* ffmpegMediaBackend() {
    static FfmpegMedia media;
    return &media;
}

}  // namespace orv
