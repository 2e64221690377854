// Encoders, scaler, sample queue and muxer of one video file.
#include "record/ffmpeg/ffmpeg_video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <string>

#include "base/native_files.h"

namespace orv::ffmpeg {

namespace {

// Pictures and sound pass through two encoders into one muxer. open builds the encoders and their
// buffers, then creates the temporary file and writes its header. writePicture converts and
// encodes a picture at once, while writeSound queues samples until sendSound can cut whole encoder
// frames from them. Both meet in encode, which moves finished packets to the muxer through the
// shared packet_. finish empties the queue and both encoders before the trailer, the close and the
// rename; if a step fails, abandon frees everything and removes the temporary file.
constexpr const char* kX264Preset = "veryfast";
constexpr const char* kX264Crf = "18";
constexpr int64_t kAacBitRate = 192000;

std::string avText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// open_ is true only from a successful open until finish, discard or another open, and the writing
// calls check it. A failed writePicture or writeSound leaves the file open with the reason in
// error_; the temporary file goes when the writer is finished, discarded, reopened or destroyed.
class FfmpegVideoWriter final : public VideoWriter {
public:
    ~FfmpegVideoWriter() override { discard(); }

    int open(const char* path, const VideoSettings& settings) override {
        // This must run before the paths change, since abandon removes the file that temporary_
        // names at that moment.
        discard();
        path_ = path ? path : "";
        temporary_ = path_ + ".part";
        settings_ = settings;
        // The type comes from the final path: "out.mp4" is written as "out.mp4.part", whose ending
        // says nothing. For the same reason the muxer is named explicitly below.
        const VideoFileType type = videoFileType(path_.c_str());
        if (type == kUnknownVideo) return fail(path_ + ": unknown video type (use .mp4 or .mkv)");
        lossless_ = type == kMkvVideo;
        const char* muxer = lossless_ ? "matroska" : "mp4";

        int r = avformat_alloc_output_context2(&format_, nullptr, muxer, temporary_.c_str());
        if (r < 0 || !format_) return fail("cannot set up the " + std::string(muxer) + " muxer");
        // The encoders start before the file is created, so a missing encoder leaves nothing on
        // disk, and the header needs the stream parameters they fill in.
        if (openVideo() != 0 || openAudio() != 0) return abandon();
        r = avio_open(&format_->pb, temporary_.c_str(), AVIO_FLAG_WRITE);
        if (r < 0) {
            fail(path_ + ": cannot write (" + avText(r) + ")");
            return abandon();
        }
        // Set only once the file has been opened, because abandon deletes temporary_ on the
        // strength of this flag.
        fileCreated_ = true;
        AVDictionary* options = nullptr;
        // Moves the MP4 index to the front of the file, so playback can start before the whole
        // file has arrived. The muxer does it while writing the trailer.
        if (!lossless_) av_dict_set(&options, "movflags", "+faststart", 0);
        r = avformat_write_header(format_, &options);
        // The muxer leaves options it did not use in the dictionary, so it is freed on success and
        // failure alike.
        av_dict_free(&options);
        if (r < 0) {
            fail(path_ + ": cannot write the header (" + avText(r) + ")");
            return abandon();
        }
        open_ = true;
        return 0;
    }

    int writePicture(const uint8_t* rgba, int64_t index) override {
        if (!open_) return fail("video file not open");
        // The encoder may still hold a reference to the previous picture's buffer; this gives
        // picture_ a fresh one in that case, so the pending picture is not overwritten.
        if (av_frame_make_writable(picture_) < 0) return fail("out of memory");
        const uint8_t* source[1] = {rgba};
        // Rows are packed without padding, 4 bytes a pixel: a width of 640 gives 2560 bytes.
        const int stride[1] = {settings_.width * 4};
        sws_scale(scaler_, source, stride, 0, settings_.height, picture_->data, picture_->linesize);
        // Counted in units of the time base, one picture long: at 25/1, index 50 is shown at 2
        // seconds.
        picture_->pts = index;
        return encode(videoCodec_, videoStream_, picture_);
    }

    int writeSound(const int16_t* samples, int64_t frames) override {
        if (!open_) return fail("video file not open");
        void* planes[1] = {const_cast<int16_t*>(samples)};
        // frames counts left and right pairs, not single values. The queue grows by itself when it
        // is full, so a short count means that memory ran out.
        if (av_audio_fifo_write(fifo_, planes, static_cast<int>(frames)) < frames) return fail("out of memory");
        return sendSound(false);
    }

    int finish() override {
        if (!open_) return fail("video file not open");
        // The order matters: the queued rest of the sound must reach its encoder before that
        // encoder is flushed, and both must be empty before the trailer. Each step runs only if
        // the ones before it succeeded, so error_ keeps the first failure.
        int r = sendSound(true);
        if (r == 0) r = encode(videoCodec_, videoStream_, nullptr);
        if (r == 0) r = encode(audioCodec_, audioStream_, nullptr);
        if (r == 0) {
            const int t = av_write_trailer(format_);
            if (t < 0) r = fail(path_ + ": cannot complete the file (" + avText(t) + ")");
        }
        // Closing writes out what is still buffered, so a late write error shows up here, before
        // the rename can touch the final path.
        if (r == 0 && avio_closep(&format_->pb) < 0) r = fail(path_ + ": cannot close");
        if (r == 0 && !replaceFile(temporary_.c_str(), path_.c_str())) r = fail(path_ + ": cannot rename into place");
        if (r != 0) return abandon();
        // The temporary name no longer stands for this writer's file, so a later discard or the
        // destructor must not delete it.
        fileCreated_ = false;
        release();
        return 0;
    }

    void discard() override { abandon(); }

    const char* error() const override { return error_.c_str(); }

private:
    int openVideo() {
        const AVCodec* codec = lossless_ ? avcodec_find_encoder(AV_CODEC_ID_FFV1) : avcodec_find_encoder_by_name("libx264");
        if (!codec) return fail(lossless_ ? "no FFV1 encoder" : "no H.264 encoder (libx264)");
        videoStream_ = avformat_new_stream(format_, nullptr);
        videoCodec_ = avcodec_alloc_context3(codec);
        if (!videoStream_ || !videoCodec_) return fail("out of memory");
        videoCodec_->width = settings_.width;
        videoCodec_->height = settings_.height;
        // The time base is the frame rate turned over: 25/1 gives units of 1/25 second.
        videoCodec_->time_base = AVRational{settings_.rateDenominator, settings_.rateNumerator};
        videoCodec_->framerate = AVRational{settings_.rateNumerator, settings_.rateDenominator};
        videoCodec_->pix_fmt = lossless_ ? AV_PIX_FMT_0RGB32 : AV_PIX_FMT_YUV420P;
        if (lossless_) {
            videoCodec_->level = 3;  // FFV1 version 3: sliced, multithreaded
            av_opt_set_int(videoCodec_->priv_data, "slicecrc", 0, 0);
        } else {
            av_opt_set(videoCodec_->priv_data, "preset", kX264Preset, 0);
            av_opt_set(videoCodec_->priv_data, "crf", kX264Crf, 0);
            videoCodec_->gop_size = 250;
        }
        // These containers keep the codec setup once in their header instead of in the stream. The
        // flag has to be set before the encoder is opened.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) videoCodec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        videoCodec_->thread_count = 0;  // the encoder's own choice
        int r = avcodec_open2(videoCodec_, codec, nullptr);
        if (r < 0) return fail("cannot start the video encoder (" + avText(r) + ")");
        // Copied after the encoder is opened, since opening is what produces the setup data the
        // header stores.
        if (avcodec_parameters_from_context(videoStream_->codecpar, videoCodec_) < 0) return fail("out of memory");
        // Only a request: writing the header may change the stream's time base, which is why
        // encode rescales each packet.
        videoStream_->time_base = videoCodec_->time_base;
        videoStream_->avg_frame_rate = videoCodec_->framerate;
        videoStream_->r_frame_rate = videoCodec_->framerate;

        picture_ = av_frame_alloc();
        if (!picture_) return fail("out of memory");
        picture_->format = videoCodec_->pix_fmt;
        picture_->width = settings_.width;
        picture_->height = settings_.height;
        // Rows may be padded for alignment, so the scaler is given linesize and not the width.
        if (av_frame_get_buffer(picture_, 0) < 0) return fail("out of memory");
        // Colour conversion: exact channel reordering for the lossless file;
        // for H.264, RGB to limited-range BT.601 4:2:0 with accurate rounding.
        scaler_ = sws_getContext(settings_.width, settings_.height, AV_PIX_FMT_RGBA, settings_.width, settings_.height,
                                 videoCodec_->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP,
                                 nullptr, nullptr, nullptr);
        if (!scaler_) return fail("cannot set up the colour conversion");
        packet_ = av_packet_alloc();
        return packet_ ? 0 : fail("out of memory");
    }

    int openAudio() {
        const AVCodec* codec = avcodec_find_encoder(lossless_ ? AV_CODEC_ID_FLAC : AV_CODEC_ID_AAC);
        if (!codec) return fail(lossless_ ? "no FLAC encoder" : "no AAC encoder");
        audioStream_ = avformat_new_stream(format_, nullptr);
        audioCodec_ = avcodec_alloc_context3(codec);
        if (!audioStream_ || !audioCodec_) return fail("out of memory");
        audioCodec_->sample_rate = kRecordRate;
        audioCodec_->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        // FLAC takes the queue's interleaved 16-bit samples as they are; AAC wants floats with one
        // plane per channel, which sendSound makes.
        audioCodec_->sample_fmt = lossless_ ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
        audioCodec_->time_base = AVRational{1, kRecordRate};
        if (!lossless_) audioCodec_->bit_rate = kAacBitRate;
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) audioCodec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int r = avcodec_open2(audioCodec_, codec, nullptr);
        if (r < 0) return fail("cannot start the audio encoder (" + avText(r) + ")");
        if (avcodec_parameters_from_context(audioStream_->codecpar, audioCodec_) < 0) return fail("out of memory");
        audioStream_->time_base = audioCodec_->time_base;
        // A frame size of 0 means that the encoder accepts any length, so a fixed one is chosen.
        frameSize_ = audioCodec_->frame_size > 0 ? audioCodec_->frame_size : 4096;
        fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, kRecordChannels, frameSize_ * 4);
        sound_ = av_frame_alloc();
        if (!fifo_ || !sound_) return fail("out of memory");
        sound_->format = audioCodec_->sample_fmt;
        sound_->ch_layout = audioCodec_->ch_layout;
        // The buffer is sized from this count, so it has to be set before av_frame_get_buffer.
        // sendSound may lower it later but never goes above it.
        sound_->nb_samples = frameSize_;
        sound_->sample_rate = kRecordRate;
        if (av_frame_get_buffer(sound_, 0) < 0) return fail("out of memory");
        staging_ = static_cast<int16_t*>(av_malloc(sizeof(int16_t) * kRecordChannels * frameSize_));
        return staging_ ? 0 : fail("out of memory");
    }

    // Encodes whole encoder frames from the queue; at the end, the rest too.
    int sendSound(bool last) {
        for (;;) {
            const int queued = av_audio_fifo_size(fifo_);
            // With a frame size of 1024 and 1764 queued, one frame goes out and 740 wait for more
            // sound. When last is set, those 740 follow as a short frame, which encoders accept
            // only at the end.
            if (queued == 0 || (queued < frameSize_ && !last)) return 0;
            const int n = queued < frameSize_ ? queued : frameSize_;
            if (av_frame_make_writable(sound_) < 0) return fail("out of memory");
            sound_->nb_samples = n;
            if (lossless_) {
                void* planes[1] = {sound_->data[0]};
                av_audio_fifo_read(fifo_, planes, n);
            } else {
                void* planes[1] = {staging_};
                av_audio_fifo_read(fifo_, planes, n);
                auto* left = reinterpret_cast<float*>(sound_->data[0]);
                auto* right = reinterpret_cast<float*>(sound_->data[1]);
                for (int i = 0; i < n; ++i) {
                    // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
                    left[i] = staging_[2 * i] / 32768.0f;
                    right[i] = staging_[2 * i + 1] / 32768.0f;
                }
            }
            // Time is the number of samples sent so far: full frames of 1024 start at 0, 1024,
            // 2048, with no gap or overlap.
            sound_->pts = soundPts_;
            soundPts_ += n;
            if (encode(audioCodec_, audioStream_, sound_) != 0) return -1;
        }
    }

    // Sends one frame (null: flush) and writes every packet that comes out.
    int encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        int r = avcodec_send_frame(codec, frame);
        if (r < 0) return fail("encoder failed (" + avText(r) + ")");
        for (;;) {
            r = avcodec_receive_packet(codec, packet_);
            // EAGAIN asks for another frame and EOF ends a flush. Since packets are taken until
            // one of them comes, the next avcodec_send_frame finds room.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
            if (r < 0) return fail("encoder failed (" + avText(r) + ")");
            // For example, picture 50 at 25/1 becomes 2000 in a stream that counts milliseconds.
            av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
            packet_->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves packet_ blank, so no unref is
            // needed. It may hold packets back to put sound and pictures in time order.
            r = av_interleaved_write_frame(format_, packet_);
            if (r < 0) return fail(path_ + ": cannot write (" + avText(r) + ")");
        }
    }

    int fail(const std::string& message) {
        error_ = message;
        return -1;
    }

    // Frees everything and removes the unfinished file; -1.
    int abandon() {
        // The file is closed before it is removed, and before release, because freeing the format
        // context does not close pb.
        if (format_ && format_->pb) avio_closep(&format_->pb);
        if (fileCreated_) removeFile(temporary_.c_str());
        fileCreated_ = false;
        release();
        return -1;
    }

    // Works on a half-built writer, since each pointer is null or owned, and leaves it ready for
    // another open. It does not close the output file; the callers do that first.
    void release() {
        open_ = false;
        avcodec_free_context(&videoCodec_);
        avcodec_free_context(&audioCodec_);
        if (format_) avformat_free_context(format_);
        format_ = nullptr;
        // The streams belong to the format context and went with it, so they are only cleared.
        videoStream_ = audioStream_ = nullptr;
        sws_freeContext(scaler_);
        scaler_ = nullptr;
        av_frame_free(&picture_);
        av_frame_free(&sound_);
        av_packet_free(&packet_);
        if (fifo_) av_audio_fifo_free(fifo_);
        fifo_ = nullptr;
        av_freep(&staging_);
        soundPts_ = 0;
    }

    std::string path_, temporary_, error_;
    VideoSettings settings_;
    bool lossless_ = false;
    bool open_ = false;
    bool fileCreated_ = false;
    AVFormatContext* format_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVCodecContext* videoCodec_ = nullptr;
    AVCodecContext* audioCodec_ = nullptr;
    SwsContext* scaler_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVFrame* sound_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    // Room for one encoder frame of interleaved samples on their way to the separate float planes.
    int16_t* staging_ = nullptr;
    int frameSize_ = 1024;
    int64_t soundPts_ = 0;
};

}  // namespace

std::unique_ptr<VideoWriter> createVideoWriter() { return std::make_unique<FfmpegVideoWriter>(); }

}  // namespace orv::ffmpeg
