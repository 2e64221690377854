// How the OpenGL device turns the stored Direct3D state into GL: the two
// texture stages into shader modes, transforms, material and lights into
// uniforms, and the fixed-function states (blend, depth, cull, fill) into GL
// calls, each sent only when it differs from what GL holds. Called from
// prepareDraw; no resource is created here.
#include "gfx/gl/gl_device.h"

#include "gfx/gl/gl_api.h"

#include <cmath>

#include "gfx/d3dx.h"

namespace orv::gl {

namespace {

// Turns Direct3D settings into GL ones at two moments. computeStageModes runs when a stage state
// or texture changes and boils the stages down to three small mode numbers; the apply and upload
// methods run at each draw, once prepareDraw has put the program in use. Uniforms belong to a
// program, so each program remembers the serial of every group it last received. Blend, depth,
// cull and texture bindings belong to the context, so they are compared with applied_, and all are
// sent when it is not valid.
GLenum blendFactor(uint32_t blend) {
    switch (blend) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_ONE: return GL_ONE;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        // A value outside the list counts as a factor of one.
        default: return GL_ONE;
    }
}

}  // namespace

// Depends on the stage states and on whether stage 0 has a texture, so a change to either must
// call it and move stageSerial_. uploadUniforms sends the results.
void GlDevice::computeStageModes() {
    const auto& s0 = stageStates_[0];
    const auto& s1 = stageStates_[1];
    const bool tex0 = textures_[0] != nullptr;
    if (s0[D3DTSS_COLOROP] == D3DTOP_DISABLE) {
        // A disabled stage 0 disables everything after it.
        colourOp0_ = 0;
        alphaOp0_ = 0;
        colourOp1_ = 0;
        return;
    }
    // The shader's stage 0 modes: texture times diffuse (`modulate`), the
    // texture alone when an argument selects it (`select`), else diffuse
    // alone (0, also with no texture bound). Colour and alpha number the
    // first two differently.
    auto stage0Mode = [&](uint32_t op, uint32_t arg1, uint32_t arg2, int modulate, int select) {
        if (!tex0) return 0;
        if (op == D3DTOP_MODULATE) return modulate;
        // Selecting an argument other than the texture falls through to mode 0, diffuse alone.
        const bool selectsTexture = (op == D3DTOP_SELECTARG1 && arg1 == D3DTA_TEXTURE) ||
                                    (op == D3DTOP_SELECTARG2 && arg2 == D3DTA_TEXTURE);
        return selectsTexture ? select : 0;
    };
    // Note the swapped numbers: with a texture bound, D3DTOP_MODULATE gives colour mode 1 but
    // alpha mode 2, and selecting the texture gives colour 2 but alpha 1.
    colourOp0_ = stage0Mode(s0[D3DTSS_COLOROP], s0[D3DTSS_COLORARG1], s0[D3DTSS_COLORARG2], 1, 2);
    alphaOp0_ = stage0Mode(s0[D3DTSS_ALPHAOP], s0[D3DTSS_ALPHAARG1], s0[D3DTSS_ALPHAARG2], 2, 1);
    // Only the colour operation of stage 1 is looked at, not its arguments or its alpha operation.
    // Nor is a missing texture tested for, since applyTextures binds the white one in its place.
    switch (s1[D3DTSS_COLOROP]) {
        case D3DTOP_BLENDFACTORALPHA: colourOp1_ = 1; break;
        case D3DTOP_MODULATE: colourOp1_ = 2; break;
        default: colourOp1_ = 0; break;
    }
}

// Writes to the program in use, which must be `p`. The device's serials start at 1 and a program's
// at 0, so the first draw with a program sends each group its variant takes.
void GlDevice::uploadUniforms(Program& p, Variant variant) {
    // Screen vertices are already transformed and take no matrices.
    if (variant != kScreen && p.sentTransforms != transformSerial_) {
        glUniformMatrix4fv(p.worldViewProjection, 1, GL_FALSE, worldViewProjection_);
        // The lit format carries no normal and its colours are final, so the combined matrix is
        // enough for it.
        if (variant == kScene) {
            glUniformMatrix4fv(p.world, 1, GL_FALSE, &transforms_[D3DTRANSFORMSTATE_WORLD].m[0][0]);
            glUniformMatrix4fv(p.normalMatrix, 1, GL_FALSE, normalMatrix_);
        }
        p.sentTransforms = transformSerial_;
    }
    if (variant == kScene && p.sentLights != lightSerial_) {
        glUniform1i(p.lighting, renderStates_[D3DRENDERSTATE_LIGHTING] ? 1 : 0);
        const uint32_t ambient = renderStates_[D3DRENDERSTATE_AMBIENT];
        // The word is 0xAARRGGBB and the uniform takes red first: 0xFF804020 becomes about 0.50,
        // 0.25, 0.13 and alpha 1.
        glUniform4f(p.globalAmbient, float((ambient >> 16) & 0xFF) / 255.0f,
                    float((ambient >> 8) & 0xFF) / 255.0f, float(ambient & 0xFF) / 255.0f,
                    float(ambient >> 24) / 255.0f);
        GLint types[D3DMAXLIGHTS];
        float diffuse[D3DMAXLIGHTS][4], ambientColour[D3DMAXLIGHTS][4];
        float position[D3DMAXLIGHTS][3], direction[D3DMAXLIGHTS][3];
        float range[D3DMAXLIGHTS][4], spot[D3DMAXLIGHTS][3];
        int count = 0;
        // Packs the enabled lights without gaps: with lights 0 and 3 on, they become entries 0 and
        // 1 and count ends at 2.
        for (uint32_t i = 0; i < D3DMAXLIGHTS; ++i) {
            if (!lightOn_[i]) continue;
            const D3DLIGHT7& l = lights_[i];
            types[count] = static_cast<GLint>(l.dltType);
            const D3DCOLORVALUE& d = l.dcvDiffuse;
            const D3DCOLORVALUE& a = l.dcvAmbient;
            diffuse[count][0] = d.r, diffuse[count][1] = d.g, diffuse[count][2] = d.b,
            diffuse[count][3] = d.a;
            ambientColour[count][0] = a.r, ambientColour[count][1] = a.g,
            ambientColour[count][2] = a.b, ambientColour[count][3] = a.a;
            position[count][0] = l.dvPosition.x, position[count][1] = l.dvPosition.y,
            position[count][2] = l.dvPosition.z;
            D3DXVECTOR3 dir;
            dir.x = l.dvDirection.x, dir.y = l.dvDirection.y, dir.z = l.dvDirection.z;
            // Works on a copy, so the stored light keeps the direction it was given.
            D3DXVec3Normalize(&dir, &dir);  // a zero direction stays zero: no light
            direction[count][0] = dir.x, direction[count][1] = dir.y, direction[count][2] = dir.z;
            range[count][0] = l.dvRange, range[count][1] = l.dvAttenuation0,
            range[count][2] = l.dvAttenuation1, range[count][3] = l.dvAttenuation2;
            // Theta and phi are full cone angles.
            spot[count][0] = std::cos(l.dvTheta * 0.5f);
            // As a cosine the limit can be compared directly with the dot product of two unit
            // vectors: a full angle of 90 degrees gives cos 45 = 0.707.
            spot[count][1] = std::cos(l.dvPhi * 0.5f);
            spot[count][2] = l.dvFalloff;
            ++count;
        }
        // Sent even when it is zero, otherwise the program would keep the count of its previous
        // upload.
        glUniform1i(p.lightCount, count);
        // The arrays are filled just up to count, so with no light on there is nothing defined to
        // send.
        if (count > 0) {
            glUniform1iv(p.lightType, count, types);
            glUniform4fv(p.lightDiffuse, count, &diffuse[0][0]);
            glUniform4fv(p.lightAmbient, count, &ambientColour[0][0]);
            glUniform3fv(p.lightPosition, count, &position[0][0]);
            glUniform3fv(p.lightDirection, count, &direction[0][0]);
            glUniform4fv(p.lightRange, count, &range[0][0]);
            glUniform3fv(p.lightSpot, count, &spot[0][0]);
        }
        p.sentLights = lightSerial_;
    }
    // The material's specular colour and power are not passed on.
    if (variant == kScene && p.sentMaterial != materialSerial_) {
        const D3DMATERIAL7& m = material_;
        glUniform4f(p.materialDiffuse, m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a);
        glUniform4f(p.materialAmbient, m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a);
        glUniform4f(p.materialEmissive, m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a);
        p.sentMaterial = materialSerial_;
    }
    // Sent for all three variants, as each of them shares the fragment stage that does the
    // texturing.
    if (p.sentStages != stageSerial_) {
        glUniform1i(p.colourOp0, colourOp0_);
        glUniform1i(p.alphaOp0, alphaOp0_);
        glUniform1i(p.colourOp1, colourOp1_);
        const uint32_t f = renderStates_[D3DRENDERSTATE_TEXTUREFACTOR];
        glUniform4f(p.textureFactor, float((f >> 16) & 0xFF) / 255.0f,
                    float((f >> 8) & 0xFF) / 255.0f, float(f & 0xFF) / 255.0f,
                    float(f >> 24) / 255.0f);
        // Keeps the lowest bit, which picks one of the two coordinate pairs: 0 stays 0, while 1
        // and 3 both give 1.
        glUniform1i(p.texIndex0, static_cast<GLint>(stageStates_[0][D3DTSS_TEXCOORDINDEX] & 1));
        glUniform1i(p.texIndex1, static_cast<GLint>(stageStates_[1][D3DTSS_TEXCOORDINDEX] & 1));
        p.sentStages = stageSerial_;
    }
}

// Reads the stored render states afresh at each draw. Every block must update applied_ together
// with its GL call, or a later change back would be wrongly skipped.
void GlDevice::applyFixedState() {
    const bool force = !applied_.valid;
    // With the depth test disabled GL writes no depth either, whatever the mask below says.
    const bool depthTest = renderStates_[D3DRENDERSTATE_ZENABLE] != 0;
    if (force || depthTest != applied_.depthTest) {
        depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        applied_.depthTest = depthTest;
    }
    const bool depthWrite = renderStates_[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    if (force || depthWrite != applied_.depthWrite) {
        glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
        applied_.depthWrite = depthWrite;
    }
    const bool blend = renderStates_[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    if (force || blend != applied_.blend) {
        blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        applied_.blend = blend;
    }
    // After an invalidation the factors are sent even with blending off:
    // GL holds whatever the outside drawing left, and the cache must not
    // keep its older values until the next blended draw compares with them.
    const GLenum src = blendFactor(renderStates_[D3DRENDERSTATE_SRCBLEND]);
    const GLenum dst = blendFactor(renderStates_[D3DRENDERSTATE_DESTBLEND]);
    // While blending is off, changed factors are left unsent and uncached, so the first blended
    // draw still sees the difference and sends them.
    if (force || (blend && (src != applied_.srcBlend || dst != applied_.dstBlend))) {
        glBlendFunc(src, dst);
        applied_.srcBlend = src;
        applied_.dstBlend = dst;
    }
    // See gl_shaders.cpp for why Direct3D's CCW culling is GL's back faces.
    const uint32_t cullMode = renderStates_[D3DRENDERSTATE_CULLMODE];
    // Any other cull mode turns culling off.
    const bool cull = cullMode == D3DCULL_CCW || cullMode == D3DCULL_CW;
    if (force || cull != applied_.cull) {
        cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        applied_.cull = cull;
    }
    const GLenum face = cullMode == D3DCULL_CW ? GL_FRONT : GL_BACK;
    // Same scheme as the blend factors: a changed face waits until culling is on, except after an
    // invalidation, when it is sent regardless so that the cache matches GL.
    if (force || (cull && face != applied_.cullFace)) {
        glCullFace(face);
        applied_.cullFace = face;
    }
}

// Handles both stages alike, with texture unit s and samplers_[s] serving stage s. The active unit
// is left at the last one bound, so other code must select its own.
void GlDevice::applyTextures() {
    const bool force = !applied_.valid;
    for (uint32_t s = 0; s < 2; ++s) {
        // The white texture has a real name of its own, so an unbound stage goes through the same
        // comparison as a bound one.
        const GLuint name = textures_[s] ? textures_[s]->name() : whiteTexture_;
        if (force) glBindSampler(s, samplers_[s]);
        if (force || name != applied_.textures[s]) {
            glActiveTexture(GL_TEXTURE0 + s);
            glBindTexture(GL_TEXTURE_2D, name);
            applied_.textures[s] = name;
        }
        const auto& st = stageStates_[s];
        // Packs the three filters into one word to compare them at once: magnify 2, minify 2 and
        // mip 1 give 0x020201. The sampler belongs to the stage, so changing the texture alone
        // does not resend them.
        const uint32_t key = (st[D3DTSS_MAGFILTER] << 16) | (st[D3DTSS_MINFILTER] << 8) |
                             st[D3DTSS_MIPFILTER];
        if (force || key != applied_.samplerKey[s]) {
            // Any magnify filter other than linear is treated as nearest, and the minify filter
            // below likewise.
            const bool magLinear = st[D3DTSS_MAGFILTER] == D3DTFG_LINEAR;
            const bool minLinear = st[D3DTSS_MINFILTER] == D3DTFN_LINEAR;
            GLenum minFilter;
            // GL has one setting where Direct3D has two. The minify filter decides the sampling
            // within a level and the mip filter the choice between levels: linear with point gives
            // GL_LINEAR_MIPMAP_NEAREST.
            switch (st[D3DTSS_MIPFILTER]) {
                case D3DTFP_POINT:
                    minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
                    break;
                case D3DTFP_LINEAR:
                    minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
                    break;
                // Without a mip filter the non-mipmap modes are used, which sample just the base
                // level.
                default: minFilter = minLinear ? GL_LINEAR : GL_NEAREST; break;
            }
            glSamplerParameteri(samplers_[s], GL_TEXTURE_MAG_FILTER,
                                magLinear ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(samplers_[s], GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
            applied_.samplerKey[s] = key;
        }
    }
}

}  // namespace orv::gl
