/*
 * Builds row-vector matrices and adjusts and fills textures. Every matrix builder overwrites all
 * sixteen entries of *out and returns out, so calls can be nested. On the texture side,
 * D3DXCheckTextureRequirements rounds a requested size, level count and format.
 * D3DXLoadSurfaceFromMemory copies a rectangle into level 0 by locking the surface's texture.
 * D3DXFilterTexture hands the texture to its own GenerateMipLevels.
 */
#include "compat/d3d8/D3DX8.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesk {

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX{};
    // Zeroed first, then the four diagonal entries are set to 1.
    out->m[0][0] = out->m[1][1] = out->m[2][2] = out->m[3][3] = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    D3DXMatrixIdentity(out);
    // The translation goes in the bottom row: a point (px, py, pz, 1) times this matrix comes out
    // as (px+x, py+y, pz+z, 1).
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z) {
    *out = D3DXMATRIX{};
    out->m[0][0] = x;
    out->m[1][1] = y;
    out->m[2][2] = z;
    out->m[3][3] = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    D3DXMatrixIdentity(out);
    // The point (1,0,0) comes out as (c, s, 0), so an angle of π/2 takes the x-axis onto the
    // y-axis.
    const float c = std::cos(angle), s = std::sin(angle);
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
    float x = axis->x, y = axis->y, z = axis->z;
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero-length axis is not divided, which avoids dividing by zero; with x=y=z=0 the result
    // has cos(angle) in the first three diagonal entries.
    if (length > 0) {
        x /= length;
        y /= length;
        z /= length;
    }
    // With the axis (0,0,1) the entries below reduce to those of D3DXMatrixRotationZ: m00=c,
    // m01=s, m10=-s, m11=c and m22=1.
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    D3DXMatrixIdentity(out);
    out->m[0][0] = t * x * x + c;
    out->m[0][1] = t * x * y + s * z;
    out->m[0][2] = t * x * z - s * y;
    out->m[1][0] = t * x * y - s * z;
    out->m[1][1] = t * y * y + c;
    out->m[1][2] = t * y * z + s * x;
    out->m[2][0] = t * x * z + s * y;
    out->m[2][1] = t * y * z - s * x;
    out->m[2][2] = t * z * z + c;
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    // The product is built in a local and copied out at the end. Writing into out directly would
    // overwrite entries of a or b still to be read when out aliases one of them.
    D3DXMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            // Row i of a is dotted with column j of b; for a row vector p, p x (a x b) equals (p x
            // a) x b.
            for (int k = 0; k < 4; ++k) sum += a->m[i][k] * b->m[k][j];
            r.m[i][j] = sum;
        }
    *out = r;
    return out;
}

// Maps x from l..r and y from b..t onto -1..1. For example, with l=0 and r=640, x=0 gives -1 and
// x=640 gives 1. View-space z from -zn to -zf maps onto depth 0..1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf) {
    *out = D3DXMATRIX{};
    out->m[0][0] = 2.0f / (r - l);
    out->m[1][1] = 2.0f / (t - b);
    out->m[2][2] = 1.0f / (zn - zf);
    out->m[3][0] = (l + r) / (l - r);
    out->m[3][1] = (t + b) / (b - t);
    out->m[3][2] = zn / (zn - zf);
    out->m[3][3] = 1.0f;
    return out;
}

// Because m23 is -1, w comes out as -z. z = -zn gives depth 0 and z = -zf gives zf/zf = 1 after
// the divide. The bounds l, r, b, t lie on the near plane.
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                             float zf) {
    *out = D3DXMATRIX{};
    out->m[0][0] = 2.0f * zn / (r - l);
    out->m[1][1] = 2.0f * zn / (t - b);
    out->m[2][0] = (l + r) / (r - l);
    out->m[2][1] = (t + b) / (t - b);
    out->m[2][2] = zf / (zn - zf);
    out->m[2][3] = -1.0f;
    out->m[3][2] = zn * zf / (zn - zf);
    return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    // v is copied out first, so out may alias v.
    const float in[4] = {v->x, v->y, v->z, v->w};
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = in[0] * m->m[0][j] + in[1] * m->m[1][j] + in[2] * m->m[2][j] + in[3] * m->m[3][j];
    *out = D3DXVECTOR4{r[0], r[1], r[2], r[3]};
    return out;
}

namespace {

// Answers the smallest power of two not below v, and 1 for v of 0 or 1; for example, 300 gives 512
// and 256 stays 256. The cap stops the shift at the top bit instead of wrapping to 0.
std::uint32_t NextPowerOfTwo(std::uint32_t v) {
    std::uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

bool IsBlockFormat(D3DFORMAT f) { return f == D3DFMT_DXT1 || f == D3DFMT_DXT3 || f == D3DFMT_DXT5; }

// The 32-bit formats, and any format not listed, fall to 4 bytes.
std::uint32_t PixelBytes(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_L8: return 1;
        case D3DFMT_A8L8: case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: return 2;
        case D3DFMT_R8G8B8: return 3;
        default: return 4;
    }
}

}  // namespace

// The device, usage and pool are not read, and any pointer may be null.
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice8*, std::uint32_t* width, std::uint32_t* height,
                                     std::uint32_t* levels, std::uint32_t, D3DFORMAT* format, D3DPOOL) {
    if (format && *format == D3DFMT_R8G8B8) *format = D3DFMT_X8R8G8B8;
    const bool block = format && IsBlockFormat(*format);
    // A missing or zero size counts as 1.
    std::uint32_t w = width ? std::max(1u, *width) : 1u;
    std::uint32_t h = height ? std::max(1u, *height) : 1u;
    // The size is kept only when the caller asked for exactly one level; a null levels pointer
    // rounds. For example, 300x200 with levels 1 stays 300x200, but with levels 0 it becomes
    // 512x256.
    const bool anySize = !block && levels && *levels == 1 && !WantsPowerOfTwoTextures();
    if (!anySize) {
        w = NextPowerOfTwo(w);
        h = NextPowerOfTwo(h);
    }
    // The size is applied after the power-of-two rounding, so a 2-pixel-wide block picture ends up
    // 4 wide.
    if (block) {
        w = std::max(4u, w);
        h = std::max(4u, h);
    }
    if (width) *width = w;
    if (height) *height = h;
    if (levels) {
        std::uint32_t chain = 1;
        // Counts levels down to 1x1, halving each side with a floor of 1; for example, 512x256
        // takes nine halvings, giving a chain of 10.
        for (std::uint32_t a = w, b = h; a > 1 || b > 1; a = std::max(1u, a / 2), b = std::max(1u, b / 2)) ++chain;
        if (*levels == 0 || *levels > chain) *levels = chain;
    }
    // Every path answers D3D_OK.
    return D3D_OK;
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface8* destination, const D3DXRECT* destRect, const void* source,
                                  D3DFORMAT srcFormat, std::uint32_t srcPitch, const D3DXRECT* srcRect,
                                  std::uint32_t) {
    if (!destination || !source || !srcRect || !destination->GetTexture()) return D3DERR_INVALIDCALL;
    IDirect3DTexture8* texture = destination->GetTexture();
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    // Only the format of level 0 is compared, so no conversion is ever made.
    if (desc.Format != srcFormat) return D3DERR_INVALIDCALL;
    const D3DXRECT whole{0, 0, static_cast<std::int32_t>(desc.Width), static_cast<std::int32_t>(desc.Height)};
    const D3DXRECT dst = destRect ? *destRect : whole;
    const int w = srcRect->right - srcRect->left, h = srcRect->bottom - srcRect->top;
    // The sizes must match exactly, with no scaling, and the destination must lie inside the
    // surface. For example, a 16x8 source to {4,4,20,12} on a 32x32 surface passes.
    if (w <= 0 || h <= 0 || dst.right - dst.left != w || dst.bottom - dst.top != h || dst.left < 0 || dst.top < 0 ||
        dst.right > whole.right || dst.bottom > whole.bottom)
        return D3DERR_INVALIDCALL;
    const auto* src = static_cast<const std::uint8_t*>(source);
    // DXT1 packs a 4x4 block in 8 bytes and the other block formats in 16.
    const std::uint32_t blockBytes = srcFormat == D3DFMT_DXT1 ? 8 : 16;
    if (IsBlockFormat(srcFormat)) {
        // A value passes when it is a multiple of 4 or equals its edge. The source edges are given
        // as 1<<30, so the source corners need multiples of 4. The destination may end at an odd
        // edge, such as right = 30 on a 30-wide surface.
        auto aligned = [](int v, int edge) { return v % 4 == 0 || v == edge; };
        if (!aligned(srcRect->left, 1 << 30) || !aligned(srcRect->top, 1 << 30) || !aligned(dst.left, whole.right) ||
            !aligned(dst.top, whole.bottom) || !aligned(dst.right, whole.right) || !aligned(dst.bottom, whole.bottom))
            return D3DERR_INVALIDCALL;
    }
    // The surface's memory is the texture's level 0: locked, written and sent on.
    D3DLOCKED_RECT locked;
    // A failed lock answers D3DERR_INVALIDCALL rather than the lock's own code.
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return D3DERR_INVALIDCALL;
    auto* bits = static_cast<std::uint8_t*>(locked.pBits);
    const std::int32_t pitch = locked.Pitch;
    if (IsBlockFormat(srcFormat)) {
        // Both pitches are used as bytes per row of blocks. A width of 10 rounds up to 3 blocks,
        // so each block row copies 3 x blockBytes bytes.
        const int blocksWide = (w + 3) / 4, blocksHigh = (h + 3) / 4;
        for (int by = 0; by < blocksHigh; ++by)
            std::memcpy(bits + static_cast<std::size_t>(dst.top / 4 + by) * pitch + (dst.left / 4) * blockBytes,
                        src + static_cast<std::size_t>(srcRect->top / 4 + by) * srcPitch + (srcRect->left / 4) * blockBytes,
                        static_cast<std::size_t>(blocksWide) * blockBytes);
    } else {
        // For example, a 16-pixel row of A8R8G8B8 copies 64 bytes.
        const std::uint32_t bpp = PixelBytes(srcFormat);
        for (int y = 0; y < h; ++y)
            std::memcpy(bits + static_cast<std::size_t>(dst.top + y) * pitch + dst.left * bpp,
                        src + static_cast<std::size_t>(srcRect->top + y) * srcPitch + srcRect->left * bpp,
                        static_cast<std::size_t>(w) * bpp);
    }
    texture->UnlockRect(0);
    return D3D_OK;
}

HRESULT D3DXFilterTexture(IDirect3DTexture8* texture, std::uint32_t, std::uint32_t) {
    if (!texture) return D3DERR_INVALIDCALL;
    // srcLevel and filter are not read, and the texture's own result is answered.
    return texture->GenerateMipLevels();
}

}  // namespace tesk
