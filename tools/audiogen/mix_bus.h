// The buses a rendered note is added to: the dry music (ducked by the kick),
// the dry drums, and the reverb and echo sends, all full-length stereo
// buffers at 44.1 kHz. A Channel says how one instrument sits in the mix.
//
// Rendering a note is the instruments' job; this only places samples.
#pragma once

#include <cstddef>
#include <vector>

namespace orv::audiogen {

struct Channel {
    float gain = 1.0f;
    float pan = 0.0f;     // -1 left .. +1 right
    float reverb = 0.0f;  // send level
    float echo = 0.0f;    // send level
    bool ducked = true;   // pumped by the kick
};

class MixBus {
public:
    explicit MixBus(std::size_t frames);

    std::size_t frames() const { return frames_; }

    // Adds a mono signal starting at frame `start`; samples past the end are
    // dropped, so callers need not clip notes themselves.
    void add(const Channel& channel, long start, const float* mono, std::size_t count);
    // Adds a sidechain pulse (0..1) that ducks the music bus.
    void addDuck(long start, float depth, float seconds);

    std::vector<float> musicL, musicR, drumsL, drumsR;
    std::vector<float> reverbSend;
    std::vector<float> echoL, echoR;
    std::vector<float> duck;

private:
    std::size_t frames_;
};

} // namespace orv::audiogen
