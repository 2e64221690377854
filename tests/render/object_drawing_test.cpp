#include "render/object_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "gfx/d3dx.h"
#include "gfx/device.h"
#include "render/frame_render.h"
#include "render/frustum.h"
#include "render_test_scene.h"
#include "scene/light_setup.h"
#include "scene/scene_pose.h"
#include "scene/sky_box.h"
#include "support/alloc_counter.h"

namespace orv {
namespace {

struct DrawFixture : ::testing::Test {
    test::RecordingRenderer r;
    std::unique_ptr<Scene> scene = test::cubeScene();
    SceneTexture base, reflection, detail;

    void drawBothPasses() {
        scene->drawnObjects = scene->drawnPolygons = scene->drawnVertices = 0;
        setupCamera(r.renderer.device, *scene, 0);
        drawSceneObjects(r.renderer, *scene);
    }
};

TEST_F(DrawFixture, OpaqueCubeCountsTwiceAndDrawsOnce) {
    drawBothPasses();
    EXPECT_EQ(scene->drawnObjects, 2);
    EXPECT_EQ(scene->drawnPolygons, 12);
    EXPECT_EQ(scene->drawnVertices, 24);
    EXPECT_EQ(r.device().drawCalls(), 1);
    EXPECT_EQ(r.device().renderState(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(r.device().textureStageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
}

TEST_F(DrawFixture, ObjectOutsideTheViewCountsNothing) {
    scene->objects[0].transform.position[1] = 50;  // behind the camera
    drawBothPasses();
    EXPECT_EQ(scene->drawnObjects, 0);
    EXPECT_EQ(scene->drawnPolygons, 0);
    EXPECT_EQ(r.device().drawCalls(), 0);
}

TEST_F(DrawFixture, TranslucentAdditiveGroupBlendsWithoutDepthWrites) {
    SceneMaterial& m = scene->materials[0];
    m.opacity = 0.999f;
    m.additive = 1;
    setupCamera(r.renderer.device, *scene, 0);
    drawObject(r.renderer, *scene, 0, OpaquePass);
    EXPECT_EQ(r.device().drawCalls(), 0);
    r.log.clear();
    drawObject(r.renderer, *scene, 0, TranslucentPass);
    EXPECT_EQ(r.device().drawCalls(), 1);
    const std::string& log = r.log.text();
    EXPECT_NE(log.find("SetRenderState(27, 1)"), std::string::npos);
    EXPECT_NE(log.find("SetRenderState(14, 0)"), std::string::npos);
    EXPECT_NE(log.find("SetRenderState(20, 2)"), std::string::npos);
    EXPECT_NE(log.find("SetRenderState(19, 5)"), std::string::npos);
    EXPECT_EQ(r.device().renderState(D3DRENDERSTATE_ZWRITEENABLE), 1u);
    EXPECT_EQ(r.device().renderState(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
    m.additive = 2;
    drawObject(r.renderer, *scene, 0, TranslucentPass);
    EXPECT_EQ(r.device().renderState(D3DRENDERSTATE_DESTBLEND), D3DBLEND_INVSRCALPHA);
}

struct ModeCase {
    bool base, reflection, detail;
    TextureMode mode;
};

TEST_F(DrawFixture, TextureModesAndTheirSecondPair) {
    const ModeCase cases[] = {
        {false, false, false, TexturePlain},  {false, true, false, TextureReflection},
        {true, false, false, TextureBase},    {true, true, false, TextureBaseReflection},
        {false, false, true, TextureDetail},  {true, true, true, TextureBaseDetail},
    };
    for (const ModeCase& c : cases) {
        SceneMaterial m;
        m.baseTexture = c.base ? &base : nullptr;
        m.reflectionMap = c.reflection ? &reflection : nullptr;
        m.detailMap = c.detail ? &detail : nullptr;
        EXPECT_EQ(textureModeOf(m), c.mode);
    }

    SceneMaterial& m = scene->materials[0];
    m.reflectionMap = &reflection;
    m.reflectionAmount = 0.3f;
    drawBothPasses();
    EXPECT_EQ(r.device().renderState(D3DRENDERSTATE_TEXTUREFACTOR), 0x4C4C4C4Cu);
    // Sphere map of the face turned to the camera (+y, the view's +z): centre.
    void* memory = nullptr;
    ASSERT_EQ(r.renderer.mainVertexBuffer->Lock(0, &memory, nullptr), D3D_OK);
    const auto* v = static_cast<const SceneVertex*>(memory);
    bool sawFacing = false;
    for (int i = 0; i < scene->drawnVertices; ++i) {
        if (v[i].ny == 1.0f) {
            EXPECT_NEAR(v[i].tu1, 0.5f, 1e-6);
            EXPECT_NEAR(v[i].tv1, 0.5f, 1e-6);
            sawFacing = true;
        }
    }
    EXPECT_TRUE(sawFacing);
    r.renderer.mainVertexBuffer->Unlock();

    m.detailMap = &detail;
    m.detailAmount = 1.0f;
    drawBothPasses();
    EXPECT_EQ(r.device().renderState(D3DRENDERSTATE_TEXTUREFACTOR), 0xFFFFFFFFu);
    ASSERT_EQ(r.renderer.mainVertexBuffer->Lock(0, &memory, nullptr), D3D_OK);
    v = static_cast<const SceneVertex*>(memory);
    EXPECT_EQ(v[0].tu1, 4 * v[0].tu0);
    EXPECT_EQ(v[0].tv1, 4 * v[0].tv0);
    r.renderer.mainVertexBuffer->Unlock();
}

// Amounts and ambient channels become bytes by x 255, truncated; values
// outside 0..1 (and NaN) saturate rather than wrap or reach an undefined
// conversion.
TEST_F(DrawFixture, ColourBytesSaturate) {
    struct Case {
        float value;
        uint32_t byte;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {{std::nanf(""), 0}, {-inf, 0},   {-0.5f, 0},  {0.0f, 0},
                          {0.3f, 76},         {0.999f, 254}, {1.0f, 255}, {1.5f, 255},
                          {3e9f, 255},        {inf, 255}};
    SceneMaterial& m = scene->materials[0];
    m.reflectionMap = &reflection;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m.reflectionAmount = c.value;
        drawBothPasses();
        EXPECT_EQ(r.device().renderState(D3DRENDERSTATE_TEXTUREFACTOR), c.byte * 0x01010101u);
        const float ambient[3] = {c.value, 0.0f, 1.0f};
        EXPECT_EQ(ambientColour(ambient), 0xFF0000FFu | c.byte << 16);
    }
}

// A view or world matrix without an inverse culls as identity would, not
// from whatever the inverse's memory held.
TEST_F(DrawFixture, SingularMatricesCullAsIdentity) {
    const D3DXMATRIX zero{};
    const D3DXMATRIX identity = [] { D3DXMATRIX m; D3DXMatrixIdentity(&m); return m; }();
    // The cube beside the origin, in front of an identity view (looking
    // along -z) but behind a zero one's would-be camera: drawn both ways.
    scene->objects[0].transform.position[2] = -20.0f;
    for (const D3DXMATRIX* view : {&identity, &zero}) {
        r.device().SetTransform(D3DTRANSFORMSTATE_VIEW, view);
        scene->drawnObjects = 0;
        drawObject(r.renderer, *scene, 0, OpaquePass);
        EXPECT_EQ(scene->drawnObjects, 1) << (view == &zero ? "zero view" : "identity view");
    }
    // A quaternion (1/sqrt(2), 0, 0, 0) flattens y and z: a singular world.
    // Its inverse is then identity, so the model box is culled where it
    // lies in model space: in view with the camera 20 in front of it, out
    // of view with the camera 20 past it.
    float* q = scene->objects[0].transform.rotation;
    q[0] = 0.70710677f;
    q[1] = q[2] = q[3] = 0.0f;
    scene->objects[0].transform.position[2] = 0.0f;
    for (const float cameraZ : {20.0f, -20.0f}) {
        SCOPED_TRACE(cameraZ);
        D3DXMATRIX view;
        D3DXMatrixTranslation(&view, 0.0f, 0.0f, -cameraZ);
        r.device().SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
        scene->drawnObjects = 0;
        drawObject(r.renderer, *scene, 0, OpaquePass);
        EXPECT_EQ(scene->drawnObjects, cameraZ > 0.0f ? 1 : 0);
    }
}

TEST(OctreeWalk, SharedEdgeEmitsFourVertices) {
    std::vector<SceneVertex> vertices(4);
    const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = corners[i][0];
        vertices[i].y = corners[i][1];
        vertices[i].z = corners[i][2];
    }
    TriangleGroup group;
    group.triangles = {0, 1, 2, 0, 2, 3};
    group.triangleCount = 2;
    buildOctree(group, vertices, 100);
    FrustumPlanes all;
    all.near = all.far = all.left = all.right = all.top = all.bottom = D3DXPLANE{0, 0, 0, -1};
    static EmitScratch scratch;
    std::memset(scratch.vertexRemap, 0xFF, sizeof scratch.vertexRemap);
    scratch.emittedVertexCount = 0;
    std::vector<SceneVertex> buffer(16);
    D3DXMATRIX identity{};
    collectVisibleTriangles(group, vertices.data(), 4, TexturePlain, buffer.data(), identity, all, scratch);
    EXPECT_EQ(group.drawIndexCount, 6);
    EXPECT_EQ(scratch.emittedVertexCount, 4);
    const uint16_t expected[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(group.drawIndices[i], expected[i]);
}

// A device that remembers transforms and nothing else: the frame path
// through it must not touch the heap once warmed up.
class QuietBuffer final : public IDirect3DVertexBuffer7 {
public:
    QuietBuffer(uint32_t fvf, uint32_t count, size_t stride)
        : IDirect3DVertexBuffer7(fvf, count), memory_(count * stride) {}
    HRESULT Lock(uint32_t, void** data, uint32_t*) override {
        *data = memory_.data();
        return D3D_OK;
    }
    HRESULT Unlock() override { return D3D_OK; }
    uint32_t Release() override { return 0; }

private:
    std::vector<uint8_t> memory_;
};

class QuietDevice final : public IDirect3DDevice7 {
public:
    HRESULT BeginScene() override { return D3D_OK; }
    HRESULT EndScene() override { return D3D_OK; }
    HRESULT SetTransform(uint32_t s, const D3DMATRIX* m) override {
        transforms_[s & 3] = *m;
        return D3D_OK;
    }
    HRESULT GetTransform(uint32_t s, D3DMATRIX* m) override {
        *m = transforms_[s & 3];
        return D3D_OK;
    }
    HRESULT SetMaterial(const D3DMATERIAL7*) override { return D3D_OK; }
    HRESULT SetLight(uint32_t, const D3DLIGHT7*) override { return D3D_OK; }
    HRESULT LightEnable(uint32_t, int) override { return D3D_OK; }
    HRESULT SetRenderState(uint32_t, uint32_t) override { return D3D_OK; }
    HRESULT SetTexture(uint32_t, IDirectDrawSurface7*) override { return D3D_OK; }
    HRESULT SetTextureStageState(uint32_t, uint32_t, uint32_t) override { return D3D_OK; }
    HRESULT DrawPrimitive(uint32_t, uint32_t, const void*, uint32_t, uint32_t) override { return D3D_OK; }
    HRESULT DrawPrimitiveVB(uint32_t, IDirect3DVertexBuffer7*, uint32_t, uint32_t, uint32_t) override {
        return D3D_OK;
    }
    HRESULT DrawIndexedPrimitiveVB(uint32_t, IDirect3DVertexBuffer7*, uint32_t, uint32_t, const uint16_t*,
                                   uint32_t, uint32_t) override {
        return D3D_OK;
    }
    HRESULT CreateTexture(uint32_t, uint32_t, uint32_t, uint32_t, IDirectDrawSurface7**) override { return -1; }

private:
    D3DMATRIX transforms_[4] = {};
};

class QuietContext final : public ID3DXContext {
public:
    IDirect3DDevice7* GetD3DDevice() override { return &device; }
    IDirect3D7* GetD3D() override { return nullptr; }
    IDirectDraw7* GetDD() override { return nullptr; }
    HRESULT UpdateFrame(uint32_t) override { return D3D_OK; }
    HRESULT DrawDebugText(float, float, uint32_t, const char*) override { return D3D_OK; }
    HRESULT Clear(uint32_t) override { return D3D_OK; }
    int ReadFramePixels(uint8_t*) override { return -1; }
    QuietDevice device;
};

TEST(FrameOrder, FramesAllocateNothingAfterWarmUp) {
    auto scene = test::cubeScene();
    AnimationTrack spin;
    spin.node = &scene->objects[0].transform;
    spin.samples.resize(8);
    for (int i = 0; i < 8; ++i) spin.samples[i].position[0] = 0.1f * i;
    scene->tracks.push_back(std::move(spin));
    scene->frameCount = 8;
    scene->lights.resize(2);
    SkyBox box;
    scene->skyBox = &box;

    QuietContext context;
    QuietBuffer main(0x212, kMainVertexCount, 40), sky(0x1E2, kSkyVertexCount, 32);
    Renderer renderer;
    renderer.context = &context;
    renderer.device = &context.device;
    renderer.mainVertexBuffer = &main;
    renderer.skyVertexBuffer = &sky;

    renderFrame(&renderer, *scene, 0);
    test::AllocationScope scope;
    for (int frame = 0; frame < 300; ++frame) renderFrame(&renderer, *scene, frame % 8);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(scene->drawnObjects, 2);
}

}  // namespace
}  // namespace orv
