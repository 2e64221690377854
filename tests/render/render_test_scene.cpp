/*
 * Builds the one-cube scene and the recorded Renderer that the drawing tests share. The scene's
 * cube is assembled by value and moved into place first; the material pointer and the octree are
 * set up only on the stored copy. The recorder wires a Renderer to its own context, creates the
 * two vertex buffers through it and empties the log last, so a test's log starts without the
 * set-up calls.
 */
#include "render_test_scene.h"

#include "gfx/d3dx.h"

namespace orv::test {

std::unique_ptr<Scene> cubeScene(float h, float distance) {
    auto scene = std::make_unique<Scene>();
    SceneObject cube;
    cube.name = "Cube";
    // Each face: outward normal n and two in-plane axes u, v with u x v = n.
    const float faces[6][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    TriangleGroup group;
    for (int f = 0; f < 6; ++f) {
        const float* n = faces[f][0];
        const float* u = faces[f][1];
        const float* v = faces[f][2];
        const uint32_t base = static_cast<uint32_t>(cube.vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            SceneVertex vertex;
            // On the first face (n = +x, u = +y, v = +z) corner (1, -1) lands at (h, h, -h).
            vertex.x = h * (n[0] + c[0] * u[0] + c[1] * v[0]);
            vertex.y = h * (n[1] + c[0] * u[1] + c[1] * v[1]);
            vertex.z = h * (n[2] + c[0] * u[2] + c[1] * v[2]);
            vertex.nx = n[0];
            vertex.ny = n[1];
            vertex.nz = n[2];
            vertex.tu0 = c[0] > 0 ? 1.0f : 0.0f;
            vertex.tv0 = c[1] > 0 ? 1.0f : 0.0f;
            cube.vertices.push_back(vertex);
        }
        // Both triangles turn from u towards v, hence right-handed about n; the last face has base
        // 20 and uses indices 20 to 23.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) group.triangles.push_back(base + i);
    }
    group.triangleCount = 12;
    group.materialId = 0;
    cube.vertexCount = 24;
    cube.groupCount = 1;
    cube.groups.push_back(std::move(group));
    scene->objects.push_back(std::move(cube));
    scene->objectCount = 1;

    scene->materials.resize(1);
    scene->materialCount = 1;
    // Taken after the resize: growing materials later could move the array and leave this pointer
    // dangling.
    scene->objects[0].groups[0].material = &scene->materials[0];
    buildOctree(scene->objects[0].groups[0], scene->objects[0].vertices, 100);

    SceneCamera camera;
    camera.transform.position[1] = distance;
    camera.fieldOfView = 60.0f;
    camera.nearClip = 1.0f;
    camera.farClip = 1000.0f;
    scene->cameras.push_back(camera);
    scene->cameraCount = 1;
    scene->frameCount = 1;
    return scene;
}

// The Renderer points into this object's own context, so the object must stay where it was built.
RecordingRenderer::RecordingRenderer() {
    renderer.context = &context;
    renderer.device = context.GetD3DDevice();
    renderer.direct3d = context.GetD3D();
    renderer.directDraw = context.GetDD();
    D3DVERTEXBUFFERDESC main{16, D3DVBCAPS_SYSTEMMEMORY, 0x212, kMainVertexCount};
    D3DVERTEXBUFFERDESC sky{16, D3DVBCAPS_SYSTEMMEMORY, 0x1E2, kSkyVertexCount};
    renderer.direct3d->CreateVertexBuffer(&main, &renderer.mainVertexBuffer, 0);
    renderer.direct3d->CreateVertexBuffer(&sky, &renderer.skyVertexBuffer, 0);
    device().logVertices = false;
    log.clear();
}

// This body runs before the members are destroyed, so the buffers are released while the context
// and log still exist.
RecordingRenderer::~RecordingRenderer() {
    if (renderer.mainVertexBuffer) renderer.mainVertexBuffer->Release();
    if (renderer.skyVertexBuffer) renderer.skyVertexBuffer->Release();
}

}  // namespace orv::test
