// Placing notes and hits; see player.h.
#include "player.h"

#include "drums.h"
#include "instruments.h"
#include "music_plan.h"
#include "tempo_map.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orv::audiogen {

namespace {
// The kick's body sits on the tonic or the fifth of the key, whichever
// lies nearer the section's chosen weight, so it stays in tune with the
// bass without straying far from the kit's character.
float kickHz(int key, float centreHz) {
    // The chosen weight as whole semitones from 55 Hz; 45 Hz gives -3.
    const int centre = int(std::lround(12.0f * std::log2(centreHz / 55.0f))); // semitones from A1
    // Moves a pitch by octaves to the copy nearest the centre and returns its distance, from -6 to
    // 5. The second modulo is needed because % in C++ keeps the sign of a negative operand.
    auto fold = [centre](int semitones) { return ((semitones - centre + 6) % 12 + 12) % 12 - 6; };
    const int tonic = fold(key), fifth = fold(key + 7);
    // A tie goes to the tonic. In key 3 with a centre of 45 Hz, the tonic lies 6 semitones away
    // and the fifth 1, so the fifth wins: offset -2, about 49 Hz.
    const int offset = centre + (std::abs(fifth) < std::abs(tonic) ? fifth : tonic);
    return 55.0f * std::pow(2.0f, float(offset) / 12.0f);
}
} // namespace

// Rounds to the nearest frame rather than truncating, so times that are not exact in binary do not
// slip a frame early.
long Player::frameAtSeconds(double seconds) { return std::lround(seconds * kSampleRate); }
long Player::frameAt(double beat) { return frameAtSeconds(beatToSeconds(beat)); }
float Player::secondsBetween(double beat0, double beat1) {
    return float(beatToSeconds(beat1) - beatToSeconds(beat0));
}

void Player::place(const Channel& channel, long frame, const std::vector<float>& sound) {
    mix_.add(channel, frame, sound.data(), sound.size());
}

void Player::note(const Instrument& inst, double beat, double lengthBeats, float pitch, float velocity) {
    // The gate is the difference of two mapped times, not beats times a fixed tempo, so a note
    // held across a tempo change still ends on its beat.
    const float gate = secondsBetween(beat, beat + lengthBeats);
    const float hz = midiToHz(pitch + float(key_));
    if (inst.engine == Engine::Subtractive) {
        // Only the subtractive engine draws a seed. Switching an instrument's engine therefore
        // shifts the seeds, and so the noise, of everything played after it.
        renderSubtractive(scratch_, inst.sub, hz, velocity, gate, nextSeed());
    } else {
        renderFm(scratch_, inst.fm, hz, velocity, gate);
    }
    place(inst.channel, frameAt(beat), scratch_);
}

void Player::chord(const Instrument& inst, double beat, double lengthBeats, const Chord& c, float velocity,
                   int transpose, float spread) {
    for (int i = 0; i < 4; ++i) {
        Instrument voice = inst;
        // With a spread of 0.3 around a centred instrument the voices sit at -0.45, -0.15, 0.15
        // and 0.45. The pan is changed on a copy, so the caller's instrument stays as it was.
        voice.channel.pan = std::clamp(inst.channel.pan + (float(i) - 1.5f) * spread, -1.0f, 1.0f);
        // Each voice plays at half velocity because four add up. note() adds the section's key on
        // top of `transpose`; the chord's bass note is not played here.
        note(voice, beat, lengthBeats, float(c.notes[i] + transpose), velocity * 0.5f);
    }
}

void Player::melody(const Instrument& inst, double beat, const MelodyNote* notes, int count, float velocity,
                    int transpose, double untilBeat) {
    for (int i = 0; i < count; ++i) {
        const double at = beat + notes[i].beat;
        // Stopping at the first late note relies on the notes being sorted by beat. `untilBeat` is
        // a beat of the whole piece, not an offset from `beat`.
        if (at >= untilBeat) {
            break;
        }
        // Notes sound for 92% of their written length, so repeated pitches stay separate, and none
        // rings past untilBeat.
        const double length = std::min<double>(notes[i].length * 0.92, untilBeat - at);
        // Longer notes lean in a little harder.
        note(inst, at, length, float(notes[i].pitch + transpose),
             velocity * (notes[i].length >= 1.0f ? 1.0f : 0.85f));
    }
}

// Returns the cached kick for this decay and the current tuning, rendering it on first use. The
// reference is good only until the next call, since adding an entry may move the others.
const std::vector<float>& Player::kickSound(float decay) {
    const float hz = kickHz(key_, kickCentreHz_);
    decay *= kickDecayScale_;
    for (const CachedKick& k : kicks_) {
        // Exact float comparison is enough: equal settings compute equal values, and a near miss
        // only costs another render. As the tuning is part of the key, a change of section needs
        // no clearing.
        if (k.decay == decay && k.hz == hz) {
            return k.samples;
        }
    }
    CachedKick k{decay, hz, {}};
    renderKick(k.samples, 1.0f, decay, hz);
    kicks_.push_back(std::move(k));
    return kicks_.back().samples;
}

void Player::kick(double beat, float velocity, float decay, float duck) {
    // A kick's sound depends only on its decay and tuning, so each kind is rendered
    // once and placed at the velocity asked for.
    const std::vector<float>& sound = kickSound(decay);
    // The kick was rendered at full velocity, so velocity and section level act here as channel
    // gain. The duck below is not scaled by either.
    mix_.add({0.8f * velocity * kickLevel_, 0.0f, 0.0f, 0.0f, false}, frameAt(beat), sound.data(), sound.size());
    if (duck > 0.0f) {
        mix_.addDuck(frameAt(beat), duck, 0.25f);
    }
}

void Player::snare(double beat, float velocity, float reverb) {
    renderSnare(scratch_, velocity, 0.16f, nextSeed());
    place({0.6f, 0.08f, reverb, 0.0f, false}, frameAt(beat), scratch_);
}

void Player::clap(double beat, float velocity) {
    // Two claps a hair apart, left and right: a wider handful.
    renderClap(scratch_, velocity, nextSeed());
    place({0.4f, -0.35f, 0.3f, 0.0f, false}, frameAt(beat), scratch_);
    renderClap(scratch_, velocity, nextSeed());
    // 90 frames are about 2 ms, too short to hear as a second clap.
    place({0.4f, 0.35f, 0.3f, 0.0f, false}, frameAt(beat) + 90, scratch_);
}

void Player::hat(double beat, float velocity, bool open, float pan) {
    // The metal level scales the velocity given to the renderer, not the channel gain as for the
    // kick.
    renderHat(scratch_, velocity * metalLevel_, open ? 0.16f : 0.035f, nextSeed());
    place({0.34f, pan, 0.05f, 0.0f, false}, frameAt(beat), scratch_);
}

void Player::ride(double beat, float velocity) {
    // The ride is a crash at half velocity with a much shorter decay.
    renderCrash(scratch_, velocity * 0.5f * metalLevel_, 0.35f, nextSeed());
    place({0.28f, 0.55f, 0.1f, 0.0f, false}, frameAt(beat), scratch_);
}

void Player::rim(double beat, float velocity, float echo) {
    renderRim(scratch_, velocity, nextSeed());
    place({0.35f, -0.4f, 0.15f, echo, false}, frameAt(beat), scratch_);
}

void Player::tom(double beat, float velocity, float hz) {
    renderTom(scratch_, velocity, hz, nextSeed());
    // Pitch sets the place: 130 Hz is centred, 190 Hz lies 0.67 to the right and 95 Hz 0.39 to the
    // left, so a falling run crosses the stereo field.
    place({0.6f, std::clamp((hz - 130.0f) / 90.0f, -0.7f, 0.7f), 0.35f, 0.0f, false}, frameAt(beat), scratch_);
}

void Player::shaker(double beat, float velocity, float pan) {
    renderHat(scratch_, velocity * metalLevel_, 0.05f, nextSeed());
    place({0.22f, pan, 0.1f, 0.15f, false}, frameAt(beat), scratch_);
}

void Player::crashAt(double seconds, float velocity) {
    // Two different noises left and right make the cymbal wide.
    renderCrash(scratch_, velocity, 0.8f, nextSeed());
    place({0.3f, -0.8f, 0.2f, 0.0f, false}, frameAtSeconds(seconds), scratch_);
    renderCrash(scratch_, velocity, 0.8f, nextSeed());
    place({0.3f, 0.8f, 0.2f, 0.0f, false}, frameAtSeconds(seconds), scratch_);
}

void Player::impactAt(double seconds, float velocity) {
    renderImpact(scratch_, velocity, nextSeed());
    place({0.7f, 0.0f, 0.25f, 0.0f, false}, frameAtSeconds(seconds), scratch_);
    // The impact brings its own dip in the music, so callers need not add one.
    mix_.addDuck(frameAtSeconds(seconds), 0.8f, 0.6f);
}

void Player::riserInto(double seconds, float lengthSeconds, float velocity) {
    for (float pan : {-0.6f, 0.6f}) {
        renderRiser(scratch_, velocity, lengthSeconds, nextSeed());
        // Starts early by the riser's length so that the swell peaks at `seconds`.
        place({0.3f, pan, 0.4f, 0.0f, false}, frameAtSeconds(seconds - lengthSeconds), scratch_);
    }
}

void Player::reverseCymbalInto(double seconds, float lengthSeconds, float velocity) {
    for (float pan : {-0.7f, 0.7f}) {
        renderCrash(scratch_, velocity, lengthSeconds * 0.3f, nextSeed());
        // Trimmed before reversing, so it is the quiet tail that is lost and the attack that ends
        // the swell. For 1.1 s at most 48510 samples remain.
        const std::size_t n = std::min(scratch_.size(), std::size_t(lengthSeconds * kSampleRate));
        scratch_.resize(n);
        std::reverse(scratch_.begin(), scratch_.end());
        // The cut-off tail is now the start: fade it in rather than step.
        const std::size_t fade = std::min(scratch_.size(), std::size_t(0.02f * kSampleRate));
        // About 20 ms of ramp from zero. An empty buffer makes `fade` zero, so the loop and its
        // division are skipped.
        for (std::size_t i = 0; i < fade; ++i) {
            scratch_[i] *= float(i) / float(fade);
        }
        place({0.4f, pan, 0.3f, 0.0f, false}, frameAtSeconds(seconds - lengthSeconds), scratch_);
    }
}

void Player::rainBetween(double fromSeconds, double toSeconds, float velocity) {
    // Different noise left and right: the rain surrounds the listener.
    for (float pan : {-0.9f, 0.9f}) {
        renderRain(scratch_, velocity, float(toSeconds - fromSeconds), nextSeed());
        place({0.5f, pan, 0.1f, 0.0f, false}, frameAtSeconds(fromSeconds), scratch_);
    }
}

void Player::duckAt(double seconds, float depth, float lengthSeconds) {
    mix_.addDuck(frameAtSeconds(seconds), depth, lengthSeconds);
}

} // namespace orv::audiogen
