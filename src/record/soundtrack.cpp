// Soundtrack decoding, cue scheduling and mixing.
#include "record/soundtrack.h"

#include <algorithm>

#include "sound/sound_cues.h"
#include "sound/sound_files.h"

namespace orv {

namespace {

// Computes the sound of a run by position instead of playing it. load() decodes the music and the
// effects, and schedule() turns the cues into onsets. render() only reads what those two stored,
// so it can mix a range from any position.
constexpr const char* kMusicFile = "music.mp3";
constexpr const char* kSampleFiles[2] = {"speech.wav", "kimble.wav"};

// The whole named file through the sound file callbacks; empty if absent.
std::vector<uint8_t> readSoundFile(const char* name) {
    std::vector<uint8_t> bytes;
    const uintptr_t handle = soundFileOpen(name);
    if (!handle) return bytes;
    // Seeking to the end and asking the position gives the size; the second seek goes back to the
    // start.
    if (soundFileSeek(handle, 0, 2) == 0) {
        const int size = soundFileTell(handle);
        if (size > 0 && soundFileSeek(handle, 0, 0) == 0) {
            bytes.resize(static_cast<size_t>(size));
            // A short read counts as an absent file, so no partial data reaches the decoder.
            if (soundFileRead(bytes.data(), size, handle) != size) bytes.clear();
        }
    }
    (void)soundFileClose(handle);
    return bytes;
}

int16_t clip(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

int Soundtrack::load(MediaBackend& media, const char** error) {
    const std::vector<uint8_t> music = readSoundFile(kMusicFile);
    if (music.empty() || media.decodeAudio(music.data(), music.size(), &music_) != 0) {
        if (error) *error = "cannot decode music.mp3 from the data storage";
        music_.clear();
        return -1;
    }
    for (int slot = 0; slot < 2; ++slot) {
        const std::vector<uint8_t> bytes = readSoundFile(kSampleFiles[slot]);
        // An effect that fails is left empty, which makes render() skip its onsets; load() still
        // succeeds.
        if (bytes.empty() || media.decodeAudio(bytes.data(), bytes.size(), &samples_[slot]) != 0)
            samples_[slot].clear();
    }
    return 0;
}

void Soundtrack::setSample(int slot, std::vector<int16_t> stereo) {
    if (slot == kSpeechSample || slot == kKimbleSample) samples_[slot] = std::move(stereo);
}

void Soundtrack::schedule(const CaptureClock& clock, int startPart, int64_t iterations) {
    onsets_.clear();
    SoundEffects effects;  // the live table, every cue unplayed
    // The walk starts at iteration 0 even when capture starts later, because a cue fired earlier
    // can still be sounding in the first captured frame.
    for (int64_t i = 0; i < iterations; ++i) {
        const int64_t ms = clock.iterationMs(i);
        int slots[kSoundCueCount];
        const int fired =
            takeDueSoundCues(effects, static_cast<int32_t>(ms / kFrameMs), startPart, slots, kSoundCueCount);
        // Recorder cuts its render ranges with the same iterationSample(), so a cue starts exactly
        // on the first sample of its iteration.
        for (int k = 0; k < fired; ++k) onsets_.push_back(Onset{clock.iterationSample(i, kRecordRate), slots[k]});
    }
}

void Soundtrack::render(int64_t begin, int64_t frames, int16_t* out) const {
    const int64_t musicFrames = static_cast<int64_t>(music_.size() / 2);
    for (int64_t i = 0; i < frames; ++i) {
        const int64_t at = begin + i;
        int32_t left = 0, right = 0;
        // Outside the music both sums stay 0, but effects are still mixed in.
        if (at >= 0 && at < musicFrames) {
            left = music_[static_cast<size_t>(2 * at)];
            right = music_[static_cast<size_t>(2 * at + 1)];
        }
        // Every voice is summed first and the sum clipped once, as a mixer
        // with a wide accumulator does.
        for (const Onset& onset : onsets_) {
            const std::vector<int16_t>& sample = samples_[onset.slot];
            // An onset at sample 44100 heard at 44110 gives offset 10, so values 20 and 21 of the
            // interleaved effect are added.
            const int64_t offset = at - onset.sample;
            if (offset < 0 || offset >= static_cast<int64_t>(sample.size() / 2)) continue;
            left += sample[static_cast<size_t>(2 * offset)];
            right += sample[static_cast<size_t>(2 * offset + 1)];
        }
        // The sums are 32-bit: 30000 + 10000 is held as 40000 and written as 32767 instead of
        // wrapping negative.
        out[2 * i] = clip(left);
        out[2 * i + 1] = clip(right);
    }
}

}  // namespace orv
