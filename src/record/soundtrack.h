// Soundtrack: the sound a listener hears over the frames of a recorded run,
// made offline: the music ("music.mp3") from the sample at demo time 0
// onwards (demo time t ms is sample t x 44.1), with the cue samples
// ("speech.wav", "kimble.wav") mixed in where the live run would start them.
// Where they start comes from the live path's own cue table and rules
// (takeDueSoundCues), walked over the run's iterations on its CaptureClock.
// A sum beyond full scale is clipped.
//
// Files are read through the sound file callbacks, so from the process
// storage, exactly as the live sound library reads them. Decoding is the
// media back end's. Everything is decoded and scheduled once, before the
// run; render() then only mixes and allocates nothing. It does not write
// files. render() may run on any one thread after load and schedule.
#pragma once

#include <cstdint>
#include <vector>

#include "record/capture_clock.h"
#include "record/media_backend.h"

namespace orv {

class Soundtrack {
public:
    // A cue sample starting at a demo sample.
    struct Onset {
        int64_t sample;
        int slot;  // kSpeechSample or kKimbleSample
    };

    // Decodes the music and the two samples. 0, or -1 when the music cannot
    // be opened or decoded (*error names the file). A missing or undecodable
    // effect sample stays silent, as its cues are in the live run.
    int load(MediaBackend& media, const char** error);

    // Finds the cue onsets of a run that starts at part `startPart` and runs
    // `iterations` loop iterations on `clock` (the cues of every iteration,
    // drawn or not, as the loop checks them).
    void schedule(const CaptureClock& clock, int startPart, int64_t iterations);

    // Writes `frames` stereo frames from demo sample `begin` on into out
    // (2 x frames values). Beyond the music's end there is silence.
    void render(int64_t begin, int64_t frames, int16_t* out) const;

    // For tests and the summary.
    const std::vector<Onset>& onsets() const { return onsets_; }
    int64_t musicFrames() const { return static_cast<int64_t>(music_.size() / 2); }

    // Installs decoded sound directly (tests, or a caller with its own
    // decoding); slot is kSpeechSample or kKimbleSample.
    void setMusic(std::vector<int16_t> stereo) { music_ = std::move(stereo); }
    void setSample(int slot, std::vector<int16_t> stereo);

private:
    std::vector<int16_t> music_;
    std::vector<int16_t> samples_[2];
    std::vector<Onset> onsets_;
};

}  // namespace orv
