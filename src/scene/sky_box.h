// Sky boxes: a textured cube drawn around the camera before a scene's
// objects, turning with the camera but never moving with it, with depth and
// lighting off so that everything drawn later covers it. Not part of the
// scene file: start-up gives two scenes one of their own and lets seven more
// share the first.
#pragma once

#include <memory>

namespace orv {

struct Scene;
struct Renderer;
class IDirectDrawSurface7;

struct SkyBox {
    IDirectDrawSurface7* faces[6] = {};  // owned; null where the picture failed
    SkyBox() = default;
    ~SkyBox();
    SkyBox(const SkyBox&) = delete;
    SkyBox& operator=(const SkyBox&) = delete;
};

// A new sky box with its six faces loaded as scene textures (JPEG in 16-bit
// form, else PCX). The caller owns it; scenes only point at it.
std::unique_ptr<SkyBox> loadSkyBox(Renderer& renderer, const char* const names[6]);

// The two sky boxes of the demo and which scene shows which: scene 0 and
// scenes 3-9 the first, scene 1 the second, scene 2 (the closed hall) none.
// `scenes` holds the ten scenes in list order (null entries are skipped);
// `owned` receives the two boxes.
void assignSkyBoxes(Renderer& renderer, Scene* const scenes[10], std::unique_ptr<SkyBox> owned[2]);

// Draws the scene's sky box, if it has one. Leaves the view translation-free,
// the world transform at identity and culling, depth test and lighting at
// their usual values.
void drawSkyBox(Renderer& renderer, Scene& scene);

}  // namespace orv
