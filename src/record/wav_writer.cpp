// RIFF/WAVE with one "fmt " chunk (PCM) and one "data" chunk, little-endian.
#include "record/wav_writer.h"

#include <algorithm>

#include "record/media_backend.h"

namespace orv {

namespace {

// Writes a WAV file whose length is unknown until the end. open() starts a temporary file with a
// zero-length header, append() adds and counts samples, and finish() rewrites the header and
// renames the file to its target. discard() deletes an unfinished temporary file.
constexpr int kHeaderBytes = 44;

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void header(uint8_t* h, uint32_t dataBytes) {
    const uint32_t blockAlign = kRecordChannels * 2;
    std::copy_n("RIFF", 4, h);
    // This size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the data.
    put32(h + 4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, kRecordChannels);
    put32(h + 24, kRecordRate);
    put32(h + 28, kRecordRate * blockAlign);
    put16(h + 32, blockAlign);
    put16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    put32(h + 40, dataBytes);
}

}  // namespace

WavWriter::~WavWriter() { discard(); }

int WavWriter::open(const char* path) {
    // Must run before path_ changes, since discard() derives the temporary name from it.
    discard();
    path_ = path ? path : "";
    if (path_.empty()) return -1;
    file_ = std::fopen((path_ + ".part").c_str(), "wb");
    if (!file_) return -1;
    uint8_t h[kHeaderBytes];
    header(h, 0);
    frames_ = 0;
    failed_ = std::fwrite(h, 1, sizeof h, file_) != sizeof h;
    return failed_ ? -1 : 0;
}

int WavWriter::append(const int16_t* samples, int64_t frames) {
    if (!file_ || failed_) return -1;
    // The file is little-endian, as is every machine this builds for.
    const size_t values = static_cast<size_t>(frames) * kRecordChannels;
    // One short write makes every later append() fail and finish() remove the file.
    if (std::fwrite(samples, sizeof(int16_t), values, file_) != values) failed_ = true;
    frames_ += frames;
    return failed_ ? -1 : 0;
}

int WavWriter::finish() {
    if (!file_) return -1;
    const uint64_t dataBytes = static_cast<uint64_t>(frames_) * kRecordChannels * 2;
    uint8_t h[kHeaderBytes];
    header(h, static_cast<uint32_t>(dataBytes));
    // The limit keeps 36 + dataBytes within 32 bits; at 176400 bytes per second that is about 6.7
    // hours.
    const bool ok = !failed_ && dataBytes <= 0xFFFFFFFFu - 36 && std::fseek(file_, 0, SEEK_SET) == 0 &&
                    std::fwrite(h, 1, sizeof h, file_) == sizeof h;
    // Closing flushes buffered data, so a failure here also means an incomplete file.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    const std::string temporary = path_ + ".part";
    if (!ok || !closed || std::rename(temporary.c_str(), path_.c_str()) != 0) {
        std::remove(temporary.c_str());
        return -1;
    }
    return 0;
}

void WavWriter::discard() {
    // finish() leaves file_ null, so a later discard() does not touch the completed file.
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    std::remove((path_ + ".part").c_str());
}

}  // namespace orv
