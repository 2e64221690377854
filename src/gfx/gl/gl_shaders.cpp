// Shader sources. Conventions they implement (all mappings between Direct3D
// 7 and GL in one place):
//  * Matrices arrive as Direct3D row-vector matrices uploaded unchanged, so
//    GL reads their transpose and `M * v` is Direct3D's `v * M`.
//  * Clip space: Direct3D keeps 0 <= z <= w, GL -w <= z <= w, so z' = 2z - w
//    (same clipping, and window depth z/w as Direct3D's viewport gives it).
//  * Screen: Direct3D puts row 0 at the top and pixel centres on integer
//    coordinates; GL puts centres at +0.5. We draw into the target with y
//    flipped (target row 0 = Direct3D's top row, presentation flips back)
//    and shift by half a pixel, so a Direct3D edge at x covers the same
//    pixels and samples attributes at the same points.
//  * Winding: with that flip, window coordinates equal Direct3D's screen
//    coordinates numerically, so Direct3D's "counter-clockwise on screen" is
//    GL's clockwise: D3DCULL_CCW culls GL_BACK with glFrontFace(GL_CCW).
//  * Pre-transformed vertices (x, y in pixels, z, rhw) become clip space
//    with w = 1/rhw, keeping perspective-correct interpolation.
//  * Target size: the picture's space stays 640 x 480 whatever the target
//    (the viewport scales it); the half-pixel shift is half a pixel of the
//    target, so a Direct3D edge at x covers the target pixels from x times
//    the scale, and at 640 x 480 the arithmetic is exactly the unscaled one.
#include "gfx/gl/gl_shaders.h"

namespace orv::gl {

const char* const kDeviceVertexShader = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
#if defined(ORV_GL_ES)
#define COLOUR_IN aColour.bgra  // B, G, R, A bytes arrive as r, g, b, a
#else
#define COLOUR_IN aColour
#endif
layout(location = 3) in vec2 aUv0;
layout(location = 4) in vec2 aUv1;

uniform mat4 uWorldViewProjection;
uniform mat4 uWorld;
uniform mat4 uNormalMatrix;     // inverse transpose of the world matrix
uniform vec2 uPixel;            // (1/640, 1/480): a pixel of the picture's own space
uniform vec2 uHalfPixel;        // half a target pixel in picture pixels (0.5 unscaled)
uniform vec2 uTargetPixel;      // (1/width, 1/height) of the target drawn into
uniform int uLighting;
uniform vec4 uGlobalAmbient;
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialEmissive;
uniform int uLightCount;
uniform int uLightType[8];
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightAmbient[8];
uniform vec3 uLightPosition[8];
uniform vec3 uLightDirection[8];  // unit, or zero
uniform vec4 uLightRange[8];      // range, a0, a1, a2
uniform vec3 uLightSpot[8];       // cos(theta/2), cos(phi/2), falloff
uniform int uTexIndex0;
uniform int uTexIndex1;

out vec4 vColour;
out vec2 vUvStage0;
out vec2 vUvStage1;

vec4 litColour(vec3 position, vec3 normal) {
    vec3 ambient = uGlobalAmbient.rgb;
    vec3 diffuse = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight;
        float attenuation = 1.0;
        if (uLightType[i] == 3) {
            toLight = -uLightDirection[i];
        } else {
            vec3 d = uLightPosition[i] - position;
            float distance = length(d);
            if (distance > uLightRange[i].x) continue;
            toLight = distance > 0.0 ? d / distance : vec3(0.0);
            float denominator = uLightRange[i].y + uLightRange[i].z * distance +
                                uLightRange[i].w * distance * distance;
            attenuation = denominator > 0.0 ? 1.0 / denominator : 1.0;
            if (uLightType[i] == 2) {
                float rho = dot(-toLight, uLightDirection[i]);
                float cosHalfTheta = uLightSpot[i].x;
                float cosHalfPhi = uLightSpot[i].y;
                float spot;
                if (rho > cosHalfTheta) spot = 1.0;
                else if (rho <= cosHalfPhi) spot = 0.0;
                else spot = pow((rho - cosHalfPhi) / (cosHalfTheta - cosHalfPhi), uLightSpot[i].z);
                attenuation *= spot;
            }
        }
        ambient += uLightAmbient[i].rgb * attenuation;
        diffuse += uLightDiffuse[i].rgb * max(dot(normal, toLight), 0.0) * attenuation;
    }
    vec3 colour = uMaterialAmbient.rgb * ambient + uMaterialDiffuse.rgb * diffuse +
                  uMaterialEmissive.rgb;
    return vec4(clamp(colour, 0.0, 1.0), clamp(uMaterialDiffuse.a, 0.0, 1.0));
}

void main() {
#if defined(FORMAT_SCREEN)
    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 ndc = (aPosition.xy + uHalfPixel) * 2.0 * uPixel - 1.0;
    gl_Position = vec4(ndc, 2.0 * aPosition.z - 1.0, 1.0) * w;
    vColour = COLOUR_IN;
#else
    vec4 p = uWorldViewProjection * vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(p.x + p.w * uTargetPixel.x, -p.y + p.w * uTargetPixel.y, 2.0 * p.z - p.w, p.w);
#if defined(FORMAT_SCENE)
    if (uLighting != 0) {
        vec3 worldPosition = (uWorld * vec4(aPosition.xyz, 1.0)).xyz;
        vec3 normal = mat3(uNormalMatrix) * aNormal;
        vColour = litColour(worldPosition, normal);
    } else {
        vColour = vec4(1.0);
    }
#else
    vColour = COLOUR_IN;
#endif
#endif
#if defined(FORMAT_SCENE)
    vUvStage0 = uTexIndex0 == 1 ? aUv1 : aUv0;
    vUvStage1 = uTexIndex1 == 1 ? aUv1 : aUv0;
#else
    vUvStage0 = aUv0;
    vUvStage1 = aUv0;
#endif
}
)";

// Stage 0: colour op 0 = diffuse only (op disabled or no texture),
// 1 = texture x diffuse, 2 = texture; alpha op 0 = diffuse, 1 = texture,
// 2 = texture x diffuse. Stage 1: 0 = off, 1 = lerp(current, texture,
// texture-factor alpha), 2 = texture x current.
const char* const kDeviceFragmentShader = R"(
in vec4 vColour;
in vec2 vUvStage0;
in vec2 vUvStage1;
uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform int uColourOp0;
uniform int uAlphaOp0;
uniform int uColourOp1;
uniform vec4 uTextureFactor;
out vec4 fragColour;

void main() {
    vec4 t0 = (uColourOp0 != 0 || uAlphaOp0 != 0) ? texture(uTexture0, vUvStage0) : vec4(1.0);
    vec3 colour = uColourOp0 == 1 ? t0.rgb * vColour.rgb : (uColourOp0 == 2 ? t0.rgb : vColour.rgb);
    float alpha = uAlphaOp0 == 1 ? t0.a : (uAlphaOp0 == 2 ? t0.a * vColour.a : vColour.a);
    if (uColourOp1 != 0) {
        vec3 t1 = texture(uTexture1, vUvStage1).rgb;
        colour = uColourOp1 == 1 ? mix(colour, t1, uTextureFactor.a) : t1 * colour;
    }
    fragColour = vec4(colour, alpha);
}
)";

const char* const kTextVertexShader = R"(
layout(location = 0) in vec4 aPosition;  // pixel x, y; atlas u, v
uniform vec2 uPixel;
out vec2 vUv;
void main() {
    gl_Position = vec4(aPosition.xy * 2.0 * uPixel - 1.0, 0.0, 1.0);
    vUv = aPosition.zw;
}
)";

const char* const kTextFragmentShader = R"(
in vec2 vUv;
uniform sampler2D uAtlas;
uniform vec4 uColour;
out vec4 fragColour;
void main() {
    fragColour = vec4(uColour.rgb, texture(uAtlas, vUv).r);
}
)";

}  // namespace orv::gl
