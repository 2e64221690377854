// The text --help prints, and that a command-line error is followed by.
// Text only; the options themselves are read by launch_options.cpp.
#pragma once

namespace orv {

// A static string; never null.
const char* usageText();

}  // namespace orv
