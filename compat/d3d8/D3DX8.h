#pragma once
// The helper library of the graphics device layer: row-vector matrix maths
// (a point p is transformed as p x M), the texture-requirements check, the
// load of a rectangle of a surface from memory and mip-level filtering.
// The maths has no GL in it and is what the renderer's view and projection
// are built from.
#include <cstdint>

#include "compat/d3d8/D3D8.h"

namespace tesk {

struct D3DXVECTOR3 {
    float x = 0, y = 0, z = 0;
};
struct D3DXVECTOR4 {
    float x = 0, y = 0, z = 0, w = 0;
};
using D3DXMATRIX = D3DMATRIX;

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z);
// Counter-clockwise looking down the axis toward the origin (row vectors).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angleRadians);
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angleRadians);
// out = a x b (a acts first on row vectors). out may alias a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf);
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                             float zf);
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);

// Adjusts the size, the level count (0 or too many: the full chain) and the
// format (24-bit colour widened to 32 bits) to what the device accepts.
// A picture of one level, not in blocks, keeps its own size (the device
// takes any, unless WantsPowerOfTwoTextures): it is not padded out to the
// next powers of two, which took a third more memory on average. Block
// pictures and mip chains are made in powers of two (at least 4 for block
// formats), as their padding and filtering expect; with no level count
// given the size is rounded too.
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice8* device, std::uint32_t* width, std::uint32_t* height,
                                     std::uint32_t* levels, std::uint32_t usage, D3DFORMAT* format, D3DPOOL pool);

struct D3DXRECT {
    std::int32_t left, top, right, bottom;
};
constexpr std::uint32_t D3DX_FILTER_NONE = 1;
constexpr std::uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;

// Copies the source rectangle (pixels of srcFormat, srcPitch bytes a row) to
// the destination rectangle of a texture's level-0 surface, which must have
// the same size. Same-format copies only; block formats need rectangles on
// 4-pixel boundaries (or running to the surface's edge).
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface8* destination, const D3DXRECT* destRect, const void* source,
                                  D3DFORMAT srcFormat, std::uint32_t srcPitch, const D3DXRECT* srcRect,
                                  std::uint32_t filter);
HRESULT D3DXFilterTexture(IDirect3DTexture8* texture, std::uint32_t srcLevel, std::uint32_t filter);

}  // namespace tesk
