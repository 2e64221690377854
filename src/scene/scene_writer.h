// Writes a scene file (".sol") from the in-memory records: the counterpart
// of the loader, used by tests and by the content generator. It only lays
// out bytes; it does not check that references resolve, that groups fit
// their vertices or that tracks have frameCount samples.
//
// How to fill a Scene for writing:
// - Header: frameCount and ambient. The seven count fields of Scene are NOT
//   read: every count written is the size of the matching vector (objects,
//   cameras, lights, materials, textures, tracks), and likewise per object
//   (vertices, groups), per group (triangles.size() / 3) and per track
//   (samples.size()). The magic word 0x536F6C31 is always written.
// - Nodes: give every object, camera and light a distinct id (one id space
//   across the three kinds) and a transform; scale is written as 1, 1, 1.
//   Names longer than 32 bytes are cut at 32 (a 32-byte name has no zero).
// - Vertices: x, y, z, nx, ny, nz, tu0 and tv0 as the loader should give
//   them back; the file's v is written as -tv0 (the loader negates it).
//   tu1, tv1 are not written.
// - Groups: triangles (3 indices each, into the object's vertices) and
//   materialId. Materials: id, slotIds (file slots 1, 2, 3, 6; kNoId for
//   empty) and the kept fields; ignored words get 0 / 1 as shipped files
//   have them, slots 4 and 5 get kNoId. Textures: id and fileName.
// - Cameras and lights: targetId (kNoId for none). Tracks: nodeId and
//   samples.
// - Reference fields (material, target, node, the texture pointers),
//   visible, currentCamera, hooks, skyBox, the draw scratch, octrees and
//   device textures are ignored.
// Size of the result: 44 + per object (84 + 32 * vertices + per group
// (8 + 12 * triangles)) + 92 * cameras + 116 * lights + 112 * materials
// + 36 * textures + per track (8 + 28 * samples).
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene.h"

namespace orv {

constexpr uint32_t kSceneMagic = 0x536F6C31u;

// The file's bytes. Allocates; any thread; the scene is only read.
[[nodiscard]] std::vector<uint8_t> writeScene(const Scene& scene);

}  // namespace orv
