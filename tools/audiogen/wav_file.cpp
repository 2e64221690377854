// WAV writing; see wav_file.h.
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv::audiogen {

namespace {
// Builds a complete WAV file in memory. makeWav16 sizes the buffer once, then the writer fills it
// front to back, so the order of the calls is the file layout. The writer does not check bounds:
// the bytes written must match the 44 plus dataBytes allocated.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out_[pos_++] = std::uint8_t(v >> (8 * i));
        }
    }
    void u16(std::uint16_t v) {
        out_[pos_++] = std::uint8_t(v);
        out_[pos_++] = std::uint8_t(v >> 8);
    }
    void tag(const char (&t)[5]) {
        std::memcpy(out_.data() + pos_, t, 4);
        pos_ += 4;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t pos_ = 0;
};
} // namespace

std::vector<std::uint8_t> makeWav16(const std::vector<float>& samples, int channels, int sampleRate) {
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    std::vector<std::uint8_t> out(44 + std::size_t(dataBytes));
    ByteWriter w(out);
    w.tag("RIFF");
    // Counts what follows this field: 44 header bytes less the first 8.
    w.u32(36 + dataBytes);
    w.tag("WAVE");
    w.tag("fmt ");
    w.u32(16);
    w.u16(1); // PCM
    w.u16(std::uint16_t(channels));
    w.u32(std::uint32_t(sampleRate));
    w.u32(std::uint32_t(sampleRate * channels * 2));
    w.u16(std::uint16_t(channels * 2));
    w.u16(16);
    w.tag("data");
    w.u32(dataBytes);
    for (float s : samples) {
        // Clamping first keeps the result within -32767 to 32767, so the narrowing cannot wrap.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        w.u16(std::uint16_t(std::int16_t(v)));
    }
    return out;
}

} // namespace orv::audiogen
