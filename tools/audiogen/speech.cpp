// Speech synthesis and treatment; see speech.h.
#include "speech.h"

#include "dsp.h"
#include "music_plan.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv::audiogen {

namespace {

std::vector<short>* gCapture = nullptr;

int collect(short* wav, int count, espeak_EVENT*) {
    if (wav != nullptr && count > 0 && gCapture != nullptr) {
        gCapture->insert(gCapture->end(), wav, wav + count);
    }
    return 0;
}

// Where Debian keeps the voices, tried if the built-in default fails.
constexpr const char* kDataParent = "/usr/lib/x86_64-linux-gnu";

} // namespace

std::vector<float> renderSpeech(const char* line) {
    int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, kDataParent, espeakINITIALIZE_DONT_EXIT);
    }
    if (rate <= 0) {
        return {};
    }
    std::vector<short> raw;
    gCapture = &raw;
    espeak_SetSynthCallback(collect);
    bool ok = espeak_SetVoiceByName("en") == EE_OK;
    ok = ok && espeak_SetParameter(espeakRATE, 120, 0) == EE_OK;
    ok = ok && espeak_SetParameter(espeakPITCH, 22, 0) == EE_OK;
    ok = ok && espeak_SetParameter(espeakRANGE, 35, 0) == EE_OK;
    ok = ok && espeak_Synth(line, std::strlen(line) + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO,
                            nullptr, nullptr) == EE_OK;
    ok = ok && espeak_Synchronize() == EE_OK;
    espeak_Terminate();
    gCapture = nullptr;
    if (!ok || raw.empty()) {
        return {};
    }

    // The voice is deep and measured from espeak-ng itself (low pitch, slow
    // rate): slowing the samples down instead would pull the formants down
    // with the pitch and blur the words. Resample to the output rate.
    const float step = float(rate) / float(kSampleRate);
    const float kRate = float(kSampleRate);
    const std::size_t voiced = std::size_t(float(raw.size()) / step);
    const std::size_t tail = std::size_t(1.6f * kRate);
    std::vector<float> dry(voiced + tail, 0.0f);
    for (std::size_t i = 0; i < voiced; ++i) {
        const float pos = float(i) * step;
        const std::size_t k = std::size_t(pos);
        const float f = pos - float(k);
        const float a = raw[k] / 32768.0f;
        const float b = (k + 1 < raw.size() ? raw[k + 1] : 0) / 32768.0f;
        dry[i] = a + (b - a) * f;
    }

    // Band-limit (no rumble, a soft top above the consonants), lift the
    // 1-4 kHz band and the sibilants above it so the words stay clear in
    // the mix,
    // warm saturation, a doubled copy 23 ms late, then a hall that starts
    // late enough not to blur the syllables.
    Svf highpass, lowpass, presence, consonants;
    highpass.set(120.0f, 0.7f, kRate);
    lowpass.set(10000.0f, 0.7f, kRate);
    presence.set(2500.0f, 0.9f, kRate);
    consonants.set(5500.0f, 0.8f, kRate);
    const std::size_t doubling = std::size_t(0.023f * kRate);
    std::vector<float> shaped(dry.size());
    for (std::size_t i = 0; i < dry.size(); ++i) {
        highpass.process(dry[i]);
        lowpass.process(highpass.high());
        presence.process(lowpass.low());
        consonants.process(lowpass.low());
        // The sibilants and stops sit around 4-8 kHz, where the
        // synthesised voice is thin: lifted well up so "s" and "c" read.
        shaped[i] = std::tanh((lowpass.low() + presence.band() * 0.9f + consonants.band() * 4.0f) * 1.6f);
    }
    Reverb hall(0.8f, 0.5f, kRate);
    const std::size_t preDelay = std::size_t(0.04f * kRate);
    std::vector<float> out(shaped.size());
    for (std::size_t i = 0; i < shaped.size(); ++i) {
        const float doubled = i >= doubling ? shaped[i - doubling] * 0.3f : 0.0f;
        const float voice = shaped[i] + doubled;
        float l = 0.0f, r = 0.0f;
        hall.process(i >= preDelay ? shaped[i - preDelay] : 0.0f, l, r);
        out[i] = voice + (l + r) * 0.5f * 0.35f;
    }
    // A few milliseconds' fade-in, so the sample never starts on a step.
    const std::size_t fadeIn = std::min(out.size(), std::size_t(0.003f * kRate));
    for (std::size_t i = 0; i < fadeIn; ++i) {
        out[i] *= float(i) / float(fadeIn);
    }
    // Fade the last of the tail so the file ends in silence.
    const std::size_t fade = std::size_t(0.4f * kRate);
    for (std::size_t i = 0; i < fade; ++i) {
        out[out.size() - fade + i] *= 1.0f - float(i) / float(fade);
    }
    float peak = 0.0f;
    for (float s : out) {
        peak = std::max(peak, std::fabs(s));
    }
    if (peak <= 0.0f) {
        return {};
    }
    for (float& s : out) {
        s *= 0.9f / peak;
    }
    return out;
}

} // namespace orv::audiogen
