// The finished music track as PCM: composes the piece onto the buses, runs
// the echo and reverb (without lows) and a stereo chorus for width, keeps
// everything below the crossover mono, ducks the music under the kick,
// breathes in before each cut, makes room where the effects play, fades with
// the final picture, and masters through a look-ahead peak limiter so
// nothing clips.
//
// Encoding to MP3 is mp3_encoder's job.
#pragma once

#include <vector>

namespace orv::audiogen {

// Interleaved stereo floats at kSampleRate, kMusicLengthMs long, peaks at or
// below `ceiling`. Deterministic: same source, same samples.
std::vector<float> renderMusic(float ceiling);

// The peak limiter on its own (interleaved stereo, in place): the gain never
// lets a sample exceed `ceiling`, reacts `lookaheadFrames` early and recovers
// over `releaseSeconds`.
void limitPeaks(std::vector<float>& stereo, float ceiling, int lookaheadFrames, float releaseSeconds);

} // namespace orv::audiogen
