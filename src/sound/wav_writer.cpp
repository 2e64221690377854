// RIFF/WAVE, little-endian; see wav_writer.h.
#include "sound/wav_writer.h"

#include <algorithm>

#include "base/native_files.h"

namespace orv {

namespace {

// The RIFF size (36 + data) must fit 32 bits.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFu - 36;

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void makeWavHeader(int channels, int rate, uint32_t dataBytes, uint8_t out[kWavHeaderBytes]) {
    // Samples are two bytes each, so stereo gives a block of 4 bytes and, at 44100 Hz, a byte rate
    // of 176400.
    const uint32_t blockAlign = static_cast<uint32_t>(channels) * 2;
    std::copy_n("RIFF", 4, out);
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the data.
    put32(out + 4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, out + 8);
    put32(out + 16, 16);
    put16(out + 20, 1);  // PCM
    put16(out + 22, static_cast<uint32_t>(channels));
    put32(out + 24, static_cast<uint32_t>(rate));
    put32(out + 28, static_cast<uint32_t>(rate) * blockAlign);
    put16(out + 32, blockAlign);
    put16(out + 34, 16);
    std::copy_n("data", 4, out + 36);
    put32(out + 40, dataBytes);
}

std::vector<uint8_t> makeWavFile(const int16_t* samples, size_t count, int channels, int rate) {
    std::vector<uint8_t> out;
    const uint64_t dataBytes = static_cast<uint64_t>(count) * 2;
    // Checked in 64 bits, before the size is narrowed to the header's 32-bit fields.
    if (dataBytes > kMaxDataBytes) return out;
    out.resize(kWavHeaderBytes + static_cast<size_t>(dataBytes));
    makeWavHeader(channels, rate, static_cast<uint32_t>(dataBytes), out.data());
    uint8_t* p = out.data() + kWavHeaderBytes;
    // Writing byte by byte puts the low byte first: -2 is 0xFFFE and is stored as FE FF.
    for (size_t i = 0; i < count; ++i, p += 2) put16(p, static_cast<uint16_t>(samples[i]));
    return out;
}

WavWriter::~WavWriter() { discard(); }

int WavWriter::open(const char* path, int channels, int rate) {
    // Must come before path_ changes, because discard() derives the name of the file it removes
    // from path_.
    discard();
    path_ = path ? path : "";
    if (path_.empty() || channels <= 0 || rate <= 0) return -1;
    file_ = openFile((path_ + ".part").c_str(), "wb");
    if (!file_) return -1;
    channels_ = channels;
    rate_ = rate;
    uint8_t h[kWavHeaderBytes];
    // A header with data size 0 holds the first 44 bytes, so samples can follow at once; finish()
    // overwrites it when the length is known.
    makeWavHeader(channels_, rate_, 0, h);
    frames_ = 0;
    failed_ = std::fwrite(h, 1, sizeof h, file_) != sizeof h;
    return failed_ ? -1 : 0;
}

int WavWriter::append(const int16_t* samples, int64_t frames) {
    if (!file_ || failed_) return -1;
    // The file is little-endian, as is every machine this builds for.
    const size_t values = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
    // A short write is remembered: later appends are refused and finish() removes the file instead
    // of renaming it.
    if (std::fwrite(samples, sizeof(int16_t), values, file_) != values) failed_ = true;
    frames_ += frames;
    return failed_ ? -1 : 0;
}

int WavWriter::finish() {
    if (!file_) return -1;
    const uint64_t dataBytes = static_cast<uint64_t>(frames_) * static_cast<uint64_t>(channels_) * 2;
    uint8_t h[kWavHeaderBytes];
    makeWavHeader(channels_, rate_, static_cast<uint32_t>(dataBytes), h);
    // The size test precedes the write, so a header whose 32-bit size was cut short never reaches
    // the file.
    const bool ok = !failed_ && dataBytes <= kMaxDataBytes && std::fseek(file_, 0, SEEK_SET) == 0 &&
                    std::fwrite(h, 1, sizeof h, file_) == sizeof h;
    // Closing flushes buffered samples, so a full disk may show only here; the result therefore
    // decides whether the file is renamed.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    const std::string temporary = path_ + ".part";
    if (!ok || !closed || !replaceFile(temporary.c_str(), path_.c_str())) {
        removeFile(temporary.c_str());
        return -1;
    }
    return 0;
}

void WavWriter::discard() {
    // finish() clears file_, so the destructor leaves a completed file alone.
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    removeFile((path_ + ".part").c_str());
}

}  // namespace orv
