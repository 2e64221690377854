// Posing and viewing a scene: applyAnimation copies each track's baked
// sample for a frame into its node; nodeWorldMatrix turns a pose into a
// world matrix; setupCamera turns the scene's current camera into the
// device's view and projection. No state of its own; posing between frames
// is pose_blend.h.
#pragma once

#include <cstdint>

#include "gfx/d3d_types.h"

namespace orv {

struct Scene;
struct TransformSample;
class IDirect3DDevice7;

// Copies sample `frame` of every track with a node into that node. A frame
// at or past a track's sampleCount takes the track's last sample, a negative
// frame sample 0; a track without samples leaves its node alone.
void applyAnimation(Scene& scene, int32_t frame);

// Rotation of the pose's quaternion followed by its translation; writes
// *out and returns it.
D3DXMATRIX* nodeWorldMatrix(D3DXMATRIX* out, const TransformSample& pose);

// The view of the scene's current camera (its position dropped when
// originOnly is non-zero, for the sky box) and its projection, set on the
// device. The view exchanges the camera's own y and z axes: the camera looks
// along its own -y with +z up. Does nothing for a scene without cameras.
void setupCamera(IDirect3DDevice7* device, Scene& scene, int32_t originOnly);

// The view matrix setupCamera sets, for tests and culling.
D3DXMATRIX* cameraViewMatrix(D3DXMATRIX* out, const TransformSample& camera, bool originOnly);

}  // namespace orv
