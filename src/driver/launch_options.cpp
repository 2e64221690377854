/*
 * Turns command-line text into LaunchOptions by testing each token against independent rules. Both
 * entry points end in takeToken, which tries the word and number rules and then hands a token with
 * a leading dash not followed by a digit to parseAddition. Nothing is printed here: a malformed
 * addition leaves its message in options.error, where a later one replaces an earlier one, and
 * parsing continues.
 */
#include "driver/launch_options.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "gfx/output_settings.h"

namespace orv {

namespace {

// Only the token is lowered, so the word must be given in lower case. The cast matters because
// tolower is undefined for negative char values.
bool equalsIgnoringCase(const std::string& token, const char* word) {
    size_t n = std::strlen(word);
    if (token.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(token[i])) != word[i]) return false;
    }
    return true;
}

// Splits at the first dash, so a second one fails the digit test. Both ends are inclusive and may
// be equal; 9-3 is refused, but only after both outputs have been written.
bool parseFrameRange(const std::string& value, int* first, int* last) {
    size_t dash = value.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 >= value.size()) return false;
    for (size_t i = 0; i < value.size(); ++i) {
        if (i != dash && !std::isdigit(static_cast<unsigned char>(value[i]))) return false;
    }
    // Six digits at most on each side, so that stoi below cannot go out of range and throw.
    if (dash > 6 || value.size() - dash - 1 > 6) return false;
    *first = std::stoi(value.substr(0, dash));
    *last = std::stoi(value.substr(dash + 1));
    return *first <= *last;
}

// A number from lo to hi written plainly (digits only: no sign, no leading
// zero); *out is set only when it is.
bool parseWholeNumber(const std::string& value, int lo, int hi, int* out) {
    if (value.empty() || value.size() > std::to_string(hi).size()) return false;
    const int number = leadingNumber(value.c_str());
    // Converting back to text enforces the plain spelling: "060" and "+60" both read as 60, whose
    // text "60" differs from the token, and "60x" fails the same way.
    if (std::to_string(number) != value || number < lo || number > hi) return false;
    *out = number;
    return true;
}

void parseAddition(const std::string& token, LaunchOptions& options) {
    if (token == "--help" || token == "-h") {
        options.help = true;
    } else if (token.rfind("--capture=", 0) == 0) {
        options.captureDir = token.substr(10);
        if (options.captureDir.empty()) options.error = "--capture needs a directory";
    } else if (token.rfind("--video=", 0) == 0) {
        options.videoPath = token.substr(8);
        if (options.videoPath.empty()) options.error = "--video needs a file name, e.g. --video=demo.mp4";
    } else if (token == "--bench") {
        options.bench = true;
    } else if (token.rfind("--frames=", 0) == 0) {
        options.framesGiven = true;
        if (!parseFrameRange(token.substr(9), &options.captureFirst, &options.captureLast))
            options.error = "--frames needs FIRST-LAST within the demo's frames 0-" + std::to_string(kDemoLastFrame) +
                            ", e.g. --frames=0-249";
    } else if (token.rfind("--size=", 0) == 0) {
        if (!parseOutputSize(token.c_str() + 7, &options.outputWidth, &options.outputHeight))
            options.error =
                "--size needs a 4:3 WIDTHxHEIGHT from 160x120 to 4096x3072 with the width a multiple of 8, so "
                "that the height is even too, as video encoders need (e.g. 1280x960), or native";
        // Width 0 counts as native only while no error is recorded, whether by this option or an
        // earlier one.
        options.nativeSize = options.outputWidth == 0 && options.error.empty();
    } else if (token.rfind("--msaa=", 0) == 0) {
        int samples = -1;
        // The bit test passes powers of two and zero: 4 & 3 is 0, but 6 & 5 is 4. It would also
        // pass 1, hence the separate exclusion.
        if (parseWholeNumber(token.substr(7), 0, 8, &samples) && (samples & (samples - 1)) == 0 && samples != 1)
            options.samples = samples;
        else
            options.error = "--msaa needs the samples a pixel: 0 (none), 2, 4 or 8";
    } else if (token == "--frame-times") {
        options.frameTimes = true;
    } else if (token.rfind("--fps=", 0) == 0) {
        if (!parseWholeNumber(token.substr(6), 1, 1000, &options.fps))
            options.error = "--fps needs a whole number of frames a second from 1 to 1000, e.g. --fps=60";
    } else if (token.rfind("--", 0) == 0) {
        // Takes "--video" without its "=" as well as unknown names; a single-dash token such as
        // "-x" matches no branch and is ignored.
        options.error = "unknown option " + token;
    }
}

}  // namespace

int leadingNumber(const char* token) {
    const char* p = token;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        // Holding the value at INT_MAX + 1 stops a long digit string from overflowing long long,
        // and still lets the negated value reach INT_MIN exactly.
        if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
        ++p;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

namespace {

void takeToken(const std::string& token, LaunchOptions& options) {
    if (equalsIgnoringCase(token, "m")) options.chooseDevice = true;
    if (equalsIgnoringCase(token, "w")) options.fullscreen = false;
    if (equalsIgnoringCase(token, "debug")) options.debugInfo = true;
    if (equalsIgnoringCase(token, "classic")) options.classic = true;
    if (equalsIgnoringCase(token, "nosound")) options.noSound = true;
    int number = leadingNumber(token.c_str());
    // Every token is tried as a number, so "12abc" also selects part 12. Zero and negative numbers
    // leave the start part as it was, and the last positive one wins.
    if (number > 0) options.startPart = number;
    if (token.rfind("-", 0) == 0 && token.size() > 1 && !std::isdigit(static_cast<unsigned char>(token[1])))
        parseAddition(token, options);
}

void takeText(const char* text, LaunchOptions& options) {
    const std::string all(text);
    size_t start = 0;
    // When no space is left, end becomes the text's size and start moves one past it, which ends
    // the loop. Runs of spaces give empty tokens, skipped below.
    while (start <= all.size()) {
        size_t end = all.find(' ', start);
        if (end == std::string::npos) end = all.size();
        const std::string token = all.substr(start, end - start);
        start = end + 1;
        if (!token.empty()) takeToken(token, options);
    }
}

}  // namespace

LaunchOptions parseCommandLine(const char* text) {
    LaunchOptions options;
    if (text) takeText(text, options);
    return options;
}

LaunchOptions parseArguments(int count, const char* const* args) {
    LaunchOptions options;
    for (int i = 0; i < count; ++i) {
        if (!args || !args[i]) continue;
        // Keeps "--video=my film.mp4" whole as one argument; the same text given to
        // parseCommandLine would break at the space.
        if (std::strncmp(args[i], "--", 2) == 0)
            takeToken(args[i], options);
        else
            takeText(args[i], options);
    }
    return options;
}

}  // namespace orv
