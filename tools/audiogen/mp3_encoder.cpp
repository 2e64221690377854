// LAME glue; see mp3_encoder.h.
#include "mp3_encoder.h"

#include "music_plan.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace orv::audiogen {

namespace {
// Lets the unique_ptr close the encoder on each return path, including the early error returns.
struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
} // namespace

std::vector<std::uint8_t> encodeMp3(const std::vector<float>& stereo) {
    std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
    if (!lame) {
        return {};
    }
    lame_global_flags* g = lame.get();
    lame_set_in_samplerate(g, kSampleRate);
    lame_set_out_samplerate(g, kSampleRate);
    lame_set_num_channels(g, 2);
    lame_set_mode(g, JOINT_STEREO);
    lame_set_VBR(g, vbr_off);
    lame_set_brate(g, 160);
    lame_set_quality(g, 5);
    lame_set_bWriteVbrTag(g, 1);
    // The settings above take effect here, so they must all be made before this call, and no
    // samples may be encoded until it succeeds.
    if (lame_init_params(g) < 0) {
        return {};
    }

    const std::size_t frames = stereo.size() / 2;
    std::vector<std::uint8_t> mp3;
    mp3.reserve(frames / 3);
    constexpr std::size_t kChunk = 8192;
    std::vector<short> left(kChunk), right(kChunk);
    // LAME's worst case for one call is 1.25 bytes per sample plus 7200, here 17440 bytes. Raising
    // kChunk scales this along with it.
    std::vector<unsigned char> buffer(kChunk * 5 / 4 + 7200);
    for (std::size_t at = 0; at < frames; at += kChunk) {
        const std::size_t n = std::min(kChunk, frames - at);
        for (std::size_t i = 0; i < n; ++i) {
            // Clamped before scaling because 1.2 would become 39320, beyond what a short holds.
            // Full scale maps to 32767 and -32767.
            const float l = std::clamp(stereo[2 * (at + i)], -1.0f, 1.0f);
            const float r = std::clamp(stereo[2 * (at + i) + 1], -1.0f, 1.0f);
            left[i] = short(std::lround(l * 32767.0f));
            right[i] = short(std::lround(r * 32767.0f));
        }
        const int written = lame_encode_buffer(g, left.data(), right.data(), int(n), buffer.data(),
                                               int(buffer.size()));
        // Negative means an error. Zero is normal: LAME holds samples back until it has a whole
        // frame, and the insert then adds nothing.
        if (written < 0) {
            return {};
        }
        mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + written);
    }
    // Pushes out the samples LAME still holds, padded to a full frame. Without it the end of the
    // music would be lost.
    const int tail = lame_encode_flush(g, buffer.data(), int(buffer.size()));
    if (tail < 0) {
        return {};
    }
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + tail);

    // The encoder reserved the first frame for the tag; fill it in now that
    // the delay and padding are known.
    unsigned char tag[2880];
    const std::size_t tagSize = lame_get_lametag_frame(g, tag, sizeof tag);
    if (tagSize == 0 || tagSize > mp3.size()) {
        return {};
    }
    // Overwrites the reserved frame in place; inserting the tag instead would leave the
    // placeholder in the stream and shift all later frames.
    std::copy(tag, tag + tagSize, mp3.begin());
    return mp3;
}

} // namespace orv::audiogen
