// Memory reader -> demuxer -> decoder -> resampler.
#include "record/ffmpeg/ffmpeg_audio_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

#include "record/media_backend.h"

namespace orv::ffmpeg {

namespace {

// Compressed bytes in memory become interleaved 16-bit stereo here. decodeAudio opens the
// container over readMemory and seekMemory, sends the packets of one audio stream to the codec,
// and drain passes the frames that come out to appendConverted, which lengthens *out. At the end
// the decoder is flushed before the resampler, because the decoder's last frames still have to go
// through the resampler. A Decode object holds the FFmpeg objects, so an early return frees
// whatever exists by then.
constexpr int kReadBufferBytes = 32768;

// The file as libavformat's reader sees it; every read is bounded by size.
struct MemoryReader {
    const uint8_t* data;
    int64_t size;
    int64_t position;
};

int readMemory(void* opaque, uint8_t* buffer, int size) {
    auto* r = static_cast<MemoryReader*>(opaque);
    const int64_t left = r->size - r->position;
    // libavformat expects AVERROR_EOF at the end, not a count of 0. A 40000-byte file read in
    // steps of 32768 gives 32768, then 7232, then this.
    if (left <= 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(buffer, r->data + r->position, static_cast<size_t>(n));
    r->position += n;
    return n;
}

int64_t seekMemory(void* opaque, int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(opaque);
    // AVSEEK_SIZE is a question about the length, so the position must stay where it is.
    if (whence & AVSEEK_SIZE) return r->size;
    int64_t target = offset;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: break;
        case SEEK_CUR: target += r->position; break;
        case SEEK_END: target += r->size; break;
        default: return -1;
    }
    // A target equal to size is allowed: it is the end of the file, and the next read reports it.
    if (target < 0 || target > r->size) return -1;
    r->position = target;
    return target;
}

// Everything one decode owns, released in one place.
struct Decode {
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    ~Decode() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        // The buffer is freed through io because libavformat may have replaced the one first
        // allocated. Closing the format leaves io alone, as it was supplied by the caller.
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

// Converts `frame` (null: flushes the resampler) and appends to out.
bool appendConverted(SwrContext* resampler, const AVFrame* frame, std::vector<int16_t>* out) {
    const int inSamples = frame ? frame->nb_samples : 0;
    // This is an upper bound that counts samples still held in the resampler, so out is grown to
    // it first and cut back to the number really made.
    const int room = swr_get_out_samples(resampler, inSamples);
    if (room < 0) return false;
    if (room == 0) return true;
    const size_t at = out->size();
    out->resize(at + static_cast<size_t>(room) * kRecordChannels);
    // The pointer is taken after the resize, which may move the storage; only the index `at`
    // survives it.
    uint8_t* target = reinterpret_cast<uint8_t*>(out->data() + at);
    const int made = swr_convert(resampler, &target, room, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                 inSamples);
    if (made < 0) return false;
    out->resize(at + static_cast<size_t>(made) * kRecordChannels);
    return true;
}

bool drain(Decode& d, std::vector<int16_t>* out) {
    for (;;) {
        const int got = avcodec_receive_frame(d.codec, d.frame);
        // EAGAIN means the decoder wants another packet and EOF that a flush is complete; both are
        // a normal end of this round.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        const bool ok = appendConverted(d.resampler, d.frame, out);
        av_frame_unref(d.frame);
        if (!ok) return false;
    }
}

}  // namespace

int decodeAudio(const uint8_t* data, size_t size, std::vector<int16_t>* out) {
    out->clear();
    if (!data || size == 0) return -1;
    // Declared before d, so it is destroyed after it: io keeps a pointer to this reader.
    MemoryReader reader{data, static_cast<int64_t>(size), 0};
    Decode d;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kReadBufferBytes));
    if (!buffer) return -1;
    d.io = avio_alloc_context(buffer, kReadBufferBytes, 0, &reader, readMemory, nullptr, seekMemory);
    if (!d.io) {
        // With no io to hold it, the buffer is not yet covered by Decode's destructor.
        av_free(buffer);
        return -1;
    }
    d.format = avformat_alloc_context();
    if (!d.format) return -1;
    d.format->pb = d.io;
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&d.format, nullptr, nullptr, nullptr) < 0) return -1;  // frees format
    if (avformat_find_stream_info(d.format, nullptr) < 0) return -1;
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return -1;
    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec || avcodec_parameters_to_context(d.codec, d.format->streams[stream]->codecpar) < 0) return -1;
    if (avcodec_open2(d.codec, decoder, nullptr) < 0) return -1;
    // Some files give only a channel count; the resampler needs a real layout, so the usual one
    // for that count is assumed.
    if (d.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&d.codec->ch_layout, d.codec->ch_layout.nb_channels);

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&d.resampler, &stereo, AV_SAMPLE_FMT_S16, kRecordRate, &d.codec->ch_layout,
                            d.codec->sample_fmt, d.codec->sample_rate, 0, nullptr) < 0)
        return -1;
    // The live mixer copies a mono sound to both channels unchanged; the
    // resampler's own upmix would place it 3 dB lower in each.
    static constexpr double kMonoToBoth[2] = {1.0, 1.0};
    // The matrix has to be set before swr_init, which fixes the conversion.
    if (d.codec->ch_layout.nb_channels == 1 && swr_set_matrix(d.resampler, kMonoToBoth, 1) < 0) return -1;
    if (swr_init(d.resampler) < 0) return -1;
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.packet || !d.frame) return -1;

    bool ok = true;
    // A negative result ends the loop at the end of the file and on a read error alike; sound
    // decoded before it is kept.
    while (ok && av_read_frame(d.format, d.packet) >= 0) {
        if (d.packet->stream_index == stream) {
            // A damaged packet is skipped, as a player would.
            if (avcodec_send_packet(d.codec, d.packet) >= 0) ok = drain(d, out);
        }
        av_packet_unref(d.packet);
    }
    // A null packet switches the decoder to draining, which brings out the frames it still holds
    // back.
    if (ok && avcodec_send_packet(d.codec, nullptr) >= 0) ok = drain(d, out);
    if (ok) ok = appendConverted(d.resampler, nullptr, out);
    if (!ok || out->empty()) {
        out->clear();
        return -1;
    }
    return 0;
}

}  // namespace orv::ffmpeg
