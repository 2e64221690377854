// The OpenGL device. Direct3D state is stored as given; prepareDraw turns it
// into GL state and uniforms, sending only what differs from what GL holds.
#include "gfx/device_defaults.h"
#include "gfx/gl/gl_device.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gfx/d3dx.h"
#include "gfx/gl/gl_shaders.h"
#include "gfx/texture_format.h"

namespace orv::gl {

namespace {

constexpr uint32_t kVertexRingBytes = 16u << 20;
constexpr uint32_t kIndexRingBytes = 4u << 20;

GLenum primitiveMode(uint32_t type) {
    switch (type) {
        case D3DPT_POINTLIST: return GL_POINTS;
        case D3DPT_LINELIST: return GL_LINES;
        case D3DPT_LINESTRIP: return GL_LINE_STRIP;
        case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
        case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
        default: return 0;
    }
}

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
        default: return GL_ONE;
    }
}

void storeMatrix(float* out, const D3DMATRIX& m) { std::memcpy(out, m.m, sizeof(m.m)); }

// GL errors are sticky until read: drops what earlier calls left, so that the
// next check blames only the call it follows.
void clearGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// True when the call just made raised a GL error (and drains the queue).
bool glCallFailed() {
    bool failed = false;
    for (int i = 0; i < 16; ++i) {
        if (glGetError() == GL_NO_ERROR) break;
        failed = true;
    }
    return failed;
}

// Every storable format is kept by GL as 8-bit RGBA and handed over as
// BGRA bytes (the packed words widened on the CPU): GL_RGB565 as an
// internal format needs OpenGL 4.1 or ARB_ES2_compatibility, and this is
// the layout GL drivers copy without converting. The words were quantised
// when they were packed, so 16-bit pictures keep their 5-6-5 look.
constexpr GLenum kInternalFormat = GL_RGBA8;

GLuint compileShader(GLenum type, const char* defines, const char* source) {
    const GLuint shader = glCreateShader(type);
    const char* parts[3] = {"#version 330 core\n", defines, source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::fprintf(stderr, "shader compile failed: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

uint32_t vertexStride(uint32_t fvf) {
    switch (fvf) {
        case D3DFVF_SCENEVERTEX: return 40;
        case D3DFVF_LVERTEX:
        case D3DFVF_TLVERTEX: return 32;
        default: return 0;
    }
}

// ---- textures ----

GlTexture::GlTexture(GlDevice* device, GLuint name, uint32_t width, uint32_t height,
                     uint32_t format, uint32_t levels)
    : device_(device), name_(name), width_(width), height_(height), format_(format),
      levels_(levels) {}

uint32_t GlTexture::Release() {
    if (--references_ > 0) return references_;
    if (device_) {
        device_->forgetTexture(this);
        glDeleteTextures(1, &name_);
    }
    delete this;
    return 0;
}

void GlTexture::GetTextureInfo(uint32_t* width, uint32_t* height, uint32_t* format,
                               uint32_t* levels) const {
    if (width) *width = width_;
    if (height) *height = height_;
    if (format) *format = format_;
    if (levels) *levels = levels_;
}

HRESULT GlTexture::UploadLevel(uint32_t level, const void* packed) {
    if (!device_ || level >= levels_ || !packed || textureBytesPerPixel(format_) == 0)
        return DDERR_INVALIDPARAMS;
    const uint32_t w = mipSize(width_, level), h = mipSize(height_, level);
    const uint32_t* bgra = device_->widenForUpload(format_, packed, w * h);
    device_->invalidateGlState();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    clearGlErrors();
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w),
                    static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    if (glCallFailed()) return DDERR_GENERIC;
    // Sampling reaches only the levels filled so far, from 0 without a gap:
    // a level never uploaded holds no picture (the loaders fill the first
    // eight of a longer chain), so minification stops at the last filled one.
    filledMask_ |= 1u << level;
    uint32_t filled = 0;
    while (filled < levels_ && (filledMask_ >> filled & 1u) != 0) ++filled;
    if (filled != filledLevels_) {
        filledLevels_ = filled;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(filled - 1));
    }
    return D3D_OK;
}

// ---- vertex buffers ----

GlVertexBuffer::GlVertexBuffer(uint32_t fvf, uint32_t count, uint32_t stride)
    : IDirect3DVertexBuffer7(fvf, count), data_(static_cast<size_t>(count) * stride),
      stride_(stride) {}

HRESULT GlVertexBuffer::Lock(uint32_t, void** data, uint32_t* size) {
    if (!data) return DDERR_INVALIDPARAMS;
    if (locked_) {
        *data = nullptr;
        return DDERR_SURFACEBUSY;
    }
    locked_ = true;
    *data = data_.data();
    if (size) *size = static_cast<uint32_t>(data_.size());
    return D3D_OK;
}

HRESULT GlVertexBuffer::Unlock() {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return D3D_OK;
}

uint32_t GlVertexBuffer::Release() {
    delete this;
    return 0;
}

HRESULT GlDirect3D::CreateVertexBuffer(const D3DVERTEXBUFFERDESC* desc,
                                       IDirect3DVertexBuffer7** buffer, uint32_t) {
    if (!buffer) return DDERR_INVALIDPARAMS;
    *buffer = nullptr;
    if (!desc || desc->dwSize != sizeof(D3DVERTEXBUFFERDESC)) return DDERR_INVALIDPARAMS;
    const uint32_t stride = vertexStride(desc->dwFVF);
    // 16-bit indices reach 65536 vertices at most.
    if (stride == 0 || desc->dwNumVertices == 0 || desc->dwNumVertices > 65536)
        return DDERR_INVALIDPARAMS;
    *buffer = new GlVertexBuffer(desc->dwFVF, desc->dwNumVertices, stride);
    return D3D_OK;
}

// ---- device ----

GlDevice::GlDevice(uint32_t width, uint32_t height)
    : width_(width), height_(height), targetWidth_(width), targetHeight_(height) {
    setDefaultDeviceStates(renderStates_, stageStates_);
    for (auto& m : transforms_) D3DXMatrixIdentity(static_cast<D3DXMATRIX*>(&m));
    storeMatrix(worldViewProjection_, transforms_[0]);
    storeMatrix(normalMatrix_, transforms_[0]);
    computeStageModes();
}

GlDevice::~GlDevice() {
    for (GlTexture* t : liveTextures_) {
        GLuint name = t->name();
        glDeleteTextures(1, &name);
        t->detach();
    }
    for (Program& p : programs_)
        if (p.name) glDeleteProgram(p.name);
    glDeleteVertexArrays(kVariantCount, vertexArrays_.data());
    glDeleteBuffers(1, &vertexRing_.buffer);
    glDeleteBuffers(1, &indexRing_.buffer);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteSamplers(2, samplers_.data());
}

bool GlDevice::buildProgram(Variant variant, GLuint fs) {
    static const char* const kDefines[kVariantCount] = {
        "#define FORMAT_SCENE\n", "#define FORMAT_LIT\n", "#define FORMAT_SCREEN\n"};
    const GLuint vs = compileShader(GL_VERTEX_SHADER, kDefines[variant], kDeviceVertexShader);
    if (!vs) return false;
    Program& p = programs_[variant];
    p.name = glCreateProgram();
    glAttachShader(p.name, vs);
    glAttachShader(p.name, fs);
    glLinkProgram(p.name);
    glDetachShader(p.name, fs);
    glDeleteShader(vs);
    GLint ok = 0;
    glGetProgramiv(p.name, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetProgramInfoLog(p.name, sizeof(log), nullptr, log);
        std::fprintf(stderr, "program link failed: %s\n", log);
        return false;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(p.name, name); };
    p.worldViewProjection = at("uWorldViewProjection");
    p.world = at("uWorld");
    p.normalMatrix = at("uNormalMatrix");
    p.pixel = at("uPixel");
    p.halfPixel = at("uHalfPixel");
    p.targetPixel = at("uTargetPixel");
    p.lighting = at("uLighting");
    p.globalAmbient = at("uGlobalAmbient");
    p.materialDiffuse = at("uMaterialDiffuse");
    p.materialAmbient = at("uMaterialAmbient");
    p.materialEmissive = at("uMaterialEmissive");
    p.lightCount = at("uLightCount");
    p.lightType = at("uLightType");
    p.lightDiffuse = at("uLightDiffuse");
    p.lightAmbient = at("uLightAmbient");
    p.lightPosition = at("uLightPosition");
    p.lightDirection = at("uLightDirection");
    p.lightRange = at("uLightRange");
    p.lightSpot = at("uLightSpot");
    p.texIndex0 = at("uTexIndex0");
    p.texIndex1 = at("uTexIndex1");
    p.texture0 = at("uTexture0");
    p.texture1 = at("uTexture1");
    p.colourOp0 = at("uColourOp0");
    p.alphaOp0 = at("uAlphaOp0");
    p.colourOp1 = at("uColourOp1");
    p.textureFactor = at("uTextureFactor");
    glUseProgram(p.name);
    glUniform1i(p.texture0, 0);
    glUniform1i(p.texture1, 1);
    glUniform2f(p.pixel, 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
    sendTargetSize(p);
    return true;
}

bool GlDevice::initialize() {
    // The three vertex formats share one fragment stage: compiled once.
    const GLuint fs = compileShader(GL_FRAGMENT_SHADER, "", kDeviceFragmentShader);
    if (!fs) return false;
    bool built = true;
    for (int v = 0; v < kVariantCount && built; ++v) built = buildProgram(static_cast<Variant>(v), fs);
    glDeleteShader(fs);
    if (!built) return false;

    vertexRing_.target = GL_ARRAY_BUFFER;
    vertexRing_.size = kVertexRingBytes;
    indexRing_.target = GL_ELEMENT_ARRAY_BUFFER;
    indexRing_.size = kIndexRingBytes;
    glGenBuffers(1, &vertexRing_.buffer);
    glGenBuffers(1, &indexRing_.buffer);
    glGenVertexArrays(kVariantCount, vertexArrays_.data());
    glBindBuffer(GL_ARRAY_BUFFER, vertexRing_.buffer);
    glBufferData(GL_ARRAY_BUFFER, vertexRing_.size, nullptr, GL_STREAM_DRAW);

    auto pointer = [](GLuint location, GLint size, GLenum type, GLboolean normalised,
                      GLsizei stride, uintptr_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, type, normalised, stride,
                              reinterpret_cast<const void*>(offset));
    };
    // 0x212: position, normal, two coordinate pairs.
    glBindVertexArray(vertexArrays_[kScene]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexRing_.buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexRing_.size, nullptr, GL_STREAM_DRAW);
    pointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, 40, 0);
    pointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, 40, 12);
    pointer(kAttrUv0, 2, GL_FLOAT, GL_FALSE, 40, 24);
    pointer(kAttrUv1, 2, GL_FLOAT, GL_FALSE, 40, 32);
    // 0x1E2: position, reserved, diffuse (ARGB in memory as B, G, R, A), specular, u v.
    glBindVertexArray(vertexArrays_[kLit]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexRing_.buffer);
    pointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, 32, 0);
    pointer(kAttrColour, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, 16);
    pointer(kAttrUv0, 2, GL_FLOAT, GL_FALSE, 32, 24);
    // 0x1C4: x, y, z, rhw, diffuse, specular, u v.
    glBindVertexArray(vertexArrays_[kScreen]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexRing_.buffer);
    pointer(kAttrPosition, 4, GL_FLOAT, GL_FALSE, 32, 0);
    pointer(kAttrColour, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, 16);
    pointer(kAttrUv0, 2, GL_FLOAT, GL_FALSE, 32, 24);
    glBindVertexArray(0);

    // Unbound stages read as opaque white.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenSamplers(2, samplers_.data());
    for (GLuint s : samplers_) {
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glBindSampler(0, samplers_[0]);
    glBindSampler(1, samplers_[1]);
    glDepthFunc(GL_LEQUAL);  // Direct3D's default comparison
    glFrontFace(GL_CCW);
    invalidateGlState();
    return glGetError() == GL_NO_ERROR;
}

void GlDevice::invalidateGlState() { applied_.valid = false; }

void GlDevice::sendTargetSize(const Program& p) const {
    glUniform2f(p.halfPixel, 0.5f * float(width_) / float(targetWidth_),
                0.5f * float(height_) / float(targetHeight_));
    glUniform2f(p.targetPixel, 1.0f / float(targetWidth_), 1.0f / float(targetHeight_));
}

void GlDevice::setTargetSize(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return;
    targetWidth_ = width;
    targetHeight_ = height;
    for (const Program& p : programs_) {
        if (!p.name) continue;
        glUseProgram(p.name);
        sendTargetSize(p);
    }
    invalidateGlState();
}

void GlDevice::prepareDepthClear() {
    glDepthMask(GL_TRUE);
    applied_.depthWrite = true;
    if (!renderStates_[D3DRENDERSTATE_ZWRITEENABLE]) applied_.valid = false;
}

void GlDevice::forgetTexture(GlTexture* texture) {
    for (uint32_t s = 0; s < 2; ++s)
        if (textures_[s] == texture) {
            textures_[s] = nullptr;
            ++stageSerial_;
            computeStageModes();
        }
    for (GLuint& name : applied_.textures)
        if (name == texture->name()) name = 0;
    liveTextures_.erase(std::remove(liveTextures_.begin(), liveTextures_.end(), texture),
                        liveTextures_.end());
}

HRESULT GlDevice::BeginScene() {
    if (inScene_) return DDERR_GENERIC;
    inScene_ = true;
    return D3D_OK;
}

HRESULT GlDevice::EndScene() {
    if (!inScene_) return DDERR_GENERIC;
    inScene_ = false;
    return D3D_OK;
}

HRESULT GlDevice::SetTransform(uint32_t state, const D3DMATRIX* matrix) {
    if (!matrix || state < D3DTRANSFORMSTATE_WORLD || state > D3DTRANSFORMSTATE_PROJECTION)
        return DDERR_INVALIDPARAMS;
    transforms_[state] = *matrix;
    ++transformSerial_;
    D3DXMATRIX wv, wvp;
    const auto* w = static_cast<const D3DXMATRIX*>(&transforms_[D3DTRANSFORMSTATE_WORLD]);
    D3DXMatrixMultiply(&wv, w, static_cast<const D3DXMATRIX*>(&transforms_[D3DTRANSFORMSTATE_VIEW]));
    D3DXMatrixMultiply(&wvp, &wv,
                       static_cast<const D3DXMATRIX*>(&transforms_[D3DTRANSFORMSTATE_PROJECTION]));
    storeMatrix(worldViewProjection_, wvp);
    if (state == D3DTRANSFORMSTATE_WORLD) {
        // Normals go through the inverse transpose of the world matrix.
        D3DXMATRIX inverse, normal;
        if (D3DXMatrixInverse(&inverse, nullptr, w)) {
            D3DXMatrixTranspose(&normal, &inverse);
        } else {
            D3DXMatrixIdentity(&normal);
        }
        storeMatrix(normalMatrix_, normal);
    }
    return D3D_OK;
}

HRESULT GlDevice::GetTransform(uint32_t state, D3DMATRIX* matrix) {
    if (!matrix || state < D3DTRANSFORMSTATE_WORLD || state > D3DTRANSFORMSTATE_PROJECTION)
        return DDERR_INVALIDPARAMS;
    *matrix = transforms_[state];
    return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL7* material) {
    if (!material) return DDERR_INVALIDPARAMS;
    material_ = *material;
    ++materialSerial_;
    return D3D_OK;
}

HRESULT GlDevice::SetLight(uint32_t index, const D3DLIGHT7* light) {
    if (!light || index >= D3DMAXLIGHTS) return DDERR_INVALIDPARAMS;
    if (light->dltType < D3DLIGHT_POINT || light->dltType > D3DLIGHT_DIRECTIONAL)
        return DDERR_INVALIDPARAMS;
    lights_[index] = *light;
    ++lightSerial_;
    return D3D_OK;
}

HRESULT GlDevice::LightEnable(uint32_t index, int enable) {
    if (index >= D3DMAXLIGHTS) return DDERR_INVALIDPARAMS;
    if (lightOn_[index] != (enable != 0)) {
        lightOn_[index] = enable != 0;
        ++lightSerial_;
    }
    return D3D_OK;
}

HRESULT GlDevice::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= renderStates_.size()) return DDERR_INVALIDPARAMS;
    if (renderStates_[state] == value) return D3D_OK;
    renderStates_[state] = value;
    switch (state) {
        case D3DRENDERSTATE_AMBIENT: ++lightSerial_; break;
        case D3DRENDERSTATE_LIGHTING: ++lightSerial_; break;
        case D3DRENDERSTATE_TEXTUREFACTOR: ++stageSerial_; break;
        default: break;
    }
    return D3D_OK;
}

HRESULT GlDevice::SetTexture(uint32_t stage, IDirectDrawSurface7* texture) {
    if (stage >= 2) return DDERR_INVALIDPARAMS;
    auto* t = static_cast<GlTexture*>(texture);
    if (textures_[stage] != t) {
        textures_[stage] = t;
        ++stageSerial_;
        computeStageModes();
    }
    return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= 2 || type >= stageStates_[0].size()) return DDERR_INVALIDPARAMS;
    if (stageStates_[stage][type] != value) {
        stageStates_[stage][type] = value;
        ++stageSerial_;
        computeStageModes();
    }
    return D3D_OK;
}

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
    auto usesTexture = [&](uint32_t op, uint32_t arg1, uint32_t arg2) {
        return (op == D3DTOP_SELECTARG1 && arg1 == D3DTA_TEXTURE) ||
               (op == D3DTOP_SELECTARG2 && arg2 == D3DTA_TEXTURE);
    };
    switch (s0[D3DTSS_COLOROP]) {
        case D3DTOP_MODULATE: colourOp0_ = tex0 ? 1 : 0; break;
        default:
            colourOp0_ = tex0 && usesTexture(s0[D3DTSS_COLOROP], s0[D3DTSS_COLORARG1],
                                             s0[D3DTSS_COLORARG2])
                             ? 2
                             : 0;
            break;
    }
    switch (s0[D3DTSS_ALPHAOP]) {
        case D3DTOP_MODULATE: alphaOp0_ = tex0 ? 2 : 0; break;
        default:
            alphaOp0_ = tex0 && usesTexture(s0[D3DTSS_ALPHAOP], s0[D3DTSS_ALPHAARG1],
                                            s0[D3DTSS_ALPHAARG2])
                            ? 1
                            : 0;
            break;
    }
    switch (s1[D3DTSS_COLOROP]) {
        case D3DTOP_BLENDFACTORALPHA: colourOp1_ = 1; break;
        case D3DTOP_MODULATE: colourOp1_ = 2; break;
        default: colourOp1_ = 0; break;
    }
}

void GlDevice::uploadUniforms(Program& p, Variant variant) {
    if (variant != kScreen && p.sentTransforms != transformSerial_) {
        glUniformMatrix4fv(p.worldViewProjection, 1, GL_FALSE, worldViewProjection_);
        if (variant == kScene) {
            glUniformMatrix4fv(p.world, 1, GL_FALSE, &transforms_[D3DTRANSFORMSTATE_WORLD].m[0][0]);
            glUniformMatrix4fv(p.normalMatrix, 1, GL_FALSE, normalMatrix_);
        }
        p.sentTransforms = transformSerial_;
    }
    if (variant == kScene && p.sentLights != lightSerial_) {
        glUniform1i(p.lighting, renderStates_[D3DRENDERSTATE_LIGHTING] ? 1 : 0);
        const uint32_t ambient = renderStates_[D3DRENDERSTATE_AMBIENT];
        glUniform4f(p.globalAmbient, float((ambient >> 16) & 0xFF) / 255.0f,
                    float((ambient >> 8) & 0xFF) / 255.0f, float(ambient & 0xFF) / 255.0f,
                    float(ambient >> 24) / 255.0f);
        GLint types[D3DMAXLIGHTS];
        float diffuse[D3DMAXLIGHTS][4], ambientColour[D3DMAXLIGHTS][4];
        float position[D3DMAXLIGHTS][3], direction[D3DMAXLIGHTS][3];
        float range[D3DMAXLIGHTS][4], spot[D3DMAXLIGHTS][3];
        int count = 0;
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
            D3DXVec3Normalize(&dir, &dir);  // a zero direction stays zero: no light
            direction[count][0] = dir.x, direction[count][1] = dir.y, direction[count][2] = dir.z;
            range[count][0] = l.dvRange, range[count][1] = l.dvAttenuation0,
            range[count][2] = l.dvAttenuation1, range[count][3] = l.dvAttenuation2;
            // Theta and phi are full cone angles.
            spot[count][0] = std::cos(l.dvTheta * 0.5f);
            spot[count][1] = std::cos(l.dvPhi * 0.5f);
            spot[count][2] = l.dvFalloff;
            ++count;
        }
        glUniform1i(p.lightCount, count);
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
    if (variant == kScene && p.sentMaterial != materialSerial_) {
        const D3DMATERIAL7& m = material_;
        glUniform4f(p.materialDiffuse, m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a);
        glUniform4f(p.materialAmbient, m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a);
        glUniform4f(p.materialEmissive, m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a);
        p.sentMaterial = materialSerial_;
    }
    if (p.sentStages != stageSerial_) {
        glUniform1i(p.colourOp0, colourOp0_);
        glUniform1i(p.alphaOp0, alphaOp0_);
        glUniform1i(p.colourOp1, colourOp1_);
        const uint32_t f = renderStates_[D3DRENDERSTATE_TEXTUREFACTOR];
        glUniform4f(p.textureFactor, float((f >> 16) & 0xFF) / 255.0f,
                    float((f >> 8) & 0xFF) / 255.0f, float(f & 0xFF) / 255.0f,
                    float(f >> 24) / 255.0f);
        glUniform1i(p.texIndex0, static_cast<GLint>(stageStates_[0][D3DTSS_TEXCOORDINDEX] & 1));
        glUniform1i(p.texIndex1, static_cast<GLint>(stageStates_[1][D3DTSS_TEXCOORDINDEX] & 1));
        p.sentStages = stageSerial_;
    }
}

void GlDevice::applyFixedState() {
    const bool force = !applied_.valid;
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
    if (force || (blend && (src != applied_.srcBlend || dst != applied_.dstBlend))) {
        glBlendFunc(src, dst);
        applied_.srcBlend = src;
        applied_.dstBlend = dst;
    }
    // See gl_shaders.cpp for why Direct3D's CCW culling is GL's back faces.
    const uint32_t cullMode = renderStates_[D3DRENDERSTATE_CULLMODE];
    const bool cull = cullMode == D3DCULL_CCW || cullMode == D3DCULL_CW;
    if (force || cull != applied_.cull) {
        cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        applied_.cull = cull;
    }
    const GLenum face = cullMode == D3DCULL_CW ? GL_FRONT : GL_BACK;
    if (force || (cull && face != applied_.cullFace)) {
        glCullFace(face);
        applied_.cullFace = face;
    }
}

void GlDevice::applyTextures() {
    const bool force = !applied_.valid;
    for (uint32_t s = 0; s < 2; ++s) {
        const GLuint name = textures_[s] ? textures_[s]->name() : whiteTexture_;
        if (force) glBindSampler(s, samplers_[s]);
        if (force || name != applied_.textures[s]) {
            glActiveTexture(GL_TEXTURE0 + s);
            glBindTexture(GL_TEXTURE_2D, name);
            applied_.textures[s] = name;
        }
        const auto& st = stageStates_[s];
        const uint32_t key = (st[D3DTSS_MAGFILTER] << 16) | (st[D3DTSS_MINFILTER] << 8) |
                             st[D3DTSS_MIPFILTER];
        if (force || key != applied_.samplerKey[s]) {
            const bool magLinear = st[D3DTSS_MAGFILTER] == D3DTFG_LINEAR;
            const bool minLinear = st[D3DTSS_MINFILTER] == D3DTFN_LINEAR;
            GLenum minFilter;
            switch (st[D3DTSS_MIPFILTER]) {
                case D3DTFP_POINT:
                    minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
                    break;
                case D3DTFP_LINEAR:
                    minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
                    break;
                default: minFilter = minLinear ? GL_LINEAR : GL_NEAREST; break;
            }
            glSamplerParameteri(samplers_[s], GL_TEXTURE_MAG_FILTER,
                                magLinear ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(samplers_[s], GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
            applied_.samplerKey[s] = key;
        }
    }
}

GlDevice::Program* GlDevice::prepareDraw(uint32_t fvf) {
    Variant variant;
    switch (fvf) {
        case D3DFVF_SCENEVERTEX: variant = kScene; break;
        case D3DFVF_LVERTEX: variant = kLit; break;
        case D3DFVF_TLVERTEX: variant = kScreen; break;
        default: return nullptr;
    }
    Program& p = programs_[variant];
    if (!applied_.valid || applied_.program != p.name) {
        glUseProgram(p.name);
        applied_.program = p.name;
    }
    if (!applied_.valid || applied_.vertexArray != vertexArrays_[variant]) {
        glBindVertexArray(vertexArrays_[variant]);
        applied_.vertexArray = vertexArrays_[variant];
    }
    applyFixedState();
    applyTextures();
    uploadUniforms(p, variant);
    applied_.valid = true;
    return &p;
}

bool GlDevice::stream(StreamRing& ring, const void* data, uint64_t bytes64, uint32_t align,
                      uint32_t* offset) {
    if (bytes64 == 0 || bytes64 > ring.size) return false;
    const uint32_t bytes = static_cast<uint32_t>(bytes64);
    uint32_t at = (ring.head + align - 1) / align * align;
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
    if (static_cast<uint64_t>(at) + bytes > ring.size) {
        // Wrap: a fresh store for the whole ring, so draws still in flight
        // keep the old one.
        at = 0;
        access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
    }
    if (ring.target == GL_ARRAY_BUFFER) glBindBuffer(GL_ARRAY_BUFFER, ring.buffer);
    void* target = glMapBufferRange(ring.target, at, bytes, access);
    if (!target) return false;
    std::memcpy(target, data, bytes);
    glUnmapBuffer(ring.target);
    ring.head = at + bytes;
    *offset = at;
    return true;
}

HRESULT GlDevice::DrawPrimitive(uint32_t type, uint32_t fvf, const void* vertices, uint32_t count,
                                uint32_t) {
    const GLenum mode = primitiveMode(type);
    const uint32_t stride = vertexStride(fvf);
    if (!vertices || !mode || !stride) return DDERR_INVALIDPARAMS;
    if (count == 0) return D3D_OK;
    if (!prepareDraw(fvf)) return DDERR_INVALIDPARAMS;
    uint32_t offset = 0;
    if (!stream(vertexRing_, vertices, uint64_t(count) * stride, stride, &offset))
        return DDERR_INVALIDPARAMS;  // more than the ring holds
    glDrawArrays(mode, static_cast<GLint>(offset / stride), static_cast<GLsizei>(count));
    return D3D_OK;
}

HRESULT GlDevice::DrawPrimitiveVB(uint32_t type, IDirect3DVertexBuffer7* buffer, uint32_t start,
                                  uint32_t count, uint32_t flags) {
    auto* vb = static_cast<GlVertexBuffer*>(buffer);
    if (!vb || static_cast<uint64_t>(start) + count > vb->vertexCount())
        return DDERR_INVALIDPARAMS;
    if (vb->locked()) return DDERR_SURFACEBUSY;  // its memory is being written
    return DrawPrimitive(type, vb->fvf(), vb->bytes() + static_cast<size_t>(start) * vb->stride(),
                         count, flags);
}

HRESULT GlDevice::DrawIndexedPrimitiveVB(uint32_t type, IDirect3DVertexBuffer7* buffer,
                                         uint32_t startVertex, uint32_t numVertices,
                                         const uint16_t* indices, uint32_t indexCount, uint32_t) {
    auto* vb = static_cast<GlVertexBuffer*>(buffer);
    const GLenum mode = primitiveMode(type);
    if (!vb || !indices || !mode || static_cast<uint64_t>(startVertex) + numVertices > vb->vertexCount())
        return DDERR_INVALIDPARAMS;
    if (vb->locked()) return DDERR_SURFACEBUSY;
    if (indexCount == 0 || numVertices == 0) return D3D_OK;
    // Indices count from startVertex; one outside the range would read past
    // what was uploaded.
    uint16_t highest = 0;
    for (uint32_t i = 0; i < indexCount; ++i) highest = std::max(highest, indices[i]);
    if (highest >= numVertices) return DDERR_INVALIDPARAMS;
    if (!prepareDraw(vb->fvf())) return DDERR_INVALIDPARAMS;
    const uint32_t stride = vb->stride();
    uint32_t vertexOffset = 0, indexOffset = 0;
    if (!stream(vertexRing_, vb->bytes() + static_cast<size_t>(startVertex) * stride,
                uint64_t(numVertices) * stride, stride, &vertexOffset) ||
        !stream(indexRing_, indices, uint64_t(indexCount) * 2, 4, &indexOffset))
        return DDERR_INVALIDPARAMS;
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(indexOffset)),
                             static_cast<GLint>(vertexOffset / stride));
    return D3D_OK;
}

HRESULT GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t format, uint32_t levels,
                                IDirectDrawSurface7** texture) {
    if (!texture) return DDERR_INVALIDPARAMS;
    *texture = nullptr;
    if (textureBytesPerPixel(format) == 0) return D3DXERR_CAPSNOTSUPPORTED;
    if (width == 0 || height == 0 || width > 4096 || height > 4096 || levels == 0 || levels > 13)
        return DDERR_INVALIDPARAMS;
    while (levels > 1 && (std::max(width, height) >> (levels - 1)) == 0) --levels;
    invalidateGlState();
    clearGlErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    bool failed = glCallFailed();
    for (uint32_t level = 0; level < levels && !failed; ++level) {
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(kInternalFormat),
                     static_cast<GLsizei>(mipSize(width, level)),
                     static_cast<GLsizei>(mipSize(height, level)), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        failed = glCallFailed();
    }
    if (!failed) {
        // Nothing is filled yet; UploadLevel opens the chain level by level.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        failed = glCallFailed();
    }
    if (failed) {
        glDeleteTextures(1, &name);
        return E_OUTOFMEMORY;
    }
    auto* t = new GlTexture(this, name, width, height, format, levels);
    liveTextures_.push_back(t);
    *texture = t;
    return D3D_OK;
}

const uint32_t* GlDevice::widenForUpload(uint32_t format, const void* packed, uint32_t count) {
    if (uploadScratch_.size() < count) uploadScratch_.resize(count);
    unpackPixels(format, static_cast<const uint8_t*>(packed), count, uploadScratch_.data());
    return uploadScratch_.data();
}

}  // namespace orv::gl
