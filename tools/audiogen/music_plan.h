// The shape of the music as data: where its sections begin (the demo's part
// starts), how many beats and which bars each holds, the accents that must
// land on exact times (part starts and white flashes) and how the music
// breathes in before each, and where the two effects play. The composer
// walks these tables and the content checks read the same ones, so a change
// here moves the music and its tests together. The time of each beat comes
// from tempo_map.h.
//
// Header-only constants; no synthesis here.
#pragma once

#include <cstdint>

#include "base/timeline.h"

namespace orv::audiogen {

inline constexpr int kSampleRate = 44100;
// The file outlasts the 196.4 s timeline so the clock never runs dry.
inline constexpr int kMusicLengthMs = 197000;
// Everything audible has faded by the end of the last part.
inline constexpr int kMusicEndMs = kDemoEndMs;

// What a section is for; the composer picks its instruments from this.
enum class Mood : std::uint8_t {
    BoardGame,   // the intro: calm, playful mallets, the toy tune
    NightAlley,  // the build: dub chords, echo, deep bass
    HallOpen,    // wide pads, toms, building
    HallGroove,  // the first drop: four-on-the-floor with the theme
    CarDrive,    // driving sixteenth bass, cuts
    ControlRoom, // arpeggiated sequencer, filter sweep
    Closer,      // the breakdown: bells and pads, the spoken line
    Liquid,      // bubbles, wobble bass, broken beat
    Pop,         // bright major bounce
    DeskLamp,    // mellow swung groove with electric piano
    Finale,      // the climax, then the last chord rings out
};

// A section is whole 4/4 bars; where its part cannot hold whole bars, the
// remainder (2 or 3 beats) is a last, short turnaround bar with a fill, so
// the next section's downbeat still lands on its part start.
struct MusicSection {
    int startMs;       // the timeline part start (frame × 40)
    int beats;         // beats until the next section
    Mood mood;
    const char* scene; // what the picture shows meanwhile
    float levelDb;     // the section's place in the arc: gain on the master
};

// The arc: a calm opening, the breakdown stepping back, the finale above
// everything before it.
inline constexpr MusicSection kMusicSections[] = {
    {0, 64, Mood::BoardGame, "kimble", -2.5f},
    {26000, 56, Mood::NightAlley, "kuja", -1.0f},
    {49600, 35, Mood::HallOpen, "hall", -1.0f},
    {64000, 35, Mood::HallGroove, "hall", 0.0f},
    {78560, 8, Mood::CarDrive, "car", 0.0f},
    {81920, 10, Mood::CarDrive, "car", 0.0f},
    {85840, 19, Mood::CarDrive, "car", 0.0f},
    {93320, 18, Mood::CarDrive, "car", 0.0f},
    {100600, 18, Mood::ControlRoom, "hallintaa", -0.7f},
    {108080, 56, Mood::Closer, "closer", -1.5f},
    {130240, 18, Mood::Liquid, "slerssii", -0.5f},
    {137600, 18, Mood::Liquid, "slerssii", 0.0f},
    {145000, 18, Mood::Pop, "poks", -1.0f},
    {152360, 20, Mood::DeskLamp, "lamppu", -0.5f},
    {160000, 56, Mood::DeskLamp, "lamppu", -0.5f},
    {182280, 36, Mood::Finale, "holo", 1.5f},
};
inline constexpr int kMusicSectionCount = sizeof(kMusicSections) / sizeof(kMusicSections[0]);

// Beats of the turnaround bar that closes a section (0 when it has none).
constexpr int turnaroundBeats(int section) { return kMusicSections[section].beats % 4; }

// Where a section ends: the next section's start, or the end of the music.
constexpr int sectionEndMs(int section) {
    return section + 1 < kMusicSectionCount ? kMusicSections[section + 1].startMs : kMusicEndMs;
}

// First global beat of a section; kMusicSectionCount gives the total.
constexpr int sectionFirstBeat(int section) {
    int beat = 0;
    for (int i = 0; i < section; ++i) {
        beat += kMusicSections[i].beats;
    }
    return beat;
}

enum class AccentKind : std::uint8_t {
    PartStart,  // crash, impact and kick on the cut
    FlashRoll,  // a snare roll that starts the fade to white
    FlashRiser, // an impact that starts a riser into the next cut
};

// How the music breathes in before an accent; each ends in a short gap so
// the hit stands clear.
enum class Breath : std::uint8_t {
    None,   // the very start
    Stop,   // everything stops for a moment
    Riser,  // a noise riser swells up to the gap
    Swell,  // a reversed cymbal swells up to the gap
    Fill,   // a drum fill runs up to the gap
};

struct MusicAccent {
    int timeMs;
    AccentKind kind;
    Breath breath;
    int gapMs; // the near-silence just before the hit
};

// Every cut and every white flash of the overlay schedule (frames 1958-1964,
// 2028, 2146, 2333, 3206, 3440, 3625, 4000, 4527, × 40 ms).
inline constexpr MusicAccent kMusicAccents[] = {
    {0, AccentKind::PartStart, Breath::None, 0},
    {26000, AccentKind::PartStart, Breath::Riser, 60},
    {49600, AccentKind::PartStart, Breath::Riser, 40},
    {64000, AccentKind::PartStart, Breath::Fill, 30},
    {78320, AccentKind::FlashRoll, Breath::Stop, 40},
    {78560, AccentKind::PartStart, Breath::Fill, 30},
    {81120, AccentKind::FlashRiser, Breath::Stop, 80},
    {81920, AccentKind::PartStart, Breath::Fill, 45},
    {85840, AccentKind::PartStart, Breath::Fill, 30},
    {93320, AccentKind::PartStart, Breath::Fill, 30},
    {100600, AccentKind::PartStart, Breath::Stop, 180},
    {108080, AccentKind::PartStart, Breath::Swell, 35},
    {128240, AccentKind::FlashRiser, Breath::Stop, 120},
    {130240, AccentKind::PartStart, Breath::Riser, 50},
    {137600, AccentKind::PartStart, Breath::Swell, 30},
    {145000, AccentKind::PartStart, Breath::Stop, 250},
    {152360, AccentKind::PartStart, Breath::Swell, 40},
    {160000, AccentKind::PartStart, Breath::Fill, 35},
    {181080, AccentKind::FlashRiser, Breath::Swell, 30},
    {182280, AccentKind::PartStart, Breath::Riser, 60},
};
inline constexpr int kMusicAccentCount = sizeof(kMusicAccents) / sizeof(kMusicAccents[0]);

// Where the demo plays the two effects over the music (their cue frames
// × 40 ms): the music leaves room for them there.
struct EffectCue {
    int timeMs;
    int lengthMs;    // how long the music makes room
    float musicGain; // the music's gain meanwhile
    const char* sample;
};
inline constexpr EffectCue kEffectCues[] = {
    {8960, 700, 0.85f, "kimble.wav"},
    {14920, 700, 0.85f, "kimble.wav"},
    // The voice speaks over the music stepped well back (-12 dB).
    {117000, 3000, 0.25f, "speech.wav"},
};

} // namespace orv::audiogen
