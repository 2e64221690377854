// The scene effect hook: once per drawn frame, after a scene's objects and
// with alpha blending on, the 2D and sprite layer over the picture -- the
// text layer, the lens flares, at most one full-screen overlay -- driven
// only by the demo clock, never by which scene is showing.
#pragma once

namespace orv {

// The hook every scene's effectHook is set to. Reads effectContext(): does
// nothing without a renderer, its device or the clock pointers. Sets stage 0
// to take alpha from the vertex colour only, then runs the text layer (when
// set), the flares and the overlay. The stage states and blend factors it
// leaves are not restored. Main thread only; no allocation.
void runSceneEffects();

}  // namespace orv
