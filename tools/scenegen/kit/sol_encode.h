// Turns a baked scene into the engine's scene records and the bytes of a
// scene file, through the engine's own writer, so the generator and the
// loader share one definition of the format.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/scene_builder.h"
#include "scene/scene.h"

namespace orv::scenegen {

// The records the loader would build from the file (without device
// textures, references or octrees).
[[nodiscard]] Scene toSceneRecords(const BakedScene& baked);
// The file's bytes.
[[nodiscard]] std::vector<uint8_t> encodeSol(const BakedScene& baked);

}  // namespace orv::scenegen
