/*
 * Converts a scene's lights into device light records and switches on one slot for each.
 * setupLights passes every light through deviceLight, sets the ambient colour, then uses the count
 * remembered from its previous call to switch off leftover slots. deviceLight reads the current
 * transforms, so the scene must be posed first.
 */
#include "scene/light_setup.h"

#include "gfx/colour_byte.h"
#include "gfx/d3dx.h"
#include "gfx/device.h"
#include "scene/scene.h"

namespace orv {

namespace {
int32_t gEnabledLightCount = 0;
constexpr float kDegreesToRadians = 0.017453292f;
}  // namespace

int32_t enabledLightCount() { return gEnabledLightCount; }
// Forgets the count without touching the device: slots already on stay on, and the next
// setupLights call will not switch off extra ones.
void resetEnabledLightCount() { gEnabledLightCount = 0; }

D3DLIGHT7 deviceLight(const SceneLight& light) {
    D3DLIGHT7 d{};
    switch (light.kind) {
        case 1: d.dltType = D3DLIGHT_SPOT; break;
        case 2: d.dltType = D3DLIGHT_DIRECTIONAL; break;
        default: d.dltType = D3DLIGHT_POINT; break;  // unknown kinds light as points
    }
    // The multiplier is not clamped, so a bright light can carry channels above 1.
    d.dcvDiffuse = {light.colour[0] * light.multiplier, light.colour[1] * light.multiplier,
                    light.colour[2] * light.multiplier, 1.0f};
    d.dcvSpecular = d.dcvDiffuse;
    d.dcvAmbient = {0.0f, 0.0f, 0.0f, 0.0f};
    d.dvPosition = {light.transform.position[0], light.transform.position[1],
                    light.transform.position[2]};
    if (light.attenuated == 0) {
        // The device divides by a0 + a1 * d + a2 * d * d, so these values give full strength at
        // every distance.
        d.dvRange = D3DLIGHT_RANGE_MAX;
        d.dvAttenuation0 = 1.0f;
        d.dvAttenuation1 = 0.0f;
    } else {
        // Strength is 1 / (0.4 * d): 1 at 2.5 units, 0.5 at 5 and 0.25 at 10, with nothing beyond
        // the range.
        d.dvRange = light.range;
        d.dvAttenuation0 = 0.0f;
        d.dvAttenuation1 = 0.4f;
    }
    d.dvAttenuation2 = 0.0f;
    d.dvFalloff = 1.0f;
    // The scene holds cone angles in degrees and the device wants radians: 45 becomes about 0.785.
    d.dvTheta = light.hotspot * kDegreesToRadians;
    d.dvPhi = light.falloff * kDegreesToRadians;

    if (light.target) {
        D3DXVECTOR3 toTarget;
        // Target minus light points from the light towards its target, so both must be posed for
        // the same frame.
        toTarget.x = light.target->position[0] - light.transform.position[0];
        toTarget.y = light.target->position[1] - light.transform.position[1];
        toTarget.z = light.target->position[2] - light.transform.position[2];
        D3DXVECTOR3 direction;
        D3DXVec3Normalize(&direction, &toTarget);
        d.dvDirection = direction;
    } else {
        // The light's own -y axis; the 4-vector normalisation leaves it at
        // length 1/sqrt(2), which the device does not mind.
        D3DXQUATERNION q{light.transform.rotation[0], light.transform.rotation[1],
                         light.transform.rotation[2], light.transform.rotation[3]};
        D3DXMATRIX rotation;
        D3DXMatrixRotationQuaternion(&rotation, &q);
        D3DXVECTOR4 down{0.0f, -1.0f, 0.0f, 1.0f}, turned, unit;
        D3DXVec4Transform(&turned, &down, &rotation);
        // With no rotation, (0, -1, 0, 1) becomes about (0, -0.707, 0, 0.707).
        D3DXVec4Normalize(&unit, &turned);
        d.dvDirection = {unit.x, unit.y, unit.z};
    }
    return d;
}

uint32_t ambientColour(const float ambient[3]) {
    const uint32_t r = colourByte(ambient[0]);
    const uint32_t g = colourByte(ambient[1]);
    const uint32_t b = colourByte(ambient[2]);
    // The channels are added, not ORed, so each must stay within 0 to 255 or it would carry into
    // its neighbour.
    return 0xFF000000u + (r << 16) + (g << 8) + b;
}

void setupLights(IDirect3DDevice7* device, Scene& scene) {
    const int32_t count = static_cast<int32_t>(scene.lights.size());
    for (int32_t i = 0; i < count; ++i) {
        D3DLIGHT7 light = deviceLight(scene.lights[static_cast<size_t>(i)]);
        device->SetLight(static_cast<uint32_t>(i), &light);
        device->LightEnable(static_cast<uint32_t>(i), 1);
    }
    device->SetRenderState(D3DRENDERSTATE_AMBIENT, ambientColour(scene.ambient));
    // If the last call enabled 5 lights and this scene has 2, slots 2, 3 and 4 go off. The count
    // is updated after the loop, which still needs the old one.
    for (int32_t i = count; i < gEnabledLightCount; ++i)
        device->LightEnable(static_cast<uint32_t>(i), 0);
    gEnabledLightCount = count;
}

}  // namespace orv
