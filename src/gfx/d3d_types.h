// The plain records and numeric values of the graphics device, under their
// Direct3D 7 / D3DX names and with their Direct3D values, so that drawing code
// reads like the device calls it makes. Declarations only: the behaviour
// lives in device.h (the interfaces) and d3dx.h (the utility library).
#pragma once

#include <cstdint>

namespace orv {

using HRESULT = int32_t;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT DD_OK = 0;
// Failure codes (negative, as every failed HRESULT).
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_SURFACEBUSY = static_cast<HRESULT>(0x887601CCu);
constexpr HRESULT DDERR_NOTLOCKED = static_cast<HRESULT>(0x887602ACu);
constexpr HRESULT D3DXERR_NOMEMORY = static_cast<HRESULT>(0x80070000u | 0x0800u);
constexpr HRESULT D3DXERR_NODIRECT3DDEVICEAVAILABLE = static_cast<HRESULT>(0x80070000u | 0x0801u);
constexpr HRESULT D3DXERR_INVALIDPARAMETER = static_cast<HRESULT>(0x80070000u | 0x0802u);
constexpr HRESULT D3DXERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070000u | 0x0803u);
constexpr HRESULT D3DXERR_CAPSNOTSUPPORTED = static_cast<HRESULT>(0x80070000u | 0x0804u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct D3DVECTOR {
    float x, y, z;
};

// Row-vector convention: a point (x, y, z, 1) is multiplied from the left,
// the translation sits in row 3 (m[3][0..2]), A x B applies A first.
struct D3DMATRIX {
    float m[4][4];
};

struct D3DCOLORVALUE {
    float r, g, b, a;
};

struct D3DMATERIAL7 {
    D3DCOLORVALUE diffuse, ambient, specular, emissive;
    float power;
};

struct D3DLIGHT7 {
    uint32_t dltType;
    D3DCOLORVALUE dcvDiffuse, dcvSpecular, dcvAmbient;
    D3DVECTOR dvPosition, dvDirection;
    float dvRange, dvFalloff, dvAttenuation0, dvAttenuation1, dvAttenuation2, dvTheta, dvPhi;
};

struct RECT {
    int32_t left, top, right, bottom;
};

// The vertex buffer description handed to IDirect3D7::CreateVertexBuffer
// (dwSize is 16, the size of this record).
struct D3DVERTEXBUFFERDESC {
    uint32_t dwSize;
    uint32_t dwCaps;
    uint32_t dwFVF;
    uint32_t dwNumVertices;
};

// What D3DXGetDeviceDescription reports about one device.
struct D3DX_DEVICEDESC {
    uint32_t deviceIndex;
    uint32_t hwLevel;
    char driverDesc[256];
};

// D3DX math types: the D3D records with the same layout.
struct D3DXVECTOR3 : D3DVECTOR {};
struct D3DXVECTOR4 {
    float x, y, z, w;
};
struct D3DXPLANE {
    float a, b, c, d;
};
struct D3DXQUATERNION {
    float x, y, z, w;
};
struct D3DXMATRIX : D3DMATRIX {};

// The lit vertex (format 0x1E2) and the pre-transformed screen vertex
// (format 0x1C4), 32 bytes each.
struct D3DLVERTEX {
    float x, y, z;
    uint32_t dwReserved;
    uint32_t color, specular;
    float tu, tv;
};
struct D3DTLVERTEX {
    float sx, sy, sz, rhw;
    uint32_t color, specular;
    float tu, tv;
};
static_assert(sizeof(D3DLVERTEX) == 32 && sizeof(D3DTLVERTEX) == 32);

// Transform states.
constexpr uint32_t D3DTRANSFORMSTATE_WORLD = 1;
constexpr uint32_t D3DTRANSFORMSTATE_VIEW = 2;
constexpr uint32_t D3DTRANSFORMSTATE_PROJECTION = 3;

// Light types and the largest meaningful range (sqrt of FLT_MAX).
constexpr uint32_t D3DLIGHT_POINT = 1;
constexpr uint32_t D3DLIGHT_SPOT = 2;
constexpr uint32_t D3DLIGHT_DIRECTIONAL = 3;
constexpr float D3DLIGHT_RANGE_MAX = 1.8446743e19f;
constexpr uint32_t D3DMAXLIGHTS = 8;  // lights the device can enable at once

// Render states.
constexpr uint32_t D3DRENDERSTATE_ZENABLE = 7;
constexpr uint32_t D3DRENDERSTATE_ZWRITEENABLE = 14;
constexpr uint32_t D3DRENDERSTATE_SRCBLEND = 19;
constexpr uint32_t D3DRENDERSTATE_DESTBLEND = 20;
constexpr uint32_t D3DRENDERSTATE_CULLMODE = 22;
constexpr uint32_t D3DRENDERSTATE_DITHERENABLE = 26;
constexpr uint32_t D3DRENDERSTATE_ALPHABLENDENABLE = 27;
constexpr uint32_t D3DRENDERSTATE_TEXTUREFACTOR = 60;
constexpr uint32_t D3DRENDERSTATE_CLIPPING = 136;
constexpr uint32_t D3DRENDERSTATE_LIGHTING = 137;
constexpr uint32_t D3DRENDERSTATE_AMBIENT = 139;

// Blend factors.
constexpr uint32_t D3DBLEND_ZERO = 1;
constexpr uint32_t D3DBLEND_ONE = 2;
constexpr uint32_t D3DBLEND_SRCCOLOR = 3;
constexpr uint32_t D3DBLEND_INVSRCCOLOR = 4;
constexpr uint32_t D3DBLEND_SRCALPHA = 5;
constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DBLEND_DESTALPHA = 7;
constexpr uint32_t D3DBLEND_INVDESTALPHA = 8;
constexpr uint32_t D3DBLEND_DESTCOLOR = 9;
constexpr uint32_t D3DBLEND_INVDESTCOLOR = 10;

// Cull modes.
constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DCULL_CW = 2;
constexpr uint32_t D3DCULL_CCW = 3;

// Texture stage states.
constexpr uint32_t D3DTSS_COLOROP = 1;
constexpr uint32_t D3DTSS_COLORARG1 = 2;
constexpr uint32_t D3DTSS_COLORARG2 = 3;
constexpr uint32_t D3DTSS_ALPHAOP = 4;
constexpr uint32_t D3DTSS_ALPHAARG1 = 5;
constexpr uint32_t D3DTSS_ALPHAARG2 = 6;
constexpr uint32_t D3DTSS_TEXCOORDINDEX = 11;
constexpr uint32_t D3DTSS_ADDRESS = 12;
constexpr uint32_t D3DTSS_MAGFILTER = 16;
constexpr uint32_t D3DTSS_MINFILTER = 17;
constexpr uint32_t D3DTSS_MIPFILTER = 18;

// Texture stage operations.
constexpr uint32_t D3DTOP_DISABLE = 1;
constexpr uint32_t D3DTOP_SELECTARG1 = 2;
constexpr uint32_t D3DTOP_SELECTARG2 = 3;
constexpr uint32_t D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTOP_BLENDFACTORALPHA = 14;

// Texture stage arguments.
constexpr uint32_t D3DTA_DIFFUSE = 0;
constexpr uint32_t D3DTA_CURRENT = 1;
constexpr uint32_t D3DTA_TEXTURE = 2;
constexpr uint32_t D3DTA_TFACTOR = 3;

// Texture filters: magnification, minification, mip selection.
constexpr uint32_t D3DTFG_POINT = 1;
constexpr uint32_t D3DTFG_LINEAR = 2;
constexpr uint32_t D3DTFN_POINT = 1;
constexpr uint32_t D3DTFN_LINEAR = 2;
constexpr uint32_t D3DTFP_NONE = 1;
constexpr uint32_t D3DTFP_POINT = 2;
constexpr uint32_t D3DTFP_LINEAR = 3;

// Primitive types.
constexpr uint32_t D3DPT_POINTLIST = 1;
constexpr uint32_t D3DPT_LINELIST = 2;
constexpr uint32_t D3DPT_LINESTRIP = 3;
constexpr uint32_t D3DPT_TRIANGLELIST = 4;
constexpr uint32_t D3DPT_TRIANGLESTRIP = 5;
constexpr uint32_t D3DPT_TRIANGLEFAN = 6;

// Flexible vertex format bits.
constexpr uint32_t D3DFVF_XYZ = 0x002;
constexpr uint32_t D3DFVF_XYZRHW = 0x004;
constexpr uint32_t D3DFVF_NORMAL = 0x010;
constexpr uint32_t D3DFVF_RESERVED1 = 0x020;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr uint32_t D3DFVF_SPECULAR = 0x080;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
constexpr uint32_t D3DFVF_TEX2 = 0x200;

// The three vertex formats the system draws with.
constexpr uint32_t D3DFVF_SCENEVERTEX = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;  // 0x212, 40 bytes
constexpr uint32_t D3DFVF_LVERTEX =
    D3DFVF_XYZ | D3DFVF_RESERVED1 | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;  // 0x1E2, 32 bytes
constexpr uint32_t D3DFVF_TLVERTEX =
    D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;  // 0x1C4, 32 bytes
static_assert(D3DFVF_SCENEVERTEX == 0x212 && D3DFVF_LVERTEX == 0x1E2 && D3DFVF_TLVERTEX == 0x1C4);

// Clear flags, lock flags, vertex buffer capabilities.
constexpr uint32_t D3DCLEAR_TARGET = 1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 2;
constexpr uint32_t DDLOCK_WAIT = 0x1;
constexpr uint32_t DDLOCK_DISCARDCONTENTS = 0x2000;
constexpr uint32_t D3DVBCAPS_SYSTEMMEMORY = 0x800;

// D3DX values.
constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr uint32_t D3DX_HWLEVEL_NULL = 0xFFFFFFFFu;
constexpr uint32_t D3DX_HWLEVEL_REFERENCE = 0xFFFFFFFEu;
constexpr uint32_t D3DX_HWLEVEL_2D = 0xFFFFFFFDu;
constexpr uint32_t D3DX_HWLEVEL_RASTER = 0xFFFFFFFBu;
constexpr uint32_t D3DX_HWLEVEL_TL = 0xFFFFFFFAu;
constexpr uint32_t D3DX_CONTEXT_FULLSCREEN = 1;
constexpr uint32_t D3DX_FT_POINT = 1;
constexpr uint32_t D3DX_FT_LINEAR = 2;
constexpr uint32_t D3DX_TEXTURE_NOMIPMAP = 1;

// D3DX surface formats.
constexpr uint32_t D3DX_SF_UNKNOWN = 0;
constexpr uint32_t D3DX_SF_R8G8B8 = 1;
constexpr uint32_t D3DX_SF_A8R8G8B8 = 2;
constexpr uint32_t D3DX_SF_X8R8G8B8 = 3;
constexpr uint32_t D3DX_SF_R5G6B5 = 4;
constexpr uint32_t D3DX_SF_A1R5G5B5 = 8;

}  // namespace orv
