// The scene loader: builds a Scene from a scene file (".sol") in the data
// storage, uploads its textures at once and builds one octree per triangle
// group, so drawing and animation never touch the file again. It does not
// pose, draw or give the scene a sky box or an effect hook.
//
// Damaged input: the loader walks the file record by record and stops at the
// end of the data. Every count is checked against the bytes left before
// anything is allocated for it; negative counts count as 0. A record that
// the file does not hold completely (an object with all its vertices and
// groups, a camera, a light, a material, a texture, a track with all its
// samples) is dropped with everything after it; the scene keeps the
// complete records before it. The counts of the result always equal the
// lengths of its arrays. Triangle groups that drawing could not address are
// dropped at load: groups of an object with more than kMaxObjectVertices
// vertices, and groups with an index at or beyond the object's vertex count
// or below the first index of the group's first triangle.
//
// A scene may come back without cameras or with frameCount 0 (the header's
// value, kept as read); such a scene cannot be drawn and the caller must
// check cameraCount > 0 and frameCount > 0 before using it (the frame loop
// divides by both). Tracks are kept with the sample counts the file gives,
// which may be below frameCount.
#pragma once

#include <cstdint>
#include <memory>

#include "scene/scene.h"

namespace orv {

class IDirect3DDevice7;
struct MemoryFile;

// Drawing addresses at most this many vertices per object.
constexpr int32_t kMaxObjectVertices = 50000;

// Loads the scene file `name` through the process-wide storage
// (openMemoryFile). Textures are loaded with loadTexture(device, fileName);
// a picture that fails leaves its texture null. Returns the owned scene, or
// null if the file is absent or shorter than its 44-byte header. Main
// thread (texture upload); allocates.
[[nodiscard]] std::unique_ptr<Scene> loadScene(IDirect3DDevice7* device, const char* name,
                                               int32_t octreeThreshold);

// The same from an open file, read from its current position; the file is
// neither closed nor freed. Null for a null file or a short header.
[[nodiscard]] std::unique_ptr<Scene> loadSceneFromFile(IDirect3DDevice7* device, MemoryFile* file,
                                                       int32_t octreeThreshold);

}  // namespace orv
