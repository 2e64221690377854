// Textures and vertex buffers of the OpenGL device: creation with every
// level allocated, level uploads that check GL errors per call and open the
// sampled chain only as far as it is filled, and vertex buffers kept in
// client memory (drawing streams them). No drawing state lives here.
#include "gfx/gl/gl_device.h"

#include "gfx/gl/gl_api.h"

#include <algorithm>

#include "gfx/d3dx.h"
#include "gfx/gl/gl_errors.h"
#include "gfx/texture_format.h"

namespace orv::gl {

namespace {

// Every storable format is kept by GL as 8-bit RGBA and handed over as
// BGRA bytes (the packed words widened on the CPU): GL_RGB565 as an
// internal format needs OpenGL 4.1 or ARB_ES2_compatibility, and this is
// the layout GL drivers copy without converting. The words were quantised
// when they were packed, so 16-bit pictures keep their 5-6-5 look.
constexpr GLenum kInternalFormat = GL_RGBA8;
// OpenGL ES takes no BGRA uploads: there the widened words have red and blue
// swapped on the CPU (widenForUpload) and go up as RGBA bytes.
#if defined(ORV_GL_ES)
constexpr GLenum kUploadFormat = GL_RGBA;
#else
constexpr GLenum kUploadFormat = GL_BGRA;
#endif

}  // namespace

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
                    static_cast<GLsizei>(h), kUploadFormat, GL_UNSIGNED_BYTE, bgra);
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
                     static_cast<GLsizei>(mipSize(height, level)), 0, kUploadFormat, GL_UNSIGNED_BYTE, nullptr);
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
    uint32_t* words = uploadScratch_.data();
    unpackPixels(format, static_cast<const uint8_t*>(packed), count, words);
#if defined(ORV_GL_ES)
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t w = words[i];
        words[i] = (w & 0xFF00FF00u) | (w >> 16 & 0xFFu) | (w & 0xFFu) << 16;
    }
#endif
    return words;
}

}  // namespace orv::gl
