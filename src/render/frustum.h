// View-frustum culling in model space: the six planes of the camera's view
// are built in view space and carried into the model space of the object
// about to be drawn, so octree boxes are tested as stored. A point is inside
// a plane when a x + b y + c z + d < 0, strictly.
#pragma once

#include "gfx/d3d_types.h"

namespace orv {

struct Scene;
struct OctreeNode;

enum BoxClass : int { BoxOutside = -1, BoxCrossing = 0, BoxInside = 1 };

// near, far, left, right, top, bottom
struct FrustumPlanes {
    D3DXPLANE near, far, left, right, top, bottom;
};

// Builds the planes of the scene's current camera carried through IV (view
// to world) and IW (world to model) into `planes`.
void buildFrustum(FrustumPlanes& planes, const Scene& scene, const D3DXMATRIX& inverseWorld,
                  const D3DXMATRIX& inverseView);

// Inside when all eight corners are inside all six planes; outside when all
// eight are outside one plane; crossing otherwise.
BoxClass classifyBox(const FrustumPlanes& planes, const float boxMin[3], const float boxMax[3]);
BoxClass classifyBox(const FrustumPlanes& planes, const OctreeNode& node);

}  // namespace orv
