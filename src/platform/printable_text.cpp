/*
 * Copies text byte by byte, comparing as unsigned char so that UTF-8 bytes from 0x80 up never look
 * negative and get escaped.
 */
#include "platform/printable_text.h"

#include <cstdio>

namespace orv {

std::string printableText(const char* text) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F) {
            // Four characters plus the terminator.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace orv
