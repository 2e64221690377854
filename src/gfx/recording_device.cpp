// The recording back end: every call becomes one line of text in a CallLog,
// and the state it was given is kept for queries. Nothing is drawn.
#include "gfx/device_defaults.h"
#include "gfx/recording_device.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gfx/texture_format.h"

namespace orv {

// Formats one call into a fixed buffer and appends it with a newline. Text beyond 511 characters
// is cut, so a line with many vertices may end early but still ends in its newline.
void CallLog::add(const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    // A negative result is a formatting error, and the call then leaves no line at all.
    if (n < 0) return;
    // vsnprintf returns the length the full text would have had, not what it stored. For 700
    // wanted characters the minimum picks 511, which keeps the append inside the buffer.
    text_.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof(buffer) - 1));
    text_.push_back('\n');
}

// Gives floats one fixed spelling so that logs can be compared as text: four decimals below 1e7 in
// size, exponent form from there on. Infinity takes the exponent branch and prints as a word.
std::string logFloat(float value) {
    char buffer[48];
    // NaN is caught first because its printed sign and spelling differ between C libraries.
    if (std::isnan(value)) return "nan";
    if (std::fabs(value) >= 1e7f) {
        std::snprintf(buffer, sizeof(buffer), "%.4e", static_cast<double>(value));
    } else {
        std::snprintf(buffer, sizeof(buffer), "%.4f", static_cast<double>(value));
        // A tiny negative such as -0.00001 rounds to "-0.0000"; dropping the sign makes it read
        // the same as zero.
        if (std::strcmp(buffer, "-0.0000") == 0) return "0.0000";
    }
    return buffer;
}

// Floats joined by sep inside parentheses (appends only: g++ 12 warns
// falsely about chained string concatenation).
static std::string floatList(const float* values, int n, const char* sep) {
    std::string out = "(";
    for (int i = 0; i < n; ++i) {
        if (i) out.append(sep);
        out.append(logFloat(values[i]));
    }
    out.push_back(')');
    return out;
}

static std::string colourText(const D3DCOLORVALUE& c) {
    const float v[4] = {c.r, c.g, c.b, c.a};
    return floatList(v, 4, ", ");
}

static std::string vectorText(const D3DVECTOR& v) {
    const float f[3] = {v.x, v.y, v.z};
    return floatList(f, 3, ", ");
}

// Bytes per vertex for the three supported formats: ten floats make 40, eight 32-bit words make
// 32. The 0 for any other format is what DrawPrimitive and CreateVertexBuffer test to refuse it.
static uint32_t vertexStride(uint32_t fvf) {
    switch (fvf) {
        case D3DFVF_SCENEVERTEX: return 40;
        case D3DFVF_LVERTEX:
        case D3DFVF_TLVERTEX: return 32;
        default: return 0;
    }
}

// ---- vertex buffer ----

RecordingVertexBuffer::RecordingVertexBuffer(CallLog* log, int serial, uint32_t fvf,
                                             uint32_t count, uint32_t stride)
    : IDirect3DVertexBuffer7(fvf, count), log_(log), serial_(serial), stride_(stride),
      data_(static_cast<size_t>(count) * stride) {}

// The call is logged before any check, so refused locks show up too. The flags are only logged and
// do not change the result.
HRESULT RecordingVertexBuffer::Lock(uint32_t flags, void** data, uint32_t* size) {
    log_->add("Lock(vb#%d, 0x%X)", serial_, flags);
    if (!data) return DDERR_INVALIDPARAMS;
    // One lock at a time: a second Lock before Unlock gets a null pointer and the busy result, and
    // the first lock stays in force.
    if (locked_) {
        *data = nullptr;
        return DDERR_SURFACEBUSY;
    }
    // The caller gets a pointer straight into the buffer's own storage, so what it writes is what
    // later draws log. The size reported is that of the whole buffer, count times stride.
    locked_ = true;
    *data = data_.data();
    if (size) *size = static_cast<uint32_t>(data_.size());
    return D3D_OK;
}

HRESULT RecordingVertexBuffer::Unlock() {
    log_->add("Unlock(vb#%d)", serial_);
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return D3D_OK;
}

// There is no reference count here: the first Release destroys the object, and pointers obtained
// from Lock die with it.
uint32_t RecordingVertexBuffer::Release() {
    log_->add("Release(vb#%d)", serial_);
    delete this;
    return 0;
}

// ---- texture ----

RecordingTexture::RecordingTexture(RecordingDevice* device, int serial, uint32_t width,
                                   uint32_t height, uint32_t format, uint32_t levels,
                                   bool failUpload)
    : device_(device), serial_(serial), width_(width), height_(height), format_(format),
      levels_(levels), failUpload_(failUpload), levelData_(levels) {}

// Only the Release that drops the last reference is logged and destroys the texture; earlier ones
// just return the remaining count.
uint32_t RecordingTexture::Release() {
    if (--references_ > 0) return references_;
    // The device must forget the texture before it is deleted, or a stage binding and the live
    // list would keep a dangling pointer. The test for null covers a texture that has outlived its
    // device.
    if (device_) {
        device_->logTarget()->add("Release(tex#%d)", serial_);
        device_->forgetTexture(this);
    }
    delete this;
    return 0;
}

void RecordingTexture::GetTextureInfo(uint32_t* width, uint32_t* height, uint32_t* format,
                                      uint32_t* levels) const {
    if (width) *width = width_;
    if (height) *height = height_;
    if (format) *format = format_;
    if (levels) *levels = levels_;
}

// Copies one mip level. The caller passes no size, so packed must hold the full level without row
// padding, at the byte count worked out from the level's width, height and format.
HRESULT RecordingTexture::UploadLevel(uint32_t level, const void* packed) {
    if (device_) device_->logTarget()->add("UploadLevel(tex#%d, %u)", serial_, level);
    if (level >= levels_ || !packed) return DDERR_INVALIDPARAMS;
    // The simulated failure comes after the argument checks, so bad arguments still report as
    // such. Neither kind of failure stores data or raises the upload count.
    if (failUpload_) return DDERR_GENERIC;
    const size_t bytes = static_cast<size_t>(mipSize(width_, level)) * mipSize(height_, level) *
                         textureBytesPerPixel(format_);
    const uint8_t* p = static_cast<const uint8_t*>(packed);
    levelData_[level].assign(p, p + bytes);
    ++uploads_;
    return D3D_OK;
}

// ---- device ----

RecordingDevice::RecordingDevice(CallLog* log) : log_(log ? log : &ownLog_) {
    // Starting from the default states lets renderState and textureStageState answer sensibly
    // before anything has been set. The transforms all start as the identity matrix.
    setDefaultDeviceStates(renderStates_, stageStates_);
    for (auto& m : transforms_)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) m.m[i][j] = i == j ? 1.0f : 0.0f;
}

RecordingDevice::~RecordingDevice() {
    // Textures still alive are detached here, since their own Release would otherwise call back
    // into a destroyed device.
    for (RecordingTexture* t : liveTextures_) t->detach();
}

// Clears every stage that has the texture bound and takes it off the live list. SetTexture adds no
// reference, so this is what keeps textures_ free of dead pointers.
void RecordingDevice::forgetTexture(IDirectDrawSurface7* texture) {
    for (auto& bound : textures_)
        if (bound == texture) bound = nullptr;
    liveTextures_.erase(std::remove(liveTextures_.begin(), liveTextures_.end(), texture),
                        liveTextures_.end());
}

std::string RecordingDevice::textureName(IDirectDrawSurface7* texture) const {
    // An unbound stage is logged as null. Any other pointer must be a RecordingTexture, because
    // the cast below is unchecked.
    if (!texture) return "null";
    std::string name = "tex#";
    name.append(std::to_string(static_cast<RecordingTexture*>(texture)->serial()));
    return name;
}

HRESULT RecordingDevice::BeginScene() {
    log_->add("BeginScene()");
    // A nested BeginScene fails without raising scenesBegun_, which serves as the frame number for
    // stamps and readbacks.
    if (inScene_) return DDERR_GENERIC;
    inScene_ = 1;
    ++scenesBegun_;
    return D3D_OK;
}

HRESULT RecordingDevice::EndScene() {
    log_->add("EndScene()");
    if (!inScene_) return DDERR_GENERIC;
    inScene_ = 0;
    return D3D_OK;
}

// Accepts states 1 to 3, so slot 0 of the table is never written here. The matrix is logged row by
// row, with semicolons between the rows.
HRESULT RecordingDevice::SetTransform(uint32_t state, const D3DMATRIX* matrix) {
    if (!matrix || state < 1 || state > 3) {
        log_->add("SetTransform(%u, null)", state);
        return DDERR_INVALIDPARAMS;
    }
    std::string rows;
    for (int i = 0; i < 4; ++i) {
        if (i) rows += "; ";
        for (int j = 0; j < 4; ++j) {
            if (j) rows += ' ';
            rows += logFloat(matrix->m[i][j]);
        }
    }
    log_->add("SetTransform(%u, [%s])", state, rows.c_str());
    transforms_[state] = *matrix;
    return D3D_OK;
}

// Unlike most queries on this class, this one is part of the device interface and so leaves a line
// in the log.
HRESULT RecordingDevice::GetTransform(uint32_t state, D3DMATRIX* matrix) {
    log_->add("GetTransform(%u)", state);
    if (!matrix || state < 1 || state > 3) return DDERR_INVALIDPARAMS;
    *matrix = transforms_[state];
    return D3D_OK;
}

HRESULT RecordingDevice::SetMaterial(const D3DMATERIAL7* m) {
    // A null material is refused without a log line; SetLight, in contrast, logs its invalid
    // calls.
    if (!m) return DDERR_INVALIDPARAMS;
    log_->add("SetMaterial(diffuse=%s ambient=%s specular=%s emissive=%s power=%s)",
              colourText(m->diffuse).c_str(), colourText(m->ambient).c_str(),
              colourText(m->specular).c_str(), colourText(m->emissive).c_str(),
              logFloat(m->power).c_str());
    material_ = *m;
    return D3D_OK;
}

HRESULT RecordingDevice::SetLight(uint32_t index, const D3DLIGHT7* l) {
    if (!l || index >= D3DMAXLIGHTS) {
        log_->add("SetLight(%u, invalid)", index);
        return DDERR_INVALIDPARAMS;
    }
    // The temporary strings behind these c_str() pointers live until the end of the full
    // expression, which is after add has copied their text.
    log_->add("SetLight(%u, type=%u diffuse=%s specular=%s ambient=%s position=%s direction=%s "
              "range=%s falloff=%s attenuation=(%s, %s, %s) theta=%s phi=%s)",
              index, l->dltType, colourText(l->dcvDiffuse).c_str(),
              colourText(l->dcvSpecular).c_str(), colourText(l->dcvAmbient).c_str(),
              vectorText(l->dvPosition).c_str(), vectorText(l->dvDirection).c_str(),
              logFloat(l->dvRange).c_str(), logFloat(l->dvFalloff).c_str(),
              logFloat(l->dvAttenuation0).c_str(), logFloat(l->dvAttenuation1).c_str(),
              logFloat(l->dvAttenuation2).c_str(), logFloat(l->dvTheta).c_str(),
              logFloat(l->dvPhi).c_str());
    // Storing a light does not switch it on; LightEnable keeps that in a separate flag.
    lights_[index] = *l;
    return D3D_OK;
}

HRESULT RecordingDevice::LightEnable(uint32_t index, int enable) {
    log_->add("LightEnable(%u, %d)", index, enable);
    if (index >= D3DMAXLIGHTS) return DDERR_INVALIDPARAMS;
    lightOn_[index] = enable != 0;
    return D3D_OK;
}

HRESULT RecordingDevice::SetRenderState(uint32_t state, uint32_t value) {
    // Colours read better in hex.
    if (state == D3DRENDERSTATE_AMBIENT || state == D3DRENDERSTATE_TEXTUREFACTOR)
        log_->add("SetRenderState(%u, 0x%08X)", state, value);
    else
        log_->add("SetRenderState(%u, %u)", state, value);
    // The range check follows the logging, so an unknown state is recorded in the log but not
    // stored.
    if (state >= renderStates_.size()) return DDERR_INVALIDPARAMS;
    renderStates_[state] = value;
    return D3D_OK;
}

HRESULT RecordingDevice::SetTexture(uint32_t stage, IDirectDrawSurface7* texture) {
    log_->add("SetTexture(%u, %s)", stage, textureName(texture).c_str());
    if (stage >= textures_.size()) return DDERR_INVALIDPARAMS;
    // The pointer is kept without taking a reference; the final Release of the texture clears it
    // again through forgetTexture.
    textures_[stage] = texture;
    return D3D_OK;
}

HRESULT RecordingDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    log_->add("SetTextureStageState(%u, %u, %u)", stage, type, value);
    if (stage >= stageStates_.size() || type >= stageStates_[0].size())
        return DDERR_INVALIDPARAMS;
    stageStates_[stage][type] = value;
    return D3D_OK;
}

// Appends the vertices to a draw call's line when logVertices is on. The range starts at vertex
// first, and the caller must have checked that it lies within the data behind base.
void RecordingDevice::logVertexData(std::string& line, uint32_t fvf, const uint8_t* base,
                                    uint32_t stride, uint32_t first, uint32_t count) const {
    if (!logVertices || !base) return;
    char hex[16];
    line += " v=[";
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* v = base + static_cast<size_t>(first + i) * stride;
        float f[10];
        uint32_t u[8];
        // The bytes are copied into both a float and an integer view because a vertex mixes the
        // two, and memcpy needs no alignment. A 32-byte vertex fills only f[0] to f[7], so the
        // last two floats may be read for the scene format alone.
        std::memcpy(f, v, std::min<size_t>(stride, sizeof(f)));
        std::memcpy(u, v, std::min<size_t>(stride, sizeof(u)));
        if (i) line.append(", ");
        if (fvf == D3DFVF_SCENEVERTEX) {
            line.append(floatList(f, 10, " "));
            continue;
        }
        // Lit and screen vertices: position (3 or 4 floats), diffuse, u v.
        const int positions = fvf == D3DFVF_LVERTEX ? 3 : 4;
        std::string text = floatList(f, positions, " ");
        // Removes the closing parenthesis so that colour and texture coordinates join the same
        // group, as in (x y z #FFFFFFFF u v). Word 4 is the diffuse colour in both formats; word 5
        // is not logged.
        text.pop_back();
        std::snprintf(hex, sizeof(hex), " #%08X ", u[4]);
        text.append(hex);
        text.append(logFloat(f[6]));
        text.push_back(' ');
        text.append(logFloat(f[7]));
        text.push_back(')');
        line.append(text);
    }
    line += ']';
}

HRESULT RecordingDevice::DrawPrimitive(uint32_t type, uint32_t fvf, const void* vertices,
                                       uint32_t count, uint32_t flags) {
    std::string line;
    const uint32_t stride = vertexStride(fvf);
    if (stride) logVertexData(line, fvf, static_cast<const uint8_t*>(vertices), stride, 0, count);
    log_->add("DrawPrimitive(%u, 0x%X, %u, %u)%s", type, fvf, count, flags, line.c_str());
    // Null vertices or an unsupported format are refused only after logging, and drawCalls_ counts
    // accepted draws only.
    if (!vertices || !stride) return DDERR_INVALIDPARAMS;
    ++drawCalls_;
    return D3D_OK;
}

HRESULT RecordingDevice::DrawPrimitiveVB(uint32_t type, IDirect3DVertexBuffer7* buffer,
                                         uint32_t start, uint32_t count, uint32_t flags) {
    auto* vb = static_cast<RecordingVertexBuffer*>(buffer);
    // The sum is taken in 64 bits because in 32 bits a start of 0xFFFFFFFF plus a count of 2 would
    // wrap to 1 and pass.
    if (!vb || static_cast<uint64_t>(start) + count > vb->vertexCount()) {
        log_->add("DrawPrimitiveVB(%u, invalid, %u, %u, %u)", type, start, count, flags);
        return DDERR_INVALIDPARAMS;
    }
    std::string line;
    logVertexData(line, vb->fvf(), vb->bytes(), vb->stride(), start, count);
    log_->add("DrawPrimitiveVB(%u, vb#%d, %u, %u, %u)%s", type, vb->serial(), start, count, flags,
              line.c_str());
    ++drawCalls_;
    return D3D_OK;
}

HRESULT RecordingDevice::DrawIndexedPrimitiveVB(uint32_t type, IDirect3DVertexBuffer7* buffer,
                                                uint32_t startVertex, uint32_t numVertices,
                                                const uint16_t* indices, uint32_t indexCount,
                                                uint32_t flags) {
    auto* vb = static_cast<RecordingVertexBuffer*>(buffer);
    if (!vb || !indices || static_cast<uint64_t>(startVertex) + numVertices > vb->vertexCount()) {
        log_->add("DrawIndexedPrimitiveVB(%u, invalid, %u, %u, %u, %u)", type, startVertex,
                  numVertices, indexCount, flags);
        return DDERR_INVALIDPARAMS;
    }
    std::string line;
    // The index list is built before the indices are checked, so a call refused below still shows
    // the values that caused it.
    if (logVertices) {
        line += " i=[";
        for (uint32_t i = 0; i < indexCount; ++i) {
            if (i) line += ' ';
            line += std::to_string(indices[i]);
        }
        line += ']';
    }
    logVertexData(line, vb->fvf(), vb->bytes(), vb->stride(), startVertex, numVertices);
    log_->add("DrawIndexedPrimitiveVB(%u, vb#%d, %u, %u, %u, %u)%s", type, vb->serial(),
              startVertex, numVertices, indexCount, flags, line.c_str());
    // Indices count from startVertex, so they are compared with numVertices and not with the
    // buffer's size. With startVertex 100 and numVertices 4, valid indices are 0 to 3. One bad
    // index refuses the whole draw and leaves drawCalls_ alone.
    for (uint32_t i = 0; i < indexCount; ++i)
        if (indices[i] >= numVertices) return DDERR_INVALIDPARAMS;
    ++drawCalls_;
    return D3D_OK;
}

HRESULT RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t format,
                                       uint32_t levels, IDirectDrawSurface7** texture) {
    if (!texture) return DDERR_INVALIDPARAMS;
    *texture = nullptr;
    // Covers both the failure switch and requests that make no sense. No serial is used up, so
    // failures leave no gap in the numbering.
    if (failCreateTexture || textureBytesPerPixel(format) == 0 || levels == 0 || width == 0 ||
        height == 0) {
        log_->add("CreateTexture(%u, %u, %u, %u) -> failed", width, height, format, levels);
        return DDERR_GENERIC;
    }
    // Textures and vertex buffers draw from the same counter, so a number appears on only one
    // object of a device, whatever its kind.
    const int serial = nextSerial();
    // failUpload is handed over at creation; switching it later affects only textures created
    // afterwards.
    auto* t = new RecordingTexture(this, serial, width, height, format, levels, failUpload);
    liveTextures_.push_back(t);
    log_->add("CreateTexture(%u, %u, %u, %u) -> tex#%d", width, height, format, levels, serial);
    *texture = t;
    return D3D_OK;
}

// This and the queries after it write nothing to the log, so a test can inspect state without
// disturbing the record. Out-of-range arguments give 0, null or false, or fall back to slot 0.
uint32_t RecordingDevice::renderState(uint32_t state) const {
    return state < renderStates_.size() ? renderStates_[state] : 0;
}

uint32_t RecordingDevice::textureStageState(uint32_t stage, uint32_t type) const {
    return stage < 2 && type < stageStates_[0].size() ? stageStates_[stage][type] : 0;
}

IDirectDrawSurface7* RecordingDevice::texture(uint32_t stage) const {
    return stage < 2 ? textures_[stage] : nullptr;
}

D3DMATRIX RecordingDevice::transform(uint32_t state) const {
    // Slot 0 still holds the identity from the constructor, so that is what an unknown state
    // returns.
    return transforms_[state < 4 ? state : 0];
}

D3DLIGHT7 RecordingDevice::light(uint32_t index) const {
    return lights_[index < D3DMAXLIGHTS ? index : 0];
}

bool RecordingDevice::lightEnabled(uint32_t index) const {
    return index < D3DMAXLIGHTS && lightOn_[index];
}

// ---- context ----

RecordingContext::RecordingContext(CallLog* log, uint32_t width, uint32_t height)
    : targetWidth(width), targetHeight(height), log_(log), device_(log), direct3d_(this) {}

HRESULT RecordingContext::UpdateFrame(uint32_t flags) {
    log_->add("UpdateFrame(%u)", flags);
    return D3D_OK;
}

HRESULT RecordingContext::DrawDebugText(float x, float y, uint32_t colour, const char* text) {
    log_->add("DrawDebugText(%s, %s, 0x%06X, \"%s\")", logFloat(x).c_str(), logFloat(y).c_str(),
              colour, text ? text : "");
    // Missing text is logged as an empty string and then refused.
    return text ? D3D_OK : DDERR_INVALIDPARAMS;
}

HRESULT RecordingContext::Clear(uint32_t flags) {
    log_->add("Clear(%u)", flags);
    return D3D_OK;
}

// Packs a frame number into a pixel word. For n = 258 (0x102) the result is 0xFF800102: red 2,
// green 1, blue 128, alpha 255. Only the low 16 bits are kept, so stamps repeat after 65536
// frames.
uint32_t RecordingContext::frameStamp(int n) {
    // Low and high byte of the number in red and green; blue marks it as a
    // stamp (no frame reads as black).
    return 0xFF800000u | (uint32_t(n) >> 8 & 0xFFu) << 8 | (uint32_t(n) & 0xFFu);
}

void RecordingContext::stamp(uint8_t* pixels, int frame) const {
    const uint32_t word = frameStamp(frame);
    // Splitting the word by shifts fixes the byte order in memory as red, green, blue, alpha on
    // any host. The buffer must hold the whole frame that format() describes.
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    const FrameFormat f = format();
    for (size_t i = 0; i < f.bytes(); i += 4) std::memcpy(pixels + i, bytes, 4);
}

void RecordingContext::GetTargetSize(uint32_t* width, uint32_t* height) {
    if (width) *width = targetWidth;
    if (height) *height = targetHeight;
}

// Stamps the current frame number like read(), but writes no log line and ignores failRead.
int RecordingContext::ReadFramePixels(uint8_t* rgba) {
    if (!rgba) return -1;
    stamp(rgba, device_.scenesBegun());
    return 0;
}

FrameFormat RecordingContext::format() const {
    FrameFormat f;
    f.width = targetWidth;
    f.height = targetHeight;
    // Rows are tightly packed at four bytes per pixel, so a width of 640 gives a stride of 2560.
    f.stride = targetWidth * 4;
    return f;
}

int RecordingContext::begin(int slot) {
    const int frame = device_.scenesBegun();
    // Tests list in refuseBeginFrames the frame numbers whose readback should fail to start.
    const bool refused = std::find(refuseBeginFrames.begin(), refuseBeginFrames.end(), frame) !=
                         refuseBeginFrames.end();
    const bool valid = slot >= 0 && slot < kReadbackSlots && !refused;
    log_->add("BeginFrameReadback(%d)%s", slot, valid ? "" : " -> failed");
    if (!valid) return -1;
    // The slot remembers the frame current at this moment. If the readback begins in frame 5 and
    // finishes in frame 7, finish still stamps 5. Beginning again on a slot in use replaces its
    // frame.
    queuedFrame_[slot] = frame;
    return 0;
}

int RecordingContext::finish(int slot, uint8_t* pixels) {
    // A negative entry marks an empty slot, so finishing without a begin, or finishing twice,
    // fails.
    const bool valid = slot >= 0 && slot < kReadbackSlots && queuedFrame_[slot] >= 0 && pixels && !failFinish;
    log_->add("FinishFrameReadback(%d)%s", slot, valid ? "" : " -> failed");
    if (slot >= 0 && slot < kReadbackSlots) {
        if (valid) stamp(pixels, queuedFrame_[slot]);
        // The slot is emptied even when finish fails, so a failed readback cannot be retried
        // without a new begin.
        queuedFrame_[slot] = -1;
    }
    return valid ? 0 : -1;
}

int RecordingContext::read(uint8_t* pixels) {
    const bool valid = pixels && !failRead;
    log_->add("ReadFrame()%s", valid ? "" : " -> failed");
    if (!valid) return -1;
    // A direct read has no slot and stamps the frame current now; queued readbacks are left as
    // they are.
    stamp(pixels, device_.scenesBegun());
    return 0;
}

HRESULT RecordingContext::FinishFrame() {
    log_->add("FinishFrame()");
    return D3D_OK;
}

HRESULT RecordingContext::Direct3D::CreateVertexBuffer(const D3DVERTEXBUFFERDESC* desc,
                                                       IDirect3DVertexBuffer7** buffer,
                                                       uint32_t flags) {
    if (!buffer) return DDERR_INVALIDPARAMS;
    *buffer = nullptr;
    if (!desc) return DDERR_INVALIDPARAMS;
    CallLog* log = owner_->log_;
    const uint32_t stride = vertexStride(desc->dwFVF);
    // The size field must match the structure exactly, and 65536 vertices is the most that 16-bit
    // indices can reach.
    if (owner_->failCreateVertexBuffer || desc->dwSize != sizeof(D3DVERTEXBUFFERDESC) ||
        stride == 0 || desc->dwNumVertices == 0 || desc->dwNumVertices > 65536) {
        log->add("CreateVertexBuffer(%u, 0x%X, 0x%X, %u, %u) -> failed", desc->dwSize,
                 desc->dwCaps, desc->dwFVF, desc->dwNumVertices, flags);
        return DDERR_INVALIDPARAMS;
    }
    // The number comes from the device's counter, taken only once the request has passed the
    // checks.
    const int serial = owner_->device_.nextSerial();
    *buffer = new RecordingVertexBuffer(log, serial, desc->dwFVF, desc->dwNumVertices, stride);
    log->add("CreateVertexBuffer(%u, 0x%X, 0x%X, %u, %u) -> vb#%d", desc->dwSize, desc->dwCaps,
             desc->dwFVF, desc->dwNumVertices, flags, serial);
    return D3D_OK;
}

// ---- back end ----

RecordingBackend::RecordingBackend() = default;

HRESULT RecordingBackend::initialize() {
    log_.add("D3DXInitialize()");
    // The attempt is logged even when the test asks for it to fail.
    return failInitialize ? D3DXERR_NOTINITIALIZED : D3D_OK;
}

// The devices are simply the names a test put in the list; their positions serve as device
// indices.
uint32_t RecordingBackend::deviceCount() { return static_cast<uint32_t>(devices.size()); }

HRESULT RecordingBackend::deviceDescription(uint32_t index, D3DX_DEVICEDESC* desc) {
    if (index >= devices.size() || !desc) return D3DXERR_INVALIDPARAMETER;
    desc->deviceIndex = index;
    desc->hwLevel = D3DX_HWLEVEL_RASTER;
    // snprintf cuts a name that is too long for the field and still terminates it.
    std::snprintf(desc->driverDesc, sizeof(desc->driverDesc), "%s", devices[index].c_str());
    return D3D_OK;
}

void RecordingBackend::logRequest(const ContextRequest& r, const char* outcome) {
    char device[16];
    // Indices with the top bit set are special values, not positions in the list, and read better
    // in hex.
    std::snprintf(device, sizeof(device), r.deviceIndex >= 0x80000000u ? "0x%X" : "%u",
                  r.deviceIndex);
    // The colour depth is printed as signed, so a value with all bits set shows as -1.
    log_.add("createContext(device=%s, flags=%u, colour=%d, backBuffers=%u, %ux%u) -> %s", device,
             r.flags, static_cast<int>(r.colourBits), r.backBuffers, r.width, r.height, outcome);
}

// Uses the same line format as createContext, so refused and attempted requests can be read in
// sequence. The result code is not logged.
void RecordingBackend::contextRefused(const ContextRequest& request, HRESULT) {
    logRequest(request, "refused");
}

HRESULT RecordingBackend::createContext(const ContextRequest& r, ID3DXContext** context) {
    const bool fail = failContextAttempts > 0 ||
                      (refuseFullscreen && (r.flags & D3DX_CONTEXT_FULLSCREEN));
    // Each call uses up one planned failure: with a count of 2, two calls fail and the third may
    // succeed. Refusing fullscreen has no count and lasts as long as its flag is set.
    if (failContextAttempts > 0) --failContextAttempts;
    logRequest(r, fail ? "failed" : "ok");
    *context = nullptr;
    if (fail) return D3DXERR_CAPSNOTSUPPORTED;
    // The caller owns the new context; lastContext only points at it, and a failed attempt leaves
    // the previous pointer in place.
    lastContext = new RecordingContext(&log_, r.width, r.height);
    *context = lastContext;
    return D3D_OK;
}

}  // namespace orv
