// The device state a fresh Direct3D 7 device starts with, for the states the
// demo relies on. Both back ends (OpenGL and the recording double) start
// from this one table, so they agree on what "untouched" means.
#pragma once

#include <array>
#include <cstdint>

namespace orv {

using RenderStateTable = std::array<uint32_t, 256>;
using StageStateTable = std::array<std::array<uint32_t, 32>, 2>;

// Writes the defaults into the tables; states not listed stay as they are.
void setDefaultDeviceStates(RenderStateTable& renderStates, StageStateTable& stageStates);

}  // namespace orv
