// Fixtures for the font and text tests: PCX font strips assembled in
// memory, an archive holding one mounted as the process-wide storage, a
// recording device that also keeps every drawn quad, and a device that does
// nothing (for allocation counts).
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/recording_device.h"
#include "overlay/bitmap_font.h"
#include "storage/archive_writer.h"
#include "storage/data_storage.h"

namespace orv::test {

using Bytes = std::vector<uint8_t>;

// A font strip: width x (cells x width) indices, all background (index 255)
// until inked.
struct FontStrip {
    int width = 0;
    int height = 0;
    Bytes pixels;
    Bytes palette = Bytes(768, 0);

    FontStrip(int side, int cells) : width(side), height(side * cells), pixels(size_t(side) * side * cells, 255) {
        for (int i = 0; i < 255; ++i) {  // distinct colours; 255 stays black
            palette[3 * i] = uint8_t(i);
            palette[3 * i + 1] = uint8_t(255 - i);
            palette[3 * i + 2] = 0x40;
        }
    }
    // Inks the inclusive rectangle [x0, x1] x [y0, y1] of cell `cell`.
    void ink(int cell, int x0, int y0, int x1, int y1, uint8_t index = 1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) pixels[size_t(cell * width + y) * width + x] = index;
    }
};

// An 8-bit version 5 PCX file of the strip: every byte written as a run.
inline Bytes encodePcx(const FontStrip& s) {
    Bytes out(128, 0);
    auto put16 = [&](size_t at, int v) {
        out[at] = uint8_t(v & 0xFF);
        out[at + 1] = uint8_t((v >> 8) & 0xFF);
    };
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    put16(8, s.width - 1);
    put16(10, s.height - 1);
    out[65] = 1;
    put16(66, s.width);
    for (uint8_t v : s.pixels) {
        out.push_back(0xC1);
        out.push_back(v);
    }
    out.push_back(12);
    out.insert(out.end(), s.palette.begin(), s.palette.end());
    return out;
}

// An archive file with the given files, mounted as the process-wide storage
// for the object's lifetime.
class MountedFiles {
public:
    explicit MountedFiles(const std::vector<std::pair<std::string, Bytes>>& files) {
        path_ = (std::filesystem::temp_directory_path() /
                 ("orv-text-" + std::to_string(::getpid()) + "-" + std::to_string(serial()++) + ".dat"))
                    .string();
        ArchiveWriter writer;
        bool ok = true;
        for (const auto& [name, bytes] : files) ok = ok && writer.add(name, bytes, 1) == 0;
        mounted_ = ok && writer.writeTo(path_.c_str()) == 0 && storage_.mountArchive(path_.c_str()) == 1;
        if (mounted_) setProcessStorage(&storage_);
    }
    ~MountedFiles() {
        setProcessStorage(nullptr);
        storage_.unmountAll();
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    MountedFiles(const MountedFiles&) = delete;
    MountedFiles& operator=(const MountedFiles&) = delete;
    bool mounted() const { return mounted_; }

private:
    static int& serial() {
        static int n = 0;
        return n;
    }
    std::string path_;
    DataStorage storage_;
    bool mounted_ = false;
};

// One drawn quad: its four vertices and the texture on stage 0 at the time.
struct DrawnQuad {
    std::array<D3DTLVERTEX, 4> v;
    IDirectDrawSurface7* texture = nullptr;
};

// The recording device, keeping the vertices of every 4-vertex screen strip.
class QuadDevice : public RecordingDevice {
public:
    HRESULT DrawPrimitive(uint32_t type, uint32_t fvf, const void* vertices, uint32_t count,
                          uint32_t flags) override {
        if (fvf == D3DFVF_TLVERTEX && count == 4 && vertices) {
            DrawnQuad q;
            const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
            for (int i = 0; i < 4; ++i) q.v[i] = v[i];
            q.texture = texture(0);
            quads.push_back(q);
        }
        return RecordingDevice::DrawPrimitive(type, fvf, vertices, count, flags);
    }
    std::vector<DrawnQuad> quads;
};

// A device that accepts every call and records nothing but a draw count.
class NullDevice : public IDirect3DDevice7 {
public:
    HRESULT BeginScene() override { return D3D_OK; }
    HRESULT EndScene() override { return D3D_OK; }
    HRESULT SetTransform(uint32_t, const D3DMATRIX*) override { return D3D_OK; }
    HRESULT GetTransform(uint32_t, D3DMATRIX*) override { return D3D_OK; }
    HRESULT SetMaterial(const D3DMATERIAL7*) override { return D3D_OK; }
    HRESULT SetLight(uint32_t, const D3DLIGHT7*) override { return D3D_OK; }
    HRESULT LightEnable(uint32_t, int) override { return D3D_OK; }
    HRESULT SetRenderState(uint32_t, uint32_t) override { return D3D_OK; }
    HRESULT SetTexture(uint32_t, IDirectDrawSurface7*) override { return D3D_OK; }
    HRESULT SetTextureStageState(uint32_t, uint32_t, uint32_t) override { return D3D_OK; }
    HRESULT DrawPrimitive(uint32_t, uint32_t, const void*, uint32_t, uint32_t) override {
        ++draws;
        return D3D_OK;
    }
    HRESULT DrawPrimitiveVB(uint32_t, IDirect3DVertexBuffer7*, uint32_t, uint32_t, uint32_t) override {
        return D3D_OK;
    }
    HRESULT DrawIndexedPrimitiveVB(uint32_t, IDirect3DVertexBuffer7*, uint32_t, uint32_t,
                                   const uint16_t*, uint32_t, uint32_t) override {
        return D3D_OK;
    }
    HRESULT CreateTexture(uint32_t, uint32_t, uint32_t, uint32_t, IDirectDrawSurface7** t) override {
        if (t) *t = nullptr;
        return E_FAIL;
    }
    long draws = 0;
};

// The string a run of quads spells, each quad's glyph found by its bottom-left
// texture coordinate (cuts at the left or bottom edge defeat this; tests keep
// text clear of them).
inline std::string spelled(const BitmapFont& font, const std::vector<DrawnQuad>& quads) {
    std::string out;
    for (const DrawnQuad& q : quads) {
        char found = '?';
        for (int i = 0; i < font.glyphCount; ++i)
            if (font.glyphs[i].uLeft == q.v[2].tu && font.glyphs[i].vBottom == q.v[2].tv &&
                font.glyphs[i].width > 0)
                found = char(kFirstGlyphCode + i);
        out.push_back(found);
    }
    return out;
}

// A strip of the 94 glyphs 33..126 in 8 x 8 cells, each inked in columns 1 to
// 2 + (i % 4) and rows 1 to 7 (glyphs 1 to 4 pixels wide, 6 high).
inline FontStrip asciiStrip() {
    FontStrip s(8, 94);
    for (int i = 0; i < 94; ++i) s.ink(i, 1, 1, 2 + i % 4, 7, uint8_t(1 + i % 3));
    return s;
}

}  // namespace orv::test
