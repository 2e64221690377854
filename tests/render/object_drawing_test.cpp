#include "render/object_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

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

// The lines of the log that start with one of the prefixes, in order.
std::vector<std::string> linesStarting(const std::string& log, std::initializer_list<const char*> prefixes) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        for (const char* prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        at = end + 1;
    }
    return out;
}

// The cube's twelve triangles as two groups (faces 0-2, faces 3-5) with
// materials first and second.
void splitCube(Scene& scene, uint32_t first, uint32_t second) {
    SceneObject& cube = scene.objects[0];
    TriangleGroup back;
    back.triangles.assign(cube.groups[0].triangles.begin() + 18, cube.groups[0].triangles.end());
    back.triangleCount = 6;
    cube.groups[0].triangles.resize(18);
    cube.groups[0].triangleCount = 6;
    cube.groups[0].material = &scene.materials[first];
    back.material = &scene.materials[second];
    cube.groups.push_back(std::move(back));
    cube.groupCount = 2;
    for (TriangleGroup& g : cube.groups) buildOctree(g, cube.vertices, 100);
}

// Culling goes off for a two-sided group's draw only and comes back for the
// next group.
TEST_F(DrawFixture, TwoSidedGroupDrawsWithoutCullingThenRestoresIt) {
    scene->materials.resize(2);
    scene->materials[0].twoSided = 1;
    splitCube(*scene, 0, 1);
    drawBothPasses();
    EXPECT_EQ(linesStarting(r.log.text(), {"SetRenderState(22,", "DrawIndexed"}),
              (std::vector<std::string>{"SetRenderState(22, 1)", "DrawIndexedPrimitiveVB(4, vb#0, 0, 12, 18, 0)",
                                        "SetRenderState(22, 3)", "DrawIndexedPrimitiveVB(4, vb#0, 0, 12, 18, 0)"}));
    EXPECT_EQ(r.device().renderState(D3DRENDERSTATE_CULLMODE), D3DCULL_CCW);
}

// The whole object is judged by its first group's box: a first group out
// of view hides a second one in view; the other way round the second group
// is drawn and the first, culled, draws nothing.
TEST_F(DrawFixture, FirstGroupOutsideSkipsTheWholeObject) {
    SceneObject& cube = scene->objects[0];
    for (float x : {-1.0f, 1.0f, 0.0f}) {  // a triangle behind the camera (at y = 10)
        SceneVertex v;
        v.x = x;
        v.y = 50.0f;
        v.z = x == 0.0f ? 1.0f : 0.0f;
        cube.vertices.push_back(v);
    }
    cube.vertexCount = 27;
    TriangleGroup behind;
    behind.triangles = {24, 25, 26};
    behind.triangleCount = 1;
    behind.material = &scene->materials[0];
    buildOctree(behind, cube.vertices, 100);
    cube.groups.insert(cube.groups.begin(), std::move(behind));
    cube.groupCount = 2;
    drawBothPasses();
    EXPECT_EQ(scene->drawnObjects, 0);
    EXPECT_EQ(r.device().drawCalls(), 0);

    std::swap(cube.groups[0], cube.groups[1]);
    drawBothPasses();
    EXPECT_EQ(scene->drawnObjects, 2);
    EXPECT_EQ(r.device().drawCalls(), 1);
    EXPECT_EQ(scene->drawnPolygons, 12);
}

// Which map each mode puts on which stage, with a distinct texture per map,
// and whose amount becomes the texture factor.
TEST_F(DrawFixture, EachModeBindsItsMapsToTheirStages) {
    for (SceneTexture* t : {&base, &reflection, &detail})
        ASSERT_EQ(r.device().CreateTexture(8, 8, D3DX_SF_R5G6B5, 1, &t->texture), D3D_OK);
    const std::string b = "tex#2", e = "tex#3", d = "tex#4";  // base, reflection (environment), detail
    struct Case {
        const char* what;
        bool base, reflection, detail;
        std::vector<std::string> binds;  // SetTexture lines up to the draw
        const char* factor;              // SetRenderState(60, ...), or none
    } cases[] = {
        {"plain", false, false, false, {}, nullptr},
        {"reflection", false, true, false, {"SetTexture(1, " + e + ")"}, "0x4C4C4C4C"},
        {"base", true, false, false, {"SetTexture(0, " + b + ")"}, nullptr},
        {"base and reflection", true, true, false, {"SetTexture(0, " + b + ")", "SetTexture(1, " + e + ")"},
         "0x4C4C4C4C"},
        {"detail", false, false, true, {"SetTexture(1, " + d + ")"}, "0x99999999"},
        {"base and detail", true, false, true, {"SetTexture(0, " + b + ")", "SetTexture(1, " + d + ")"},
         "0x99999999"},
        {"reflection and detail: detail wins", false, true, true, {"SetTexture(1, " + d + ")"}, "0x99999999"},
        {"all three", true, true, true, {"SetTexture(0, " + b + ")", "SetTexture(1, " + d + ")"}, "0x99999999"},
    };
    SceneMaterial& m = scene->materials[0];
    m.reflectionAmount = 0.3f;  // 76
    m.detailAmount = 0.6f;      // 153
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.baseTexture = c.base ? &base : nullptr;
        m.reflectionMap = c.reflection ? &reflection : nullptr;
        m.detailMap = c.detail ? &detail : nullptr;
        r.log.clear();
        drawBothPasses();
        const std::string& log = r.log.text();
        const std::string beforeDraw = log.substr(0, log.find("DrawIndexed"));
        EXPECT_EQ(linesStarting(beforeDraw, {"SetTexture("}), c.binds);
        EXPECT_EQ(linesStarting(beforeDraw, {"SetRenderState(60,"}),
                  c.factor ? std::vector<std::string>{std::string("SetRenderState(60, ") + c.factor + ")"}
                           : std::vector<std::string>{});
        EXPECT_EQ(log.find(e) != std::string::npos, c.reflection && !c.detail);
    }
}

// Sphere-map coordinates follow the view-space normal with its sign:
// tu1 = 0.5 - 0.5 x, tv1 = 0.5 - 0.5 y. The cube turned 30 degrees about
// z and moved aside, seen from +y: the view's x is the world's x and its y
// the world's z.
TEST_F(DrawFixture, ReflectionCoordinatesFollowTheTurnedNormal) {
    scene->materials[0].reflectionMap = &reflection;
    TransformSample& pose = scene->objects[0].transform;
    pose.rotation[2] = 0.25881904f;  // sin 15 degrees
    pose.rotation[3] = 0.96592583f;
    pose.position[0] = 1.5f;
    drawBothPasses();
    struct Case {
        float nx, ny, nz;  // model normal
        float tu1, tv1;
    } cases[] = {
        {0, 1, 0, 0.75f, 0.5f},          // turned to world (-0.5, 0.87, 0)
        {1, 0, 0, 0.0669873f, 0.5f},     // turned to world (0.87, 0.5, 0)
        {-1, 0, 0, 0.9330127f, 0.5f},
        {0, 0, 1, 0.5f, 0.0f},           // world +z: up on screen
        {0, 0, -1, 0.5f, 1.0f},
    };
    void* memory = nullptr;
    ASSERT_EQ(r.renderer.mainVertexBuffer->Lock(0, &memory, nullptr), D3D_OK);
    const auto* v = static_cast<const SceneVertex*>(memory);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nx << " " << c.ny << " " << c.nz);
        int seen = 0;
        for (int i = 0; i < scene->drawnVertices; ++i) {
            if (v[i].nx != c.nx || v[i].ny != c.ny || v[i].nz != c.nz) continue;
            EXPECT_NEAR(v[i].tu1, c.tu1, 1e-5);
            EXPECT_NEAR(v[i].tv1, c.tv1, 1e-5);
            ++seen;
        }
        EXPECT_EQ(seen, 4);
    }
    r.renderer.mainVertexBuffer->Unlock();
}

// Every object's opaque groups before any translucent group, translucent
// ones in object order and then group order, whatever order the objects
// come in.
TEST_F(DrawFixture, OpaqueGroupsOfAllObjectsBeforeAnyTranslucentOne) {
    scene->materials.resize(4);
    const float reds[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int i = 0; i < 4; ++i) scene->materials[i].diffuse[0] = reds[i];
    scene->materials[0].opacity = scene->materials[3].opacity = 0.5f;
    // Object 0: one translucent group (material 0); object 1: one opaque
    // group (material 1); object 2: opaque (2), then translucent (3).
    auto second = test::cubeScene();
    auto third = test::cubeScene();
    splitCube(*third, 0, 0);
    scene->objects.push_back(std::move(second->objects[0]));
    scene->objects.push_back(std::move(third->objects[0]));
    scene->objectCount = 3;
    scene->objects[0].groups[0].material = &scene->materials[0];
    scene->objects[1].groups[0].material = &scene->materials[1];
    scene->objects[2].groups[0].material = &scene->materials[2];
    scene->objects[2].groups[1].material = &scene->materials[3];
    drawBothPasses();
    const std::vector<std::string> materials = linesStarting(r.log.text(), {"SetMaterial("});
    ASSERT_EQ(materials.size(), 4u);
    const char* order[4] = {"diffuse=(0.2000", "diffuse=(0.3000", "diffuse=(0.1000", "diffuse=(0.4000"};
    for (int i = 0; i < 4; ++i) EXPECT_NE(materials[i].find(order[i]), std::string::npos) << materials[i];
    EXPECT_EQ(scene->drawnObjects, 6);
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
    // Whole frames and the poses between them (a faster display or capture).
    for (int frame = 0; frame < 300; ++frame)
        renderFrame(&renderer, *scene, frame % 8, 0.25f * float(frame % 4));
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_EQ(scene->drawnObjects, 2);
}

}  // namespace
}  // namespace orv
