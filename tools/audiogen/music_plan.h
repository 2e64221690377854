// The shape of the music as data: where its sections begin (the demo's part
// starts), the tempo map that puts whole beats between them, and the accents
// that must land on exact times (part starts and white flashes). The composer
// walks these tables and the content checks read the same ones, so a change
// here moves the music and its tests together.
//
// Header-only constants; no synthesis here.
#pragma once

#include <cstdint>

namespace orv::audiogen {

inline constexpr int kSampleRate = 44100;
// The file outlasts the 196.4 s timeline so the clock never runs dry.
inline constexpr int kMusicLengthMs = 197000;
// Everything audible has faded by the end of the last part.
inline constexpr int kMusicEndMs = 196400;

// What a section is for; the composer picks its instruments from this.
enum class Mood : std::uint8_t {
    BoardGame,   // calm, playful mallets
    NightAlley,  // dub chords, echo, deep bass
    HallOpen,    // wide pads, toms, building
    HallGroove,  // four-on-the-floor with the lead
    CarDrive,    // driving sixteenth bass, cuts
    ControlRoom, // arpeggiated sequencer, filter sweep
    Closer,      // half-time, bells and pads, the spoken line
    Liquid,      // bubbles, wobble bass, broken beat
    Pop,         // bright major bounce
    DeskLamp,    // mellow swung groove with electric piano
    Finale,      // the full arrangement, then the last chord
};

struct MusicSection {
    int startMs;       // the timeline part start (frame × 40)
    int beats;         // whole beats until the next section
    Mood mood;
    const char* scene; // what the picture shows meanwhile
};

// One row per timeline part. Beat counts are chosen so that each beat stays
// within a few percent of 0.4 s (150 BPM) while every section starts on a beat.
inline constexpr MusicSection kMusicSections[] = {
    {0, 64, Mood::BoardGame, "kimble"},
    {26000, 60, Mood::NightAlley, "kuja"},
    {49600, 36, Mood::HallOpen, "hall"},
    {64000, 36, Mood::HallGroove, "hall"},
    {78560, 8, Mood::CarDrive, "car"},
    {81920, 10, Mood::CarDrive, "car"},
    {85840, 19, Mood::CarDrive, "car"},
    {93320, 18, Mood::CarDrive, "car"},
    {100600, 19, Mood::ControlRoom, "hallintaa"},
    {108080, 56, Mood::Closer, "closer"},
    {130240, 18, Mood::Liquid, "slerssii"},
    {137600, 18, Mood::Liquid, "slerssii"},
    {145000, 18, Mood::Pop, "poks"},
    {152360, 19, Mood::DeskLamp, "lamppu"},
    {160000, 56, Mood::DeskLamp, "lamppu"},
    {182280, 24, Mood::Finale, "holo"},
};
inline constexpr int kMusicSectionCount = sizeof(kMusicSections) / sizeof(kMusicSections[0]);

// Beat → time is piecewise linear between these anchors (global beat
// numbers). Besides the section starts, three anchors pin the beats on which
// a white fade begins, so its riser starts on the beat.
struct TempoAnchor {
    int timeMs;
    int beat;
};
inline constexpr TempoAnchor kTempoAnchors[] = {
    {0, 0},        {26000, 64},   {49600, 124},  {64000, 160},  {78560, 196},
    {81120, 202},  {81920, 204},  {85840, 214},  {93320, 233},  {100600, 251},
    {108080, 270}, {128240, 321}, {130240, 326}, {137600, 344}, {145000, 362},
    {152360, 380}, {160000, 399}, {181080, 452}, {182280, 455}, {191880, 479},
};
inline constexpr int kTempoAnchorCount = sizeof(kTempoAnchors) / sizeof(kTempoAnchors[0]);
// Past the last anchor the beat keeps this length.
inline constexpr int kTailBeatMs = 400;

enum class AccentKind : std::uint8_t {
    PartStart,  // crash, impact and kick on the cut
    FlashRoll,  // a snare roll that starts the fade to white
    FlashRiser, // an impact that starts a riser into the next cut
};

struct MusicAccent {
    int timeMs;
    AccentKind kind;
};

// Every cut and every white flash of the overlay schedule (frames 1958-1964,
// 2028, 2146, 2333, 3206, 3440, 3625, 4000, 4527, × 40 ms).
inline constexpr MusicAccent kMusicAccents[] = {
    {0, AccentKind::PartStart},       {26000, AccentKind::PartStart},
    {49600, AccentKind::PartStart},   {64000, AccentKind::PartStart},
    {78320, AccentKind::FlashRoll},   {78560, AccentKind::PartStart},
    {81120, AccentKind::FlashRiser},  {81920, AccentKind::PartStart},
    {85840, AccentKind::PartStart},   {93320, AccentKind::PartStart},
    {100600, AccentKind::PartStart},  {108080, AccentKind::PartStart},
    {128240, AccentKind::FlashRiser}, {130240, AccentKind::PartStart},
    {137600, AccentKind::PartStart},  {145000, AccentKind::PartStart},
    {152360, AccentKind::PartStart},  {160000, AccentKind::PartStart},
    {181080, AccentKind::FlashRiser}, {182280, AccentKind::PartStart},
};
inline constexpr int kMusicAccentCount = sizeof(kMusicAccents) / sizeof(kMusicAccents[0]);

// Where the demo plays the two effects over the music (their cue frames
// × 40 ms): the music leaves room for them there.
struct EffectCue {
    int timeMs;
    const char* sample;
};
inline constexpr EffectCue kEffectCues[] = {
    {8960, "kimble.wav"},
    {14920, "kimble.wav"},
    {117000, "speech.wav"},
};

// Time in seconds of a (fractional) global beat.
constexpr double beatToSeconds(double beat) {
    for (int i = 0; i + 1 < kTempoAnchorCount; ++i) {
        const TempoAnchor& a = kTempoAnchors[i];
        const TempoAnchor& b = kTempoAnchors[i + 1];
        if (beat < b.beat || i + 2 == kTempoAnchorCount) {
            if (beat >= b.beat) {
                return (b.timeMs + (beat - b.beat) * kTailBeatMs) / 1000.0;
            }
            const double f = (beat - a.beat) / double(b.beat - a.beat);
            return (a.timeMs + f * (b.timeMs - a.timeMs)) / 1000.0;
        }
    }
    return 0.0;
}

// First global beat of a section.
constexpr int sectionFirstBeat(int section) {
    int beat = 0;
    for (int i = 0; i < section; ++i) {
        beat += kMusicSections[i].beats;
    }
    return beat;
}

} // namespace orv::audiogen

namespace orv::audiogen {

// The tables must agree: each section starts on the anchor of its first beat.
constexpr bool sectionsMatchTempoMap() {
    for (int i = 0; i < kMusicSectionCount; ++i) {
        const double ms = beatToSeconds(sectionFirstBeat(i)) * 1000.0;
        if (ms < kMusicSections[i].startMs - 0.01 || ms > kMusicSections[i].startMs + 0.01) {
            return false;
        }
    }
    return true;
}
static_assert(sectionsMatchTempoMap(), "section starts and tempo anchors disagree");

} // namespace orv::audiogen
