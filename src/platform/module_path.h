// The path of the running program's own file, which carries the data
// archive appended to it, as UTF-8 (Linux and Windows); no SDL.
#pragma once

#include <string>

namespace orv {

// Absolute path of the program file, or "" if it cannot be read.
std::string programFilePath();

}  // namespace orv
