// Sound effects and cues: a constant cue table walked once per frame.
#include "sound/sound_cues.h"

namespace orv {

void loadSoundSamples(SoundLibrary& library, SoundEffects& effects) {
    effects.samples[kSpeechSample] = library.FSOUND_Sample_Load(FSOUND_FREE, "speech.wav", FSOUND_2D, 0);
    effects.samples[kKimbleSample] = library.FSOUND_Sample_Load(FSOUND_FREE, "kimble.wav", FSOUND_2D, 0);
}

int takeDueSoundCues(SoundEffects& effects, int32_t currentFrame, int startPart, int* slots, int capacity) {
    int fired = 0;
    for (SoundCue& cue : effects.cues) {
        if (cue.played || currentFrame < cue.frame || startPart > cue.maxStartPart) continue;
        cue.played = true;
        if (fired < capacity) slots[fired++] = cue.sample;
    }
    return fired;
}

void runSoundCues(SoundLibrary& library, SoundEffects& effects, int32_t currentFrame, int startPart) {
    int slots[kSoundCueCount];
    const int fired = takeDueSoundCues(effects, currentFrame, startPart, slots, kSoundCueCount);
    for (int i = 0; i < fired; ++i) {
        // A missing sample still uses up its cue: the cue does nothing, once.
        FSOUND_SAMPLE* sample = effects.samples[slots[i]];
        if (sample) (void)library.FSOUND_PlaySound(FSOUND_FREE, sample);
    }
}

void freeSoundSamples(SoundLibrary& library, SoundEffects& effects) {
    library.FSOUND_Sample_Free(effects.samples[kSpeechSample]);
    effects.samples[kSpeechSample] = nullptr;
}

}  // namespace orv
