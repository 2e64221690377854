// PNG previews of generated pictures, for looking at them while working on
// the generator (orvgen --preview DIR). Not part of the shipped content.
#pragma once

#include <string>

#include "raster.h"

namespace orv::gen {

// false if the file cannot be written.
bool writePng(const std::string& path, const Picture& picture);

}  // namespace orv::gen
