// The written music: the chords (root and a close voicing) and the melodies
// of the track, as data. All in A minor, with its relative C major.
#pragma once

namespace orv::audiogen {

struct Chord {
    int bass;     // MIDI note of the root in the bass register
    int notes[4]; // a close voicing around middle C
};

inline constexpr Chord kAm9{45, {57, 60, 64, 71}};
inline constexpr Chord kAm{45, {57, 60, 64, 69}};
inline constexpr Chord kFmaj7{41, {53, 57, 60, 64}};
inline constexpr Chord kF{41, {53, 57, 60, 65}};
inline constexpr Chord kC{48, {55, 60, 64, 67}};
inline constexpr Chord kCmaj7{48, {55, 59, 60, 64}};
inline constexpr Chord kG{43, {55, 59, 62, 67}};
inline constexpr Chord kDm7{38, {53, 57, 60, 62}};
inline constexpr Chord kDm{38, {53, 57, 62, 65}};
inline constexpr Chord kEm7{40, {55, 59, 62, 64}};
inline constexpr Chord kE{40, {56, 59, 64, 68}};

// One melody note: offset and length in beats, MIDI pitch.
struct MelodyNote {
    float beat;
    float length;
    int pitch;
};

// The main theme over Am | F | C | G, heard in the hall, the car and the end.
inline constexpr MelodyNote kMainTheme[] = {
    {0.0f, 1.5f, 76}, {1.5f, 0.5f, 74}, {2.0f, 1.0f, 72}, {3.0f, 0.5f, 71}, {3.5f, 0.5f, 69},
    {4.0f, 1.5f, 72}, {5.5f, 0.5f, 69}, {6.0f, 0.5f, 72}, {6.5f, 0.5f, 74}, {7.0f, 1.0f, 76},
    {8.0f, 1.5f, 79}, {9.5f, 0.5f, 76}, {10.0f, 1.0f, 74}, {11.0f, 1.0f, 72},
    {12.0f, 2.0f, 74}, {14.0f, 1.0f, 71}, {15.0f, 0.5f, 67}, {15.5f, 0.5f, 71},
};
// Its answer, ending home on A.
inline constexpr MelodyNote kThemeAnswer[] = {
    {0.0f, 1.5f, 76}, {1.5f, 0.5f, 74}, {2.0f, 1.0f, 72}, {3.0f, 0.5f, 74}, {3.5f, 0.5f, 76},
    {4.0f, 1.5f, 77}, {5.5f, 0.5f, 76}, {6.0f, 1.0f, 74}, {7.0f, 1.0f, 72},
    {8.0f, 1.0f, 71}, {9.0f, 1.0f, 72}, {10.0f, 1.0f, 74}, {11.0f, 1.0f, 76},
    {12.0f, 3.0f, 69}, {15.0f, 0.5f, 71}, {15.5f, 0.5f, 72},
};
// The board game's toy tune.
inline constexpr MelodyNote kToyTune[] = {
    {0.0f, 1.0f, 76}, {1.0f, 0.5f, 74}, {1.5f, 0.5f, 72}, {2.0f, 2.0f, 69},
    {4.0f, 1.0f, 72}, {5.0f, 0.5f, 74}, {5.5f, 0.5f, 76}, {6.0f, 2.0f, 77},
    {8.0f, 1.0f, 79}, {9.0f, 0.5f, 76}, {9.5f, 0.5f, 72}, {10.0f, 2.0f, 76},
    {12.0f, 1.0f, 74}, {13.0f, 1.0f, 71}, {14.0f, 2.0f, 67},
};
// The desk lamp's lazy line over Fmaj7 | Em7 | Dm7 | Cmaj7.
inline constexpr MelodyNote kLampLine[] = {
    {0.5f, 0.5f, 72}, {1.0f, 1.0f, 76}, {2.0f, 0.5f, 74}, {2.5f, 1.5f, 72},
    {4.5f, 0.5f, 71}, {5.0f, 1.0f, 74}, {6.0f, 0.5f, 72}, {6.5f, 1.5f, 71},
    {8.5f, 0.5f, 69}, {9.0f, 1.0f, 72}, {10.0f, 0.5f, 77}, {10.5f, 1.5f, 76},
    {12.0f, 1.0f, 74}, {13.0f, 0.5f, 72}, {13.5f, 0.5f, 71}, {14.0f, 2.0f, 72},
};
// The alley's dub line, answered by its own echo.
inline constexpr MelodyNote kAlleyLine[] = {
    {0.5f, 0.5f, 76}, {1.0f, 1.0f, 72}, {2.5f, 1.5f, 69},
    {4.5f, 0.5f, 76}, {5.0f, 1.0f, 74}, {6.5f, 1.5f, 71},
    {8.5f, 0.5f, 72}, {9.0f, 1.0f, 77}, {10.5f, 1.5f, 76},
    {12.5f, 0.5f, 74}, {13.0f, 1.0f, 71}, {14.0f, 2.0f, 64},
};
// The closer's bell phrase, slow.
inline constexpr MelodyNote kBellPhrase[] = {
    {0.0f, 3.0f, 76}, {3.0f, 1.0f, 74}, {4.0f, 4.0f, 72},
    {8.0f, 3.0f, 71}, {11.0f, 1.0f, 72}, {12.0f, 4.0f, 74},
    {16.0f, 3.0f, 77}, {19.0f, 1.0f, 76}, {20.0f, 4.0f, 72},
    {24.0f, 2.0f, 71}, {26.0f, 2.0f, 72}, {28.0f, 4.0f, 69},
};

} // namespace orv::audiogen
