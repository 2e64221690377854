// The path of the running program's own file, which carries the data
// archive appended to it. Linux only (reads /proc/self/exe); no SDL.
#pragma once

#include <string>

namespace orv {

// Absolute path of the program file, or "" if it cannot be read.
std::string programFilePath();

}  // namespace orv
