// Lens flares on named scene nodes: the two groups of four nodes (the hall
// lamps and the car's head and tail lights), found once at start-up, and the
// per-frame step that draws the group whose frame window is open. Placement
// and timing only; the square itself is drawFlare (render/flares.h).
#pragma once

#include <cstdint>

namespace orv {

struct Renderer;
struct Scene;
struct SceneObject;
class IDirectDrawSurface7;

constexpr int kFlareNodesPerGroup = 4;
constexpr int kFlareSceneCount = 10;

// References into the scenes (not owned); null for a node not found.
struct FlareNodes {
    SceneObject* car[kFlareNodesPerGroup] = {};   // "FlareDummy01".."04" of scene 3
    SceneObject* hall[kFlareNodesPerGroup] = {};  // "FLARE01".."04" of scene 2
};

// Looks the eight nodes up by name, ignoring case: scene 3's car nodes, then
// scene 2's hall nodes. A null scene list or scene leaves its nodes null.
// Call after the scenes are loaded; the scenes must outlive the result.
[[nodiscard]] FlareNodes lookupFlareNodes(Scene* const scenes[kFlareSceneCount]);

// The start-up step: lookupFlareNodes stored into effectContext().
void findFlareNodes(Scene* const scenes[kFlareSceneCount]);

// Depth writes off; during frames 1964..2514 the car group with
// flarePictures[0], size 25, angle currentTime x 0.01; during frames
// 1240..1963 the hall group with flarePictures[1], size 15, angle
// currentTime x 0.0025; both additive (source alpha, one) at full opacity;
// then depth writes on. A missing node is skipped. Expects alpha blending on.
// Does nothing without a renderer or its device. Main thread; no allocation.
void drawSceneFlares(Renderer* renderer, const FlareNodes& nodes,
                     IDirectDrawSurface7* const flarePictures[2], int32_t currentTime,
                     int32_t currentFrame);

}  // namespace orv
