// Test content generators and the mounted test archive.
#include "sound_fixtures.h"

#include <SDL.h>
#include <lame/lame.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

#include "sound/wav_writer.h"
#include "storage/archive_writer.h"

namespace orv::test {

// Builds mono music with one tone in each second, at a pitch of its own, so that a recording shows
// which second is being heard. The silence around the tones gives each a clear onset to measure
// from. Returns an empty vector if encoding fails.
std::vector<uint8_t> makeSegmentMp3(int seconds) {
    const int total = seconds * kMusicRate;
    std::vector<int16_t> pcm(static_cast<size_t>(total), 0);
    for (int n = 0; n < seconds; ++n) {
        // Multiplies before dividing by 1000; dividing first would round a start below one second
        // down to 0.
        const int begin = n * kMusicRate + kToneStartMs * kMusicRate / 1000;
        const int length = kToneLengthMs * kMusicRate / 1000;
        for (int i = 0; i < length; ++i) {
            pcm[begin + i] = static_cast<int16_t>(16000.0 * std::sin(2.0 * std::numbers::pi * toneHz(n) * i / kMusicRate));
        }
    }

    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, kMusicRate);
    lame_set_out_samplerate(lame, kMusicRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 96);
    lame_set_VBR(lame, vbr_off);
    lame_set_bWriteVbrTag(lame, 1);
    lame_set_quality(lame, 5);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return {};
    }
    // The encoder needs at most 1.25 bytes per sample plus 7200.
    std::vector<uint8_t> mp3(static_cast<size_t>(total) * 5 / 4 + 7200);
    int size = lame_encode_buffer(lame, pcm.data(), pcm.data(), total, mp3.data(), static_cast<int>(mp3.size()));
    if (size >= 0) {
        // The encoder still holds the last samples until it is flushed. They go after the bytes
        // already written, and a failure here becomes -1 so that both steps share the error exit
        // below.
        const int tail = lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size()) - size);
        size = tail >= 0 ? size + tail : -1;
    }
    if (size < 0) {
        lame_close(lame);
        return {};
    }
    mp3.resize(static_cast<size_t>(size));
    // The tag frame was reserved at the start; fill it in now that the
    // stream is complete (it carries the encoder delay and padding).
    uint8_t tag[4096];
    const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= mp3.size()) std::copy(tag, tag + tagSize, mp3.begin());
    lame_close(lame);
    return mp3;
}

std::vector<uint8_t> makeWav(const std::vector<int16_t>& samples, int rate) {
    return makeWavFile(samples.data(), samples.size(), 1, rate);
}

std::vector<uint8_t> makeEffectWav() {
    const int rate = 22050;
    // 22050 / 50 = 441 samples, a tone of 20 ms.
    std::vector<int16_t> samples(static_cast<size_t>(rate / 50));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(20000.0 * std::sin(2.0 * std::numbers::pi * kEffectHz * static_cast<double>(i) / rate));
    }
    return makeWav(samples, rate);
}

// The process id keeps test processes that run at the same time from using each other's files.
std::string scratchPath(const std::string& name) {
    const char* base = std::getenv("ORV_BINARY_DIR");
    std::string dir = base ? std::string(base) : std::string("/tmp");
    return dir + "/sound_test_" + std::to_string(getpid()) + "_" + name;
}

// Call this before the library opens its device, as SDL reads these variables then. The delay is
// the pause per buffer: "23" is close to real time for 1024 frames at 44100 Hz (23.2 ms).
std::string useDiskOutput(const std::string& name, const char* delayMs) {
    const std::string file = scratchPath(name);
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    SDL_setenv("SDL_DISKAUDIODELAY", delayMs, 1);
#if defined(_WIN32)
    return delayMs;
#else
    return file;
#endif
}

// Deletes the recording after reading it, so it can be taken only once, and only after the library
// has been closed and the file is complete. An odd last byte is dropped: 7 bytes give 3 samples.
std::vector<int16_t> takeDiskOutput(const std::string& file) {
    std::vector<char> bytes;
    {
        std::ifstream in(file, std::ios::binary);  // closed before it is removed (Windows)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(file.c_str());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

namespace {
int archiveCount = 0;  // each archive its own file: storages reopen theirs on every read
}  // namespace

// Writes the files to a scratch archive, mounts it and makes it the process storage. If a step
// fails, the process storage stays as it was, so callers check mounted() before they open names.
TestArchive::TestArchive(const std::vector<File>& files)
    : path_(scratchPath("archive" + std::to_string(archiveCount++) + ".dat")) {
    ArchiveWriter writer;
    for (const File& file : files) {
        if (writer.add(file.name, file.bytes, 0x1) != 0) return;
    }
    if (writer.writeTo(path_.c_str()) != 0) return;
    mounted_ = storage_.mountArchive(path_.c_str()) == 1;
    previous_ = processStorage();
    if (mounted_) setProcessStorage(&storage_);
}

// Restores the earlier storage before unmounting, so that the process storage never points at an
// emptied one. Archives that overlap must be destroyed in reverse order, since each puts back the
// storage it found.
TestArchive::~TestArchive() {
    if (mounted_) setProcessStorage(previous_);
    storage_.unmountAll();
    std::remove(path_.c_str());
}

// Both effects have the same bytes, so a recording cannot tell them apart by pitch. "broken.mp3"
// exists but holds plain text, which makes loading fail on the format and not on a missing file.
std::unique_ptr<TestArchive> makeSoundArchive(int musicSeconds) {
    const std::vector<uint8_t> effect = makeEffectWav();
    const std::string junk = "this is not an audio file, whatever its name says";
    return std::make_unique<TestArchive>(std::vector<TestArchive::File>{
        {"music.mp3", makeSegmentMp3(musicSeconds)},
        {"kimble.wav", effect},
        {"speech.wav", effect},
        {"broken.mp3", std::vector<uint8_t>(junk.begin(), junk.end())},
    });
}

}  // namespace orv::test
