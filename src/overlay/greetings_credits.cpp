// The greetings and credits texts. Every name and handle here is made up.
#include "overlay/greetings_credits.h"

namespace orv {

const char* const kGreetings[kGreetingsCount] = {
    "Vektorami", "Pixelfolk", "Zanthrax",  "Moonkraft", "Quartzine", "Brixel",
    "Polyfauna", "Halcyon",   "Nullpoint", "Skumring",  "Tessera",   "Frostbyte",
    "Ambergel",  "Oktavia",   "Rastafork", "Lumenix",   "Kvarts",    "Dotwave",
};

const char kCreditsText[] =
    "CODE\n"
    "     Tarmo Vex\n"
    "     Quillion\n"
    "GRAPHICS\n"
    "     Saffra\n"
    "     Mikro Jaaska\n"
    "     Pelle Pigment\n"
    "     Ondine\n"
    "     Grafitti Gus\n"
    "MUSIC\n"
    "     Bassoleum\n"
    "SOUND EFFECTS\n"
    "     Klonk\n"
    "     Reverbia\n"
    "DESIGN\n"
    "     Tarmo Vex\n"
    "     Saffra\n"
    "     Helka Noir\n"
    "     Quillion\n"
    "     Vesper\n"
    "     Ondine\n"
    "\n"
    // Short enough to end about 110 pixels before the right edge at the
    // credits' size, which leaves room for the credits wave.
    "www.example.invalid";

}  // namespace orv
