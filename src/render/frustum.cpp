/*
 * Tests boxes against the camera's view in the model space of one object. buildFrustum makes the
 * planes in view space, where the camera looks along -z, and carries them through the inverse view
 * and inverse world matrices; classifyBox then compares stored boxes with them directly. The
 * planes hold for one object transform and one camera pose, so they must be rebuilt when either
 * changes.
 */
#include "render/frustum.h"

#include <cmath>

#include "gfx/d3dx.h"
#include "scene/octree.h"
#include "scene/scene.h"

namespace orv {

namespace {

// The base plane (0, 0, 1, 0) turned about an axis by the D3DX rotation.
D3DXPLANE rotatedBase(bool aboutX, float angle) {
    D3DXMATRIX rotation;
    if (aboutX)
        D3DXMatrixRotationX(&rotation, angle);
    else
        D3DXMatrixRotationY(&rotation, angle);
    const D3DXPLANE base{0.0f, 0.0f, 1.0f, 0.0f};
    D3DXPLANE out;
    D3DXPlaneTransform(&out, &base, &rotation);
    return out;
}

D3DXPLANE intoModel(const D3DXPLANE& plane, const D3DXMATRIX& inverseView,
                    const D3DXMATRIX& inverseWorld) {
    D3DXPLANE world, model;
    // View to world has to come first, since the second matrix expects a plane in world space.
    D3DXPlaneTransform(&world, &plane, &inverseView);
    D3DXPlaneTransform(&model, &world, &inverseWorld);
    return model;
}

}  // namespace

void buildFrustum(FrustumPlanes& planes, const Scene& scene, const D3DXMATRIX& inverseWorld,
                  const D3DXMATRIX& inverseView) {
    const D3DXPLANE base{0.0f, 0.0f, 1.0f, 0.0f};
    // Without a valid current camera all six planes stay at z < 0 in model space, so classifyBox
    // still gets defined input.
    planes = FrustumPlanes{base, base, base, base, base, base};
    if (scene.cameras.empty() || scene.currentCamera < 0 ||
        scene.currentCamera >= static_cast<int32_t>(scene.cameras.size()))
        return;
    const SceneCamera& camera = scene.cameras[static_cast<size_t>(scene.currentCamera)];
    const float pi = 3.14159265f;
    const float h = camera.fieldOfView * pi / 180.0f * 0.5f;
    // A field of view of 60 degrees gives h = 30 degrees: top and bottom lie 30 degrees off the
    // axis, and the sides 1.2 times that, 36 degrees.
    planes.bottom = rotatedBase(true, pi / 2 - h);
    planes.top = rotatedBase(true, h - pi / 2);
    planes.right = rotatedBase(false, pi / 2 - 1.2f * h);
    planes.left = rotatedBase(false, 1.2f * h - pi / 2);
    // As inside means negative, near keeps z < -nearClip and far keeps z > -farClip.
    planes.near = D3DXPLANE{0.0f, 0.0f, 1.0f, camera.nearClip};
    planes.far = D3DXPLANE{0.0f, 0.0f, -1.0f, -camera.farClip};

    planes.near = intoModel(planes.near, inverseView, inverseWorld);
    planes.far = intoModel(planes.far, inverseView, inverseWorld);
    planes.bottom = intoModel(planes.bottom, inverseView, inverseWorld);
    planes.right = intoModel(planes.right, inverseView, inverseWorld);
    planes.left = intoModel(planes.left, inverseView, inverseWorld);
    planes.top = intoModel(planes.top, inverseView, inverseWorld);
}

BoxClass classifyBox(const FrustumPlanes& planes, const float lo[3], const float hi[3]) {
    const float corners[8][3] = {
        {lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]}, {lo[0], hi[1], lo[2]},
        {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]}, {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]},
    };
    const D3DXPLANE* all[6] = {&planes.near, &planes.far,  &planes.left,
                               &planes.right, &planes.top, &planes.bottom};
    bool everyCornerInside = true;
    for (const D3DXPLANE* p : all) {
        int inside = 0;
        for (const auto& c : corners) {
            // A corner exactly on the plane gives 0 and counts as outside.
            if (p->a * c[0] + p->b * c[1] + p->c * c[2] + p->d < 0.0f) ++inside;
        }
        // One plane with no corner inside settles the answer, whatever the earlier planes said. A
        // box that misses the frustum but is not wholly outside a single plane comes back as
        // crossing, which costs further tests but loses no visible triangle.
        if (inside == 0) return BoxOutside;
        if (inside != 8) everyCornerInside = false;
    }
    return everyCornerInside ? BoxInside : BoxCrossing;
}

BoxClass classifyBox(const FrustumPlanes& planes, const OctreeNode& node) {
    return classifyBox(planes, node.boxMin, node.boxMax);
}

}  // namespace orv
