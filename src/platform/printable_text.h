// Text from data or the user made safe to print: a name read from a damaged
// file or typed on the command line may hold control bytes (escape
// sequences, line feeds) that would rewrite a terminal or break a one-line
// message. Formatting only.
#pragma once

#include <string>

namespace orv {

// `text` with every control byte (below 0x20, and 0x7F) written as \xNN;
// other bytes, UTF-8 included, as they are. A null text gives "".
std::string printableText(const char* text);
inline std::string printableText(const std::string& text) { return printableText(text.c_str()); }

}  // namespace orv
