#include "scene/scene_pose.h"

#include "gfx/d3dx.h"
#include "gfx/device.h"
#include "scene/scene.h"

namespace orv {

void applyAnimation(Scene& scene, int32_t frame) {
    // A track shorter than the frame holds its last sample, and a negative
    // frame is frame 0, so a node's pose never depends on what was drawn
    // before.
    for (AnimationTrack& track : scene.tracks) {
        if (!track.node || track.samples.empty()) continue;
        const int32_t last = static_cast<int32_t>(track.samples.size()) - 1;
        const int32_t f = frame < 0 ? 0 : (frame > last ? last : frame);
        *track.node = track.samples[static_cast<size_t>(f)];
    }
}

D3DXMATRIX* nodeWorldMatrix(D3DXMATRIX* out, const TransformSample& pose) {
    D3DXQUATERNION q{pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]};
    D3DXMATRIX rotation, translation;
    D3DXMatrixRotationQuaternion(&rotation, &q);
    D3DXMatrixTranslation(&translation, pose.position[0], pose.position[1], pose.position[2]);
    return D3DXMatrixMultiply(out, &rotation, &translation);
}

D3DXMATRIX* cameraViewMatrix(D3DXMATRIX* out, const TransformSample& camera, bool originOnly) {
    const float px = originOnly ? 0.0f : camera.position[0];
    const float py = originOnly ? 0.0f : camera.position[1];
    const float pz = originOnly ? 0.0f : camera.position[2];
    D3DXQUATERNION q{camera.rotation[0], camera.rotation[1], camera.rotation[2], camera.rotation[3]};
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &q);
    D3DXMatrixTranspose(out, &rotation);
    // Exchanging the second and third columns makes the camera's own z the
    // view's y and its own y the view's z: a reflection, which with the
    // right-handed projection turns the files' facing triangles clockwise.
    for (int i = 0; i < 4; ++i) {
        float t = out->m[i][1];
        out->m[i][1] = out->m[i][2];
        out->m[i][2] = t;
    }
    for (int j = 0; j < 3; ++j)
        out->m[3][j] = -(px * out->m[0][j] + py * out->m[1][j] + pz * out->m[2][j]);
    out->m[0][3] = out->m[1][3] = out->m[2][3] = 0.0f;
    out->m[3][3] = 1.0f;
    return out;
}

void setupCamera(IDirect3DDevice7* device, Scene& scene, int32_t originOnly) {
    if (scene.cameras.empty() || scene.currentCamera < 0 ||
        scene.currentCamera >= static_cast<int32_t>(scene.cameras.size()))
        return;
    const SceneCamera& camera = scene.cameras[static_cast<size_t>(scene.currentCamera)];
    D3DXMATRIX view;
    cameraViewMatrix(&view, camera.transform, originOnly != 0);
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);

    const float twoPi = 3.1415927f + 3.1415927f;
    const float angle = camera.fieldOfView * 0.0027777778f * twoPi;
    // The far value is the clip distance negated: the projection never clips
    // far away; culling's far plane does that.
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFov(&projection, angle, 0.8333333f, camera.nearClip, -camera.farClip);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
}

}  // namespace orv
