// Decoding and parsing for measurement; see sound_reading.h.
#include "sound_reading.h"

#include <mpg123.h>

#include <fstream>
#include <iterator>

namespace orv::audiogen {

// Turns sound files into float samples for measurement. readFileBytes loads the bytes; decodeMp3
// feeds them whole to mpg123, and parseWav16 walks the RIFF chunks through the le16 and le32
// helpers. Neither parser throws on bad input by design: decodeMp3 leaves ok false, parseWav16
// fills error, so callers test that before using the samples.
DecodedMp3 decodeMp3(const std::vector<std::uint8_t>& bytes) {
    DecodedMp3 d;
    mpg123_init();
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    if (h == nullptr) {
        return d;
    }
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO | MPG123_MONO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(h) == MPG123_OK && mpg123_feed(h, bytes.data(), bytes.size()) == MPG123_OK) {
        std::vector<unsigned char> buffer(1 << 16);
        // Room for the frames a 160 kb/s stream of this size holds, plus
        // slack (a lower rate only makes the vectors grow once or twice).
        const size_t expected = bytes.size() / 20000 * 44100 + 44100;
        d.left.reserve(expected);
        d.right.reserve(expected);
        for (;;) {
            size_t got = 0;
            const int r = mpg123_read(h, buffer.data(), buffer.size(), &got);
            // The format notice comes before the first samples. Without the continue, the end test
            // below would take it for the end and no audio would be kept.
            if (r == MPG123_NEW_FORMAT) {
                int encoding = 0;
                mpg123_getformat(h, &d.rate, &d.channels, &encoding);
                continue;
            }
            const float* f = reinterpret_cast<const float*>(buffer.data());
            const size_t n = got / sizeof(float);
            const size_t step = d.channels > 0 ? size_t(d.channels) : 1;
            // Stereo steps by 2 and takes f[i] and f[i + 1]; mono steps by 1, so both vectors get
            // the same sample.
            for (size_t i = 0; d.channels > 0 && i + step <= n; i += step) {
                d.left.push_back(f[i]);
                d.right.push_back(f[i + step - 1]);
            }
            // Tested after the copy, because the read that reports the end can still deliver
            // samples.
            if (r != MPG123_OK) {
                break; // MPG123_NEED_MORE: the whole file was fed, so this is the end
            }
        }
        mpg123_frameinfo info{};
        if (mpg123_info(h, &info) == MPG123_OK) {
            d.mpegVersion = info.version == MPG123_1_0 ? 1 : info.version == MPG123_2_0 ? 2 : 3;
            d.layer = info.layer;
            d.bitrateKbps = info.bitrate;
            d.constantBitrate = info.vbr == MPG123_CBR;
            d.ok = !d.left.empty();
        }
    }
    mpg123_delete(h);
    return d;
}

namespace {

// Little-endian: bytes 44 AC 00 00 (hex) give 44100. The caller must make sure that at + 3 is
// inside the vector.
std::uint32_t le32(const std::vector<std::uint8_t>& b, size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

} // namespace

PcmSound parseWav16(const std::vector<std::uint8_t>& b) {
    PcmSound w;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        w.error = "not a RIFF WAVE file";
        return w;
    }
    // The RIFF size counts everything after its own first 8 bytes; the 12-byte check above keeps
    // the subtraction from wrapping.
    if (le32(b, 4) != b.size() - 8) {
        w.error = "RIFF size disagrees with the file size";
        return w;
    }
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const std::uint32_t size = le32(b, at + 4);
        // Written as a subtraction so a huge size cannot overflow; the loop condition keeps the
        // right side from going below zero.
        if (size > b.size() - at - 8) {
            w.error = "chunk '" + id + "' runs past the end";
            return w;
        }
        if (id == "fmt ") {
            // The size test comes first: 16 bytes of body cover every field read below, up to at +
            // 23.
            if (size < 16 || le16(b, at + 8) != 1 || le16(b, at + 22) != 16) {
                w.error = "not 16-bit PCM";
                return w;
            }
            w.channels = le16(b, at + 10);
            const std::uint32_t rate = le32(b, at + 12);
            // In 64 bits: a wild rate must not wrap round to the byte rate given.
            if (w.channels < 1 || rate < 1 || le32(b, at + 16) != std::uint64_t(rate) * w.channels * 2 ||
                le16(b, at + 20) != w.channels * 2) {
                w.error = "byte rate or block align disagree with the format";
                return w;
            }
            w.rate = int(rate); // below 2^31: the byte rate, twice it, fits 32 bits
            haveFormat = true;
        } else if (id == "data") {
            // haveFormat must be tested first, since without a format channels is 0 and the
            // remainder would divide by zero.
            if (!haveFormat || size % std::uint32_t(2 * w.channels) != 0) {
                w.error = "data before the format, or not whole frames";
                return w;
            }
            const size_t frame = size_t(2 * w.channels);
            for (size_t i = 0; i < size; i += frame) {
                float sum = 0.0f;
                for (int c = 0; c < w.channels; ++c) {
                    // The int16 cast restores the sign: 0x8000 becomes -32768 and so -1.0, while
                    // 32767 stays just below 1.
                    sum += float(std::int16_t(le16(b, at + 8 + i + size_t(2 * c)))) / 32768.0f;
                }
                w.mono.push_back(sum / float(w.channels));
            }
            return w;
        }
        // Chunks are padded to even length: a 5-byte body advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    w.error = "no data chunk";
    return w;
}

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace orv::audiogen
