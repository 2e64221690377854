// Flare node lookup and per-frame flare drawing: see flare_nodes.h.
#include "overlay/flare_nodes.h"

#include "gfx/d3d_types.h"
#include "gfx/device.h"
#include "gfx/renderer.h"
#include "overlay/effect_context.h"
#include "render/flares.h"
#include "scene/scene.h"

namespace orv {

namespace {

constexpr int kHallScene = 2;  // "hall.sol"
// These two values index the scenes array directly in lookupFlareNodes, so a caller's list needs
// at least four entries in the same scene order.
constexpr int kCarScene = 3;   // "car.sol"

// The order matters only within a group: entry i fills slot i of FlareNodes::car, and drawGroup
// gives every slot the same picture, size and angle.
constexpr const char* kCarNodeNames[kFlareNodesPerGroup] = {
    "FlareDummy01", "FlareDummy02", "FlareDummy03", "FlareDummy04"};
constexpr const char* kHallNodeNames[kFlareNodesPerGroup] = {"FLARE01", "FLARE02", "FLARE03",
                                                             "FLARE04"};

struct FlareGroup {
    int32_t firstFrame, endFrame;  // drawn while firstFrame <= frame < endFrame
    int picture;                   // index into the flare pictures
    float size;
    float anglePerMs;
};

// The car window opens at frame 1964, exactly where the hall window ends. Both ends are half-open,
// so frame 1963 draws the hall group, frame 1964 the car group, and no frame draws both.
constexpr FlareGroup kCarGroup = {1964, 2515, 0, 25.0f, 0.01f};
constexpr FlareGroup kHallGroup = {1240, 1964, 1, 15.0f, 0.0025f};

void drawGroup(Renderer* renderer, const FlareGroup& group, SceneObject* const nodes[],
               IDirectDrawSurface7* const flarePictures[2], int32_t currentTime) {
    IDirect3DDevice7* device = renderer->device;
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    // The angle comes from absolute time rather than a running sum, so a run started part-way
    // shows the same rotation as a full one. At 80000 ms the car group gets 80000 x 0.01 = 800.
    const float angle = static_cast<float>(currentTime) * group.anglePerMs;
    // A null picture list still draws the flares, with a null picture passed on to drawFlare.
    IDirectDrawSurface7* picture = flarePictures ? flarePictures[group.picture] : nullptr;
    for (int i = 0; i < kFlareNodesPerGroup; ++i) {
        if (!nodes[i]) continue;
        // The position is read at draw time through the stored pointer, so a node moved since the
        // lookup carries its flare along. This is why the scenes must outlive the FlareNodes.
        drawFlare(renderer, nodes[i]->transform.position, picture, group.size, angle, 1.0f);
    }
}

}  // namespace

FlareNodes lookupFlareNodes(Scene* const scenes[kFlareSceneCount]) {
    FlareNodes nodes;
    if (!scenes) return nodes;
    for (int i = 0; i < kFlareNodesPerGroup; ++i)
        nodes.car[i] = findObjectByName(scenes[kCarScene], kCarNodeNames[i]);
    for (int i = 0; i < kFlareNodesPerGroup; ++i)
        nodes.hall[i] = findObjectByName(scenes[kHallScene], kHallNodeNames[i]);
    return nodes;
}

void findFlareNodes(Scene* const scenes[kFlareSceneCount]) {
    effectContext().flareNodes = lookupFlareNodes(scenes);
}

void drawSceneFlares(Renderer* renderer, const FlareNodes& nodes,
                     IDirectDrawSurface7* const flarePictures[2], int32_t currentTime,
                     int32_t currentFrame) {
    if (!renderer || !renderer->device) return;
    // Depth writes go off even when neither window is open, and line up with the unconditional
    // switch back on at the end. A caller that had them off will find them on afterwards.
    renderer->device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    if (currentFrame >= kCarGroup.firstFrame && currentFrame < kCarGroup.endFrame)
        drawGroup(renderer, kCarGroup, nodes.car, flarePictures, currentTime);
    if (currentFrame >= kHallGroup.firstFrame && currentFrame < kHallGroup.endFrame)
        drawGroup(renderer, kHallGroup, nodes.hall, flarePictures, currentTime);
    renderer->device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
}

}  // namespace orv
