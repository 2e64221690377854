// Sound effects and cues: a constant cue table walked once per frame.
#include "sound/sound_cues.h"

namespace orv {

void loadSoundSamples(SoundLibrary& library, SoundEffects& effects) {
    effects.samples[kSpeechSample] = library.FSOUND_Sample_Load(FSOUND_FREE, "speech.wav", FSOUND_2D, 0);
    effects.samples[kKimbleSample] = library.FSOUND_Sample_Load(FSOUND_FREE, "kimble.wav", FSOUND_2D, 0);
}

void runSoundCues(SoundLibrary& library, SoundEffects& effects, int32_t currentFrame, int startPart) {
    for (SoundCue& cue : effects.cues) {
        if (cue.played || currentFrame < cue.frame || startPart > cue.maxStartPart) continue;
        // A missing sample still uses up its cue: the cue does nothing, once.
        cue.played = true;
        FSOUND_SAMPLE* sample = effects.samples[cue.sample];
        if (sample) (void)library.FSOUND_PlaySound(FSOUND_FREE, sample);
    }
}

void freeSoundSamples(SoundLibrary& library, SoundEffects& effects) {
    library.FSOUND_Sample_Free(effects.samples[kSpeechSample]);
    effects.samples[kSpeechSample] = nullptr;
}

}  // namespace orv
