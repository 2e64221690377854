// The Renderer on the recording back end: device choice boxes, the context
// attempts, the baseline states and buffers as golden call logs, and the
// frame bracket.
#include <gtest/gtest.h>

#include "gfx/d3dx.h"
#include "gfx/recording_device.h"
#include "gfx/renderer.h"
#include "platform/fake_platform.h"

namespace orv {
namespace {

// The baseline states and buffers, after a context was made.
constexpr const char* kBaseline = R"(SetRenderState(22, 3)
SetRenderState(26, 1)
SetRenderState(7, 1)
SetRenderState(136, 1)
SetRenderState(137, 1)
SetTextureStageState(0, 16, 2)
SetTextureStageState(0, 17, 2)
SetTextureStageState(0, 18, 2)
SetTextureStageState(1, 16, 2)
SetTextureStageState(1, 17, 2)
SetTextureStageState(1, 18, 2)
CreateVertexBuffer(16, 0x800, 0x212, 50000, 0) -> vb#0
CreateVertexBuffer(16, 0x800, 0x1E2, 192, 0) -> vb#1
)";

// Runs createRenderer against a fake platform and a back end that writes each call as a line of
// text. Both are installed process-wide, so a test must not leave either pointer behind.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        setPlatform(&fake);
        setGraphicsBackend(&backend);
        ASSERT_EQ(D3DXInitialize(), D3D_OK);
        // Cleared last, so that a golden log starts with the first call the renderer itself makes.
        backend.clearLog();
    }
    void TearDown() override {
        // The renderer is freed while the back end is still installed. Some tests have already
        // freed it or never got one, so freeRenderer has to accept being called with no renderer.
        freeRenderer();
        setGraphicsBackend(nullptr);
        setPlatform(nullptr);
    }
    // The fake's address serves as a non-null handle; D3DXCreateContext turns down a null window.
    HWND window() { return reinterpret_cast<HWND>(&fake); }

    FakePlatform fake;
    RecordingBackend backend;
};

// Pins the order of the windowed attempts: 32-bit colour with two back buffers, default colour
// with two, then default colour with one. The back end refuses the first two, so success on the
// third is the normal windowed path.
TEST_F(RendererTest, WindowedStartSucceedsWithThePlainContextCall) {
    ASSERT_EQ(createRenderer(false, window(), false), 0);
    EXPECT_EQ(backend.log(),
              std::string("createContext(device=0xFFFFFFFB, flags=0, colour=32, backBuffers=2, 640x480) -> refused\n"
                          "createContext(device=0xFFFFFFFB, flags=0, colour=-1, backBuffers=2, 640x480) -> refused\n"
                          "createContext(device=0xFFFFFFFB, flags=0, colour=-1, backBuffers=1, 640x480) -> ok\n") +
                  kBaseline);
    Renderer* r = renderer();
    ASSERT_NE(r, nullptr);
    // The renderer's interface pointers must be the very ones its context hands out, not separate
    // objects.
    EXPECT_EQ(r->device, r->context->GetD3DDevice());
    EXPECT_EQ(r->direct3d, r->context->GetD3D());
    EXPECT_EQ(r->directDraw, r->context->GetDD());
    // These match the two CreateVertexBuffer lines that end the baseline: 50000 vertices for the
    // main buffer, format 0x1E2 for the sky.
    EXPECT_EQ(r->mainVertexBuffer->vertexCount(), 50000u);
    EXPECT_EQ(r->skyVertexBuffer->fvf(), 0x1E2u);
    EXPECT_TRUE(fake.messageBoxes.empty());
}

// Fullscreen is asked for with flags=1 and succeeds at once. When the back end fails fullscreen,
// the same three steps are tried with flags=1 and then again with flags=0, six attempts in all,
// and createRenderer still returns 0.
TEST_F(RendererTest, FullscreenStartTakesTheFirstAttemptOrFallsBackToAWindow) {
    ASSERT_EQ(createRenderer(false, window(), true), 0);
    EXPECT_EQ(backend.log(),
              std::string("createContext(device=0xFFFFFFFB, flags=1, colour=32, backBuffers=2, 640x480) -> ok\n") +
                  kBaseline);
    freeRenderer();
    // Freeing logs two Release lines, so the log is cleared after it and not before.
    backend.clearLog();
    backend.refuseFullscreen = true;
    ASSERT_EQ(createRenderer(false, window(), true), 0);
    EXPECT_EQ(backend.log(),
              std::string("createContext(device=0xFFFFFFFB, flags=1, colour=32, backBuffers=2, 640x480) -> failed\n"
                          "createContext(device=0xFFFFFFFB, flags=1, colour=-1, backBuffers=2, 640x480) -> failed\n"
                          "createContext(device=0xFFFFFFFB, flags=1, colour=-1, backBuffers=1, 640x480) -> failed\n"
                          "createContext(device=0xFFFFFFFB, flags=0, colour=32, backBuffers=2, 640x480) -> refused\n"
                          "createContext(device=0xFFFFFFFB, flags=0, colour=-1, backBuffers=2, 640x480) -> refused\n"
                          "createContext(device=0xFFFFFFFB, flags=0, colour=-1, backBuffers=1, 640x480) -> ok\n") +
                  kBaseline);
}

// Covers the two stages at which creation can fail, the context and then its vertex buffers.
// Either way createRenderer returns 1 and renderer() is null, so a half-built renderer is never
// visible.
TEST_F(RendererTest, FailuresReturnOneAndLeaveNoRenderer) {
    struct Case {
        const char* name;
        int failContexts;
        bool failBuffers;
    };
    for (const Case& c : {Case{"every context attempt fails", 2, false},
                          Case{"a vertex buffer cannot be made", 0, true}}) {
        SCOPED_TRACE(c.name);
        backend.failContextAttempts = c.failContexts;
        if (c.failBuffers) {
            // The context is made by the first successful attempt; make its
            // buffers fail through a back end that flags every new context.
            struct FailingBuffers : RecordingBackend {
                HRESULT createContext(const ContextRequest& r, ID3DXContext** context) override {
                    // The base class makes the context as usual; only then is it flagged, before
                    // the renderer gets it back and asks for buffers. The null test covers
                    // attempts that produced no context.
                    const HRESULT hr = RecordingBackend::createContext(r, context);
                    if (lastContext) lastContext->failCreateVertexBuffer = true;
                    return hr;
                }
            } failing;
            setGraphicsBackend(&failing);
            // D3DXInitialize is run again after each change of back end, just as SetUp does after
            // installing the first one.
            ASSERT_EQ(D3DXInitialize(), D3D_OK);
            EXPECT_EQ(createRenderer(false, window(), false), 1);
            EXPECT_EQ(renderer(), nullptr);
            // The failing back end lives only in this block, so the fixture's own goes back in
            // before it is destroyed. Otherwise the installed pointer would dangle for TearDown.
            setGraphicsBackend(&backend);
            ASSERT_EQ(D3DXInitialize(), D3D_OK);
            continue;
        }
        EXPECT_EQ(createRenderer(false, window(), false), 1);
        EXPECT_EQ(renderer(), nullptr);
        // A failed context is reported through the return value alone, with no box for the user.
        EXPECT_TRUE(fake.messageBoxes.empty());
    }
}

TEST_F(RendererTest, DeviceChoiceAsksPerDeviceUntilTheFirstYes) {
    backend.devices = {"First card", "Second card", "Third card"};
    // Answers are used up in order, one for each box: no to the first card, yes to the second.
    fake.messageBoxAnswers = {IDNO, IDYES};
    ASSERT_EQ(createRenderer(true, window(), false), 0);
    // An ASSERT, since the lines below index the first two boxes.
    ASSERT_EQ(fake.messageBoxes.size(), 2u);  // no third box
    EXPECT_EQ(fake.messageBoxes[0].text, "First card");
    EXPECT_EQ(fake.messageBoxes[1].text, "Second card");
    EXPECT_EQ(fake.messageBoxes[1].caption, "Use this device?");
    EXPECT_EQ(fake.messageBoxes[1].type, MB_YESNO);
    // The second card has zero-based index 1, and that index reaches createContext where the other
    // tests show 0xFFFFFFFB.
    EXPECT_NE(backend.log().find("createContext(device=1, flags=0, colour=-1, backBuffers=1, 640x480) -> ok"),
              std::string::npos);
}

TEST_F(RendererTest, NoDeviceChosenShowsSorryAndFails) {
    struct Case {
        const char* name;
        std::vector<std::string> devices;
        std::vector<int> answers;
        size_t boxes;
    };
    // The expected count is one question per device plus the closing box: 0 + 1 = 1 and 2 + 1 = 3.
    const Case cases[] = {{"no devices at all", {}, {}, 1},
                          {"every answer no", {"A", "B"}, {IDNO, IDNO}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so boxes and log from the previous case would spoil the
        // counts.
        fake.messageBoxes.clear();
        backend.clearLog();
        backend.devices = c.devices;
        fake.messageBoxAnswers = c.answers;
        EXPECT_EQ(createRenderer(true, window(), false), 1);
        ASSERT_EQ(fake.messageBoxes.size(), c.boxes);
        EXPECT_EQ(fake.messageBoxes.back().text, "No device selected");
        EXPECT_EQ(fake.messageBoxes.back().caption, "Sorry");
        EXPECT_EQ(fake.messageBoxes.back().type, MB_OK);
        // The failure comes before any context is attempted.
        EXPECT_EQ(backend.log().find("createContext"), std::string::npos);
        EXPECT_EQ(renderer(), nullptr);
    }
}

TEST_F(RendererTest, FrameBracketAndDebugTextScale) {
    ASSERT_EQ(createRenderer(false, window(), false), 0);
    backend.clearLog();
    EXPECT_EQ(beginFrame(), D3D_OK);
    // Debug text takes picture pixels and passes on fractions of 640 x 480: 320 / 640 and 240 /
    // 480 give 0.5, while 1 / 640 = 0.0016 and 2 / 480 = 0.0042 after rounding to four places.
    EXPECT_EQ(drawDebugText(320, 240, 0xFFFFFF, "fps:25.000"), D3D_OK);
    EXPECT_EQ(drawDebugText(1, 2, 0x202020, "x"), D3D_OK);
    endFrame();
    EXPECT_EQ(backend.log(), "BeginScene()\n"
                             "DrawDebugText(0.5000, 0.5000, 0xFFFFFF, \"fps:25.000\")\n"
                             "DrawDebugText(0.0016, 0.0042, 0x202020, \"x\")\n"
                             "EndScene()\n"
                             "UpdateFrame(0)\n");
    ASSERT_NE(frameSource(), nullptr);
    backend.clearLog();
    freeRenderer();
    // The buffers are released in the order they were created, main before sky.
    EXPECT_EQ(backend.log(), "Release(vb#0)\nRelease(vb#1)\n");
    // Without a renderer nothing is called and failures are reported.
    EXPECT_LT(beginFrame(), 0);
    EXPECT_LT(drawDebugText(0, 0, 0, "x"), 0);
    EXPECT_EQ(frameSource(), nullptr);
    endFrame();
    // The log was not cleared after the free, so the same two lines prove that the calls above,
    // endFrame included, never reached the back end.
    EXPECT_EQ(backend.log(), "Release(vb#0)\nRelease(vb#1)\n");
}

// Uses no fixture, because it has to see the state before D3DXInitialize, which
// RendererTest::SetUp already calls.
TEST(D3DXContext, RequestsAreCheckedBeforeTheBackEnd) {
    RecordingBackend backend;
    setGraphicsBackend(&backend);
    // A non-null start value shows that a failed creation writes null to the caller's pointer.
    ID3DXContext* context = reinterpret_cast<ID3DXContext*>(1);
    HWND window = &backend;
    // Before D3DXInitialize nothing is made and there are no devices.
    EXPECT_LT(D3DXCreateContext(D3DX_HWLEVEL_RASTER, 0, window, 640, 480, &context), 0);
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(D3DXGetDeviceCount(), 0u);
    ASSERT_EQ(D3DXInitialize(), D3D_OK);
    EXPECT_EQ(D3DXGetDeviceCount(), 2u);
    D3DX_DEVICEDESC desc;
    EXPECT_EQ(D3DXGetDeviceDescription(1, &desc), D3D_OK);
    EXPECT_STREQ(desc.driverDesc, "Recording device (software)");
    // With two devices the valid indices are 0 and 1, so 2 is the first one out of range.
    EXPECT_LT(D3DXGetDeviceDescription(2, &desc), 0);
    // Each of these calls has one bad argument: no window, a size other than 640 x 480, a device
    // index beyond the two on offer.
    EXPECT_LT(D3DXCreateContext(D3DX_HWLEVEL_RASTER, 0, nullptr, 640, 480, &context), 0);
    EXPECT_LT(D3DXCreateContext(D3DX_HWLEVEL_RASTER, 0, window, 800, 600, &context), 0);
    EXPECT_LT(D3DXCreateContext(7, 0, window, 640, 480, &context), 0);
    EXPECT_EQ(context, nullptr);
    // D3DX_DEFAULT is accepted for both sides, unlike the explicit 800 x 600 above.
    ASSERT_EQ(D3DXCreateContext(D3DX_HWLEVEL_RASTER, 0, window, D3DX_DEFAULT, D3DX_DEFAULT, &context), D3D_OK);
    // The caller owns the context and deletes it before the back end is taken away.
    delete context;
    setGraphicsBackend(nullptr);
    EXPECT_LT(D3DXInitialize(), 0);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(RecordingDevice, LogsCallsAsStableText) {
    // The line formats other tests' golden logs are written against.
    RecordingDevice device;
    D3DXMATRIX m;
    // The offsets land in the fourth row of the matrix, as the last row of the log and m[3][1]
    // below show.
    D3DXMatrixTranslation(&m, 1, -2, 0.5f);
    device.SetTransform(D3DTRANSFORMSTATE_WORLD, &m);
    D3DMATERIAL7 material{{1, 0.5f, 0, 0.25f}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
    device.SetMaterial(&material);
    D3DLIGHT7 light{};
    light.dltType = D3DLIGHT_POINT;
    // The range is far too large for four fixed decimals, so the log gives it with an exponent,
    // 1.8447e+19.
    light.dvRange = D3DLIGHT_RANGE_MAX;
    light.dvAttenuation1 = 0.4f;
    light.dvTheta = -0.017453292f;
    device.SetLight(2, &light);
    device.LightEnable(2, 1);
    // The ambient colour is logged in hex, while the small state values in the baseline are
    // decimal.
    device.SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF0B0B0B);
    device.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
    device.SetTexture(0, nullptr);
    // Each vertex is logged as position and rhw, diffuse in hex, then u and v; the specular value
    // is left out of the text.
    const D3DTLVERTEX quad[2] = {{0, 0, 0, 1, 0x80FFFFFF, 0, 0, 0}, {640, 480, 0, 1, 0x80FFFFFF, 0, 1, 1}};
    device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 2, 0);
    EXPECT_EQ(device.log(),
              "SetTransform(1, [1.0000 0.0000 0.0000 0.0000; 0.0000 1.0000 0.0000 0.0000; "
              "0.0000 0.0000 1.0000 0.0000; 1.0000 -2.0000 0.5000 1.0000])\n"
              "SetMaterial(diffuse=(1.0000, 0.5000, 0.0000, 0.2500) ambient=(0.0000, 0.0000, 0.0000, 1.0000) "
              "specular=(0.0000, 0.0000, 0.0000, 0.0000) emissive=(0.0000, 0.0000, 0.0000, 0.0000) power=0.0000)\n"
              "SetLight(2, type=1 diffuse=(0.0000, 0.0000, 0.0000, 0.0000) specular=(0.0000, 0.0000, 0.0000, 0.0000) "
              "ambient=(0.0000, 0.0000, 0.0000, 0.0000) position=(0.0000, 0.0000, 0.0000) "
              "direction=(0.0000, 0.0000, 0.0000) range=1.8447e+19 falloff=0.0000 "
              "attenuation=(0.0000, 0.4000, 0.0000) theta=-0.0175 phi=0.0000)\n"
              "LightEnable(2, 1)\n"
              "SetRenderState(139, 0xFF0B0B0B)\n"
              "SetTextureStageState(1, 1, 14)\n"
              "SetTexture(0, null)\n"
              "DrawPrimitive(5, 0x1C4, 2, 0) v=[(0.0000 0.0000 0.0000 1.0000 #80FFFFFF 0.0000 0.0000), "
              "(640.0000 480.0000 0.0000 1.0000 #80FFFFFF 1.0000 1.0000)]\n");
    // Besides logging, the device keeps the last values set, so a test can query state without
    // parsing text.
    EXPECT_EQ(device.renderState(D3DRENDERSTATE_AMBIENT), 0xFF0B0B0Bu);
    EXPECT_TRUE(device.lightEnabled(2));
    EXPECT_EQ(device.transform(D3DTRANSFORMSTATE_WORLD).m[3][1], -2.0f);
}

}  // namespace
}  // namespace orv
