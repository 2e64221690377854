// Decoding a whole audio file held in memory with FFmpeg: the container is
// read through a memory reader, every packet decoded, and the sound
// resampled to 44100 Hz stereo 16-bit (mono copied to both channels at
// full level, as the live mixer does). libavformat takes an MP3's encoder
// delay and padding from its gapless tag and the decoder drops them, so
// sample 0 is the first sample of the music as encoded, as the live sound
// library plays it. Any thread; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::ffmpeg {

// 0, or -1 for data that holds no decodable audio (*out is then empty).
int decodeAudio(const uint8_t* data, size_t size, std::vector<int16_t>* out);

}  // namespace orv::ffmpeg
