// The OpenGL device: programs, transforms, lights, states as given, and the
// draw calls with their streamed vertices. Turning the stored Direct3D state
// into GL state and uniforms is in gl_device_state.cpp; textures and vertex
// buffers are in gl_resources.cpp.
#include "gfx/gl/gl_device.h"

#include "gfx/gl/gl_api.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gfx/d3dx.h"
#include "gfx/device_defaults.h"
#include "gfx/gl/gl_errors.h"
#include "gfx/gl/gl_shaders.h"

namespace orv::gl {

namespace {

// The setters validate their arguments, store the Direct3D state and bump a serial, without
// calling GL. A draw checks its arguments, lets prepareDraw pick the program for the vertex format
// and bring GL up to date, then copies the vertices into a ring buffer and draws from the offset
// it got back. prepareDraw compares against applied_, so code that changes GL state outside it has
// to invalidate that cache. initialize must succeed before the first draw, because the constructor
// makes no GL object.
constexpr uint32_t kVertexRingBytes = 16u << 20;
// A single draw has to fit in the rings: 4 MiB holds 2,097,152 sixteen-bit indices, and the 16 MiB
// vertex ring holds 419,430 scene vertices of 40 bytes.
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

// Copies the 16 floats in memory order without transposing. Direct3D's row-major matrices for row
// vectors have the same layout as GL's column-major ones for column vectors, which is why the
// uploads pass GL_FALSE.
void storeMatrix(float* out, const D3DMATRIX& m) { std::memcpy(out, m.m, sizeof(m.m)); }

// GL joins the three strings in order, so the defines are in force when the source is read. The
// caller owns the returned name; on failure the shader is already deleted and 0 comes back.
GLuint compileShader(GLenum type, const char* defines, const char* source) {
    const GLuint shader = glCreateShader(type);
    const char* parts[3] = {kShaderPreamble, defines, source};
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

// A scene vertex is 12 + 12 + 8 + 8 = 40 bytes. The other two come to 32: 12 + 4 + 4 + 4 + 8 for
// the lit one, 16 + 4 + 4 + 8 for the screen one. DrawPrimitive takes 0 as a refusal, before it
// would divide by the stride.
uint32_t vertexStride(uint32_t fvf) {
    switch (fvf) {
        case D3DFVF_SCENEVERTEX: return 40;
        case D3DFVF_LVERTEX:
        case D3DFVF_TLVERTEX: return 32;
        default: return 0;
    }
}

// ---- device ----

GlDevice::GlDevice(uint32_t width, uint32_t height)
    : width_(width), height_(height), targetWidth_(width), targetHeight_(height) {
    // Has to come before computeStageModes, which reads the stage states.
    setDefaultDeviceStates(renderStates_, stageStates_);
    for (auto& m : transforms_) D3DXMatrixIdentity(static_cast<D3DXMATRIX*>(&m));
    // Every transform is the identity here, so slot 0 serves both as their product and as the
    // inverse transpose of the world matrix.
    storeMatrix(worldViewProjection_, transforms_[0]);
    storeMatrix(normalMatrix_, transforms_[0]);
    computeStageModes();
}

// Needs the GL context current. GL ignores the name 0 in these delete calls, so a device whose
// initialize stopped half way can be destroyed too.
GlDevice::~GlDevice() {
    for (GlTexture* t : liveTextures_) {
        GLuint name = t->name();
        glDeleteTextures(1, &name);
        // The texture object itself outlives the device; it loses its back pointer and the name
        // that was just deleted.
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

// Compiles the shared vertex source with the define of one format, links it with `fs` and looks up
// the uniforms. `fs` stays the caller's. After a failed link the program name remains in
// programs_, where the destructor deletes it.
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
    // Detached so that the caller's glDeleteShader can free the fragment shader once the last
    // program is linked.
    glDetachShader(p.name, fs);
    // The vertex shader is still attached, so GL only marks it here and frees it along with the
    // program.
    glDeleteShader(vs);
    GLint ok = 0;
    glGetProgramiv(p.name, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetProgramInfoLog(p.name, sizeof(log), nullptr, log);
        std::fprintf(stderr, "program link failed: %s\n", log);
        return false;
    }
    // A uniform that this variant does not use gets location -1, which the glUniform calls ignore.
    // The same list therefore serves all three programs.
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
    // glUniform writes to the program in use, so this must precede the values below. They stay
    // with the program and are not sent again at draws.
    glUseProgram(p.name);
    glUniform1i(p.texture0, 0);
    glUniform1i(p.texture1, 1);
    // The size of one picture pixel as a fraction of the picture: 1/640 = 0.0015625 across for a
    // width of 640.
    glUniform2f(p.pixel, 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
    sendTargetSize(p);
    return true;
}

// Vertex colours are Direct3D's ARGB words, B, G, R, A in memory. Desktop
// GL reads them as such (GL_BGRA size); OpenGL ES cannot, so there they are
// read as R, G, B, A and the vertex shader swaps them back.
#if defined(ORV_GL_ES)
constexpr GLint kColourSize = 4;
#else
constexpr GLint kColourSize = GL_BGRA;
#endif

// Besides the vertex array, the vertex ring must be bound to GL_ARRAY_BUFFER, because
// glVertexAttribPointer records the buffer bound at that moment.
void GlDevice::pointAttributes(Variant variant, uintptr_t base) {
    auto pointer = [base](GLuint location, GLint size, GLenum type, GLboolean normalised, GLsizei stride,
                          uintptr_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, type, normalised, stride,
                              reinterpret_cast<const void*>(base + offset));
    };
    // Remembered so that the OpenGL ES draws can skip this call when the attributes already point
    // at the right place.
    attributeBase_[variant] = base;
    switch (variant) {
        case kScene:  // 0x212: position, normal, two coordinate pairs.
            pointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, 40, 0);
            pointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, 40, 12);
            pointer(kAttrUv0, 2, GL_FLOAT, GL_FALSE, 40, 24);
            pointer(kAttrUv1, 2, GL_FLOAT, GL_FALSE, 40, 32);
            break;
        case kLit:  // 0x1E2: position, reserved, diffuse, specular, u v.
            pointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, 32, 0);
            // Starts at 16, past the 12 bytes of position and the 4 reserved ones; the specular
            // word at 20 is not read. GL_TRUE maps 0..255 to 0..1, and GL also demands it when the
            // size is GL_BGRA.
            pointer(kAttrColour, kColourSize, GL_UNSIGNED_BYTE, GL_TRUE, 32, 16);
            pointer(kAttrUv0, 2, GL_FLOAT, GL_FALSE, 32, 24);
            break;
        case kScreen:  // 0x1C4: x, y, z, rhw, diffuse, specular, u v.
            // Four floats here, since rhw travels with the position.
            pointer(kAttrPosition, 4, GL_FLOAT, GL_FALSE, 32, 0);
            pointer(kAttrColour, kColourSize, GL_UNSIGNED_BYTE, GL_TRUE, 32, 16);
            pointer(kAttrUv0, 2, GL_FLOAT, GL_FALSE, 32, 24);
            break;
        default: break;
    }
}

// Whatever is not one of the first two counts as kScreen. The callers run prepareDraw first, which
// has already turned unknown formats away.
GlDevice::Variant GlDevice::variantOf(uint32_t fvf) const {
    switch (fvf) {
        case D3DFVF_SCENEVERTEX: return kScene;
        case D3DFVF_LVERTEX: return kLit;
        default: return kScreen;
    }
}

// Order matters: programs first, then the rings, then the vertex arrays that record them. A
// failure leaves the objects made so far to the destructor.
bool GlDevice::initialize() {
    clearGlErrors();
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
    // Stays bound through the three pointAttributes calls below, which tie the attributes to this
    // buffer.
    glBindBuffer(GL_ARRAY_BUFFER, vertexRing_.buffer);
    // Reserves the whole store without filling it; stream writes into it later.
    glBufferData(GL_ARRAY_BUFFER, vertexRing_.size, nullptr, GL_STREAM_DRAW);

    glBindVertexArray(vertexArrays_[kScene]);
    // The index buffer binding is part of the vertex array, so each of the three arrays needs its
    // own. stream relies on it and does not bind the index ring itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexRing_.buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexRing_.size, nullptr, GL_STREAM_DRAW);
    pointAttributes(kScene, 0);
    glBindVertexArray(vertexArrays_[kLit]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexRing_.buffer);
    pointAttributes(kLit, 0);
    glBindVertexArray(vertexArrays_[kScreen]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexRing_.buffer);
    pointAttributes(kScreen, 0);
    // Unbinds the array so that a later index buffer binding does not alter the last one set up.
    glBindVertexArray(0);

    // Unbound stages read as opaque white.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // Level 0 is the one level there is, so the texture stays complete under the mipmap filters
    // applyTextures may choose.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // One sampler per stage, because Direct3D keeps the filters with the stage and not with the
    // texture. A bound sampler overrides the texture's own filter settings.
    glGenSamplers(2, samplers_.data());
    for (GLuint s : samplers_) {
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glBindSampler(0, samplers_[0]);
    glBindSampler(1, samplers_[1]);
    glDepthFunc(GL_LEQUAL);  // Direct3D's default comparison
    glFrontFace(GL_CCW);
    // The setup above went past the cache, so the first draw has to send everything.
    invalidateGlState();
    return !glCallFailed();
}

// The old values stay in applied_, but while valid is false the draw path sends without trusting
// them. Uniforms are not affected: they live in the programs and are tracked by serials.
void GlDevice::invalidateGlState() { applied_.valid = false; }

// The program must be in use. halfPixel is half a target pixel measured in picture pixels: a 640
// wide picture on a 1280 wide target gives 0.5 * 640 / 1280 = 0.25.
void GlDevice::sendTargetSize(const Program& p) const {
    glUniform2f(p.halfPixel, 0.5f * float(width_) / float(targetWidth_),
                0.5f * float(height_) / float(targetHeight_));
    glUniform2f(p.targetPixel, 1.0f / float(targetWidth_), 1.0f / float(targetHeight_));
}

void GlDevice::setTargetSize(uint32_t width, uint32_t height) {
    // A zero size, which would divide by zero in sendTargetSize, keeps the previous one.
    if (width == 0 || height == 0) return;
    targetWidth_ = width;
    targetHeight_ = height;
    for (const Program& p : programs_) {
        // Before initialize there are no programs yet; the stored size is then sent by
        // buildProgram.
        if (!p.name) continue;
        glUseProgram(p.name);
        sendTargetSize(p);
    }
    // The loop changed the program in use behind the cache.
    invalidateGlState();
}

void GlDevice::prepareDepthClear() {
    // glClear obeys the depth mask, so with the mask off the clear would leave the depth buffer as
    // it was.
    glDepthMask(GL_TRUE);
    applied_.depthWrite = true;
    // The stored state wants writes off, so the next draw has to put the mask back.
    if (!renderStates_[D3DRENDERSTATE_ZWRITEENABLE]) applied_.valid = false;
}

// Must run while the texture still has its GL name, since the cache is searched by it. Afterwards
// no stage, cache entry or list here refers to the texture.
void GlDevice::forgetTexture(GlTexture* texture) {
    for (uint32_t s = 0; s < 2; ++s)
        if (textures_[s] == texture) {
            textures_[s] = nullptr;
            // Losing its texture can change the stage's shader mode, so the stage uniforms have to
            // go out again.
            ++stageSerial_;
            computeStageModes();
        }
    for (GLuint& name : applied_.textures)
        if (name == texture->name()) name = 0;
    liveTextures_.erase(std::remove(liveTextures_.begin(), liveTextures_.end(), texture),
                        liveTextures_.end());
}

// Begin and end must alternate, otherwise the call fails. The draw calls do not consult inScene_.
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

// Combines the matrices when one is set, not at each draw. Vectors are rows in Direct3D, hence the
// order world, view, projection.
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
    // The normal matrix depends on the world matrix alone, so a new view or projection leaves it
    // valid. A world scale of (2, 1, 1) gives normals a scale of (0.5, 1, 1).
    if (state == D3DTRANSFORMSTATE_WORLD) {
        // Normals go through the inverse transpose of the world matrix.
        D3DXMATRIX inverse, normal;
        // A singular matrix, such as a scale of zero on one axis, has no inverse and yields null;
        // the normals then pass unchanged.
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
    // Stored even while the light is off; LightEnable decides whether uploadUniforms includes it.
    lights_[index] = *light;
    ++lightSerial_;
    return D3D_OK;
}

HRESULT GlDevice::LightEnable(uint32_t index, int enable) {
    if (index >= D3DMAXLIGHTS) return DDERR_INVALIDPARAMS;
    // Any non-zero `enable` counts as on, and repeating the current setting causes no new upload.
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
    // These three states travel as uniforms, so their group's serial must move. applyFixedState
    // reads the ones it handles directly at each draw and needs no serial.
    switch (state) {
        case D3DRENDERSTATE_AMBIENT: ++lightSerial_; break;
        case D3DRENDERSTATE_LIGHTING: ++lightSerial_; break;
        case D3DRENDERSTATE_TEXTUREFACTOR: ++stageSerial_; break;
        default: break;
    }
    return D3D_OK;
}

// Keeps a plain pointer and takes no reference, so forgetTexture has to be called before the
// texture goes away. Null is allowed and unbinds the stage.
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

// Returns null for an unknown format before any GL call. The vertex array must be bound before
// stream runs, since it supplies the index buffer binding.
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
    // Set last: the helpers above read valid to decide whether to send everything.
    applied_.valid = true;
    return &p;
}

bool GlDevice::stream(StreamRing& ring, const void* data, uint64_t bytes64, uint32_t align,
                      uint32_t* offset) {
    if (bytes64 == 0 || bytes64 > ring.size) return false;
    const uint32_t bytes = static_cast<uint32_t>(bytes64);
    // Rounds up by division because a stride of 40 is no power of two: head 100 with align 40
    // gives 139 / 40 * 40 = 120.
    uint32_t at = (ring.head + align - 1) / align * align;
    // Unsynchronized mapping does not wait for the GPU. That holds because the head only moves
    // forward within one store, so no pending draw reads the range being written.
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
    if (static_cast<uint64_t>(at) + bytes > ring.size) {
        // Wrap: a fresh store for the whole ring, so draws still in flight
        // keep the old one.
        at = 0;
        access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
    }
    if (ring.target == GL_ARRAY_BUFFER) glBindBuffer(GL_ARRAY_BUFFER, ring.buffer);
#if defined(ORV_GL_ES)
    // WebGL maps no buffers: the data is copied in, and a wrap orphans the
    // store first so draws in flight keep the old one.
    if (access & GL_MAP_INVALIDATE_BUFFER_BIT) glBufferData(ring.target, ring.size, nullptr, GL_STREAM_DRAW);
    glBufferSubData(ring.target, at, bytes, data);
#else
    void* target = glMapBufferRange(ring.target, at, bytes, access);
    // The head has not moved yet, so a failed mapping uses up no space.
    if (!target) return false;
    std::memcpy(target, data, bytes);
    glUnmapBuffer(ring.target);
#endif
    ring.head = at + bytes;
    *offset = at;
    return true;
}

HRESULT GlDevice::DrawPrimitive(uint32_t type, uint32_t fvf, const void* vertices, uint32_t count,
                                uint32_t) {
    const GLenum mode = primitiveMode(type);
    const uint32_t stride = vertexStride(fvf);
    if (!vertices || !mode || !stride) return DDERR_INVALIDPARAMS;
    // Has to be caught before stream, which refuses zero bytes.
    if (count == 0) return D3D_OK;
    if (!prepareDraw(fvf)) return DDERR_INVALIDPARAMS;
    uint32_t offset = 0;
    // Aligning to the stride makes the offset a whole number of vertices: offset 120 with stride
    // 40 starts the draw at vertex 3.
    if (!stream(vertexRing_, vertices, uint64_t(count) * stride, stride, &offset))
        return DDERR_INVALIDPARAMS;  // more than the ring holds
#if defined(ORV_GL_ES)
    const Variant variant = variantOf(fvf);
    // An indexed draw may have left the attributes at another base, while glDrawArrays below
    // counts from the start of the ring.
    if (attributeBase_[variant] != 0) pointAttributes(variant, 0);
#endif
    glDrawArrays(mode, static_cast<GLint>(offset / stride), static_cast<GLsizei>(count));
    return D3D_OK;
}

HRESULT GlDevice::DrawPrimitiveVB(uint32_t type, IDirect3DVertexBuffer7* buffer, uint32_t start,
                                  uint32_t count, uint32_t flags) {
    auto* vb = static_cast<GlVertexBuffer*>(buffer);
    // Summed in 64 bits, so a large start plus count cannot wrap round and pass the check.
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
    // The scan visits every index, so its cost grows with indexCount.
    for (uint32_t i = 0; i < indexCount; ++i) highest = std::max(highest, indices[i]);
    // With numVertices 4 the highest index allowed is 3.
    if (highest >= numVertices) return DDERR_INVALIDPARAMS;
    if (!prepareDraw(vb->fvf())) return DDERR_INVALIDPARAMS;
    const uint32_t stride = vb->stride();
    uint32_t vertexOffset = 0, indexOffset = 0;
    // The upload begins at startVertex, so index 0 refers to the first vertex copied.
    if (!stream(vertexRing_, vb->bytes() + static_cast<size_t>(startVertex) * stride,
                uint64_t(numVertices) * stride, stride, &vertexOffset) ||
        !stream(indexRing_, indices, uint64_t(indexCount) * 2, 4, &indexOffset))
        return DDERR_INVALIDPARAMS;
#if defined(ORV_GL_ES)
    const Variant variant = variantOf(vb->fvf());
    if (attributeBase_[variant] != vertexOffset) pointAttributes(variant, vertexOffset);
    glDrawElements(mode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(indexOffset)));
#else
    // GL adds the base vertex to each index: with vertexOffset 120 and stride 40 the base is 3,
    // and index 2 reads vertex 5 of the ring.
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(indexOffset)),
                             static_cast<GLint>(vertexOffset / stride));
#endif
    return D3D_OK;
}

}  // namespace orv::gl
