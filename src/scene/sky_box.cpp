/*
 * Loads two sets of six pictures, points the scenes at them and draws the chosen set as a cube
 * around the camera. The boxes belong to the caller's array while scenes hold plain pointers, so
 * the array must outlive any drawing of those scenes. Each draw rewrites the renderer's sky vertex
 * buffer from a fixed corner table, scaled to the current camera's clip range. The face index ties
 * everything together: picture f is drawn with the four corners starting at 4 * f.
 */
#include "scene/sky_box.h"

#include "gfx/d3dx.h"
#include "gfx/device.h"
#include "gfx/renderer.h"
#include "image/texture_loader.h"
#include "scene/scene.h"
#include "scene/scene_pose.h"

namespace orv {

namespace {

// Texture coordinates stay half a texel of a 512 picture inside the edges.
constexpr float kLo = 0.001953125f;
constexpr float kHi = 0.998046875f;

// Positions are signs of -1 or 1, scaled when drawing. The type is spelled signed char because
// plain char may be unsigned, which would lose the -1.
struct CubeCorner {
    signed char x, y, z;
    float tu, tv;
};

// Four strip vertices per face, faces 0..5 in picture order.
constexpr CubeCorner kCube[24] = {
    {-1, 1, -1, kLo, kLo}, {-1, -1, -1, kLo, kHi}, {-1, 1, 1, kHi, kLo}, {-1, -1, 1, kHi, kHi},  // x = -s
    {-1, -1, -1, kHi, kHi}, {-1, -1, 1, kLo, kHi}, {1, -1, -1, kHi, kLo}, {1, -1, 1, kLo, kLo},  // y = -s
    {1, 1, -1, kLo, kLo}, {1, -1, -1, kLo, kHi}, {1, 1, 1, kHi, kLo}, {1, -1, 1, kHi, kHi},      // x = +s
    {-1, 1, -1, kLo, kLo}, {-1, 1, 1, kHi, kLo}, {1, 1, -1, kLo, kHi}, {1, 1, 1, kHi, kHi},      // y = +s
    {1, 1, -1, kLo, kLo}, {1, -1, -1, kLo, kHi}, {-1, 1, -1, kHi, kLo}, {-1, -1, -1, kHi, kHi},  // z = -s
    {-1, 1, 1, kLo, kLo}, {-1, -1, 1, kLo, kHi}, {1, 1, 1, kHi, kLo}, {1, -1, 1, kHi, kHi},      // z = +s
};

constexpr const char* kDaySky[6] = {"skybox2000.jpg", "skybox2001.jpg", "skybox2002.jpg",
                                    "skybox2003.jpg", "skybox2004.jpg", "skybox2005.jpg"};
constexpr const char* kNightSky[6] = {"skybox0000.jpg", "skybox0001.jpg", "skybox0002.jpg",
                                      "skybox0003.jpg", "skybox0004.jpg", "skybox0005.jpg"};

}  // namespace

SkyBox::~SkyBox() {
    for (IDirectDrawSurface7*& face : faces) {
        if (face) face->Release();
        face = nullptr;
    }
}

// Reads exactly six names, in the face order of kCube. A picture that fails leaves a null face,
// and the box is still returned.
std::unique_ptr<SkyBox> loadSkyBox(Renderer& renderer, const char* const names[6]) {
    auto box = std::make_unique<SkyBox>();
    for (int f = 0; f < 6; ++f) box->faces[f] = loadTexture(renderer.device, names[f]);
    return box;
}

void assignSkyBoxes(Renderer& renderer, Scene* const scenes[10], std::unique_ptr<SkyBox> owned[2]) {
    // Assigning destroys any box the slot held before, so scenes still pointing at an old box must
    // be among those passed in here.
    owned[0] = loadSkyBox(renderer, kDaySky);
    owned[1] = loadSkyBox(renderer, kNightSky);
    if (scenes[0]) scenes[0]->skyBox = owned[0].get();
    if (scenes[1]) scenes[1]->skyBox = owned[1].get();
    if (scenes[2]) scenes[2]->skyBox = nullptr;
    for (int i = 3; i < 10; ++i)
        if (scenes[i]) scenes[i]->skyBox = owned[0].get();
}

void drawSkyBox(Renderer& renderer, Scene& scene) {
    if (!scene.skyBox) return;
    IDirect3DDevice7* device = renderer.device;
    IDirect3DVertexBuffer7* buffer = renderer.skyVertexBuffer;
    if (!device || !buffer || scene.cameras.empty()) return;

    // The modulus keeps the index in bounds: camera 7 of 3 becomes camera 1. The empty check above
    // keeps the divisor from being 0.
    const SceneCamera& camera =
        scene.cameras[static_cast<size_t>(scene.currentCamera) % scene.cameras.size()];
    // Half the cube's edge, midway between the clip distances: near 10 and far 1000 give 505, with
    // the corners about 875 away, still inside the far distance.
    const float s = (camera.nearClip + camera.farClip) * 0.5f;
    void* memory = nullptr;
    // The old contents can be discarded because all 24 vertices are written again. If the lock
    // fails, only the refill is skipped and the drawing below still runs.
    if (!FAILED(buffer->Lock(DDLOCK_DISCARDCONTENTS, &memory, nullptr)) && memory) {
        auto* vertices = static_cast<D3DLVERTEX*>(memory);
        for (int i = 0; i < 24; ++i) {
            vertices[i].x = kCube[i].x * s;
            vertices[i].y = kCube[i].y * s;
            vertices[i].z = kCube[i].z * s;
            vertices[i].color = 0xFFFFFFFF;
            vertices[i].tu = kCube[i].tu;
            vertices[i].tv = kCube[i].tv;
        }
        buffer->Unlock();
    }

    // Without the camera's position, and with the identity world matrix below, the cube's centre
    // stays at the eye and only rotation shows.
    setupCamera(device, scene, 1);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
    // The eye is inside the cube; with culling off, the winding of the strips does not matter.
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    for (uint32_t f = 0; f < 6; ++f) {
        device->SetTexture(0, scene.skyBox->faces[f]);
        // Face 3 uses vertices 12 to 15, a strip of two triangles.
        device->DrawPrimitiveVB(D3DPT_TRIANGLESTRIP, buffer, 4 * f, 4, 0);
        device->SetTexture(0, nullptr);
    }
    // These are fixed values, not the ones found on entry; a caller that had set others must set
    // them again.
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 1);
}

}  // namespace orv
