// The device's textures: a picture on the device (its memory copy only
// while locked, or for block pictures the driver cannot read back), filled
// by unlocking level 0 and read back by locking it; what the device learns
// as it uploads (the opaque rectangle, the empty corners), the copy of the
// first two levels a shallow draw reads, and the generation that tells a
// changed picture from the same one. Textures are made by the device
// (CreateTexture) and lose their device copies when it goes.
#include "compat/d3d8/internal/GlDevice.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/image/DxtDecode.h"

namespace tesk {

using namespace gldevice;

namespace {

std::uint64_t NextTextureGeneration() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

IDirect3DTexture8::IDirect3DTexture8(IDirect3DDevice8* device, std::uint32_t w, std::uint32_t h,
                                     std::uint32_t levels, D3DFORMAT format)
    : m_device(device), m_width(w), m_height(h), m_levels(levels), m_format(format) {
    // The device does not stay alive for its textures: when it goes, the
    // textures it made lose their hardware copies.
    m_device->m_state->textures.push_back(this);
    std::size_t rows = h;
    if (IsCompressed(format)) {
        m_pitch = static_cast<std::int32_t>(std::max(1u, (w + 3) / 4) * (format == D3DFMT_DXT1 ? 8u : 16u));
        rows = std::max(1u, (h + 3) / 4);
    } else {
        m_pitch = static_cast<std::int32_t>(w * BytesPerPixel(format));
    }
    (void)rows;
    m_bits.assign(LevelBytes(), 0);
    if (m_device->m_gl) {
        glGenTextures(1, &m_glName);
        glBindTexture(GL_TEXTURE_2D, m_glName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_levels) - 1);
        Upload();   // defines level 0 (zeroed) so the texture is complete
        if (!KeepsMemoryCopy()) std::vector<std::uint8_t>().swap(m_bits);
    }
}

IDirect3DTexture8::~IDirect3DTexture8() {
    if (!m_device) return;
    auto& textures = m_device->m_state->textures;
    textures.erase(std::remove(textures.begin(), textures.end(), this), textures.end());
    if (m_glName) {
        m_device->FlushDrawsOf(m_glName, m_twoLevelName);
        glDeleteTextures(1, &m_glName);
        if (m_twoLevelName) glDeleteTextures(1, &m_twoLevelName);
    }
}

void IDirect3DTexture8::Orphan() {
    if (m_glName) glDeleteTextures(1, &m_glName);
    if (m_twoLevelName) glDeleteTextures(1, &m_twoLevelName);
    m_glName = 0;
    m_twoLevelName = 0;
    m_device = nullptr;
}

HRESULT IDirect3DTexture8::GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) const {
    if (!desc || level >= m_levels) return D3DERR_INVALIDCALL;
    desc->Format = m_format;
    desc->Width = std::max(1u, m_width >> level);
    desc->Height = std::max(1u, m_height >> level);
    return D3D_OK;
}

std::size_t IDirect3DTexture8::LevelBytes() const {
    const std::size_t rows = IsCompressed(m_format) ? std::max(1u, (m_height + 3) / 4) : m_height;
    return static_cast<std::size_t>(m_pitch) * rows;
}

bool IDirect3DTexture8::KeepsMemoryCopy() const {
    // Without a device texture the memory copy is the only one; block
    // pictures may have been decoded on the way, so they cannot be read back.
    return !m_glName || !m_device || IsCompressed(m_format);
}

HRESULT IDirect3DTexture8::LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const void*, std::uint32_t flags) {
    if (!locked || level != 0 || m_locked) return D3DERR_INVALIDCALL;
    if (m_bits.empty()) {
        m_bits.assign(LevelBytes(), 0);
        if (m_filled && m_glName && m_device) {
            m_device->CloseBatch();
            glBindTexture(GL_TEXTURE_2D, m_glName);
            if (m_grey != GreyLayout::None) {
                const bool alpha = m_grey == GreyLayout::GreyAlpha;
                std::vector<std::uint8_t> grey(m_bits.size() / 4 * GreyBytes(m_grey));
                glGetTexImage(GL_TEXTURE_2D, 0, alpha ? GL_RG : GL_RED, GL_UNSIGNED_BYTE, grey.data());
                UnpackGrey(grey, m_grey, m_bits);
            } else {
                const UploadFormat u = UploadFormatOf(m_format);
                glGetTexImage(GL_TEXTURE_2D, 0, u.format, u.type, m_bits.data());
            }
        }
    }
    locked->pBits = m_bits.data();
    locked->Pitch = m_pitch;
    m_locked = true;
    m_readOnlyLock = (flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT IDirect3DTexture8::UnlockRect(std::uint32_t level) {
    if (level != 0) return D3DERR_INVALIDCALL;
    if (!m_locked) return D3D_OK;
    m_locked = false;
    if (!m_readOnlyLock && m_glName && m_device) {
        Upload();
        m_filled = true;
    }
    m_readOnlyLock = false;
    if (!KeepsMemoryCopy()) std::vector<std::uint8_t>().swap(m_bits);
    return D3D_OK;
}

void IDirect3DTexture8::Upload() {
    // Draws made before the change keep the old picture (a new texture has
    // none yet).
    if (m_generation) m_device->FlushDrawsOf(m_glName, m_twoLevelName);
    ForgetTwoLevelCopy();
    m_generation = NextTextureGeneration();
    CountingScope timing(m_device->m_state->counting ? &m_device->m_state->counts.driverSeconds : nullptr);
    glBindTexture(GL_TEXTURE_2D, m_glName);
    const auto w = static_cast<GLsizei>(m_width), h = static_cast<GLsizei>(m_height);
    switch (m_format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_L8:
        case D3DFMT_A8L8: {
            m_grey = GreyLayoutOf(m_format, m_bits);
            if (m_grey != GreyLayout::None) {
                // Grey texels: one channel (two with alpha, one again when
                // only the alpha varies) on the device instead of four;
                // they are drawn exactly as before.
                const std::vector<std::uint8_t> grey = PackGrey(m_bits, m_grey);
                const bool alpha = m_grey == GreyLayout::GreyAlpha;
                glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_RG8 : GL_R8, w, h, 0, alpha ? GL_RG : GL_RED,
                             GL_UNSIGNED_BYTE, grey.data());
            } else {
                const UploadFormat u = UploadFormatOf(m_format);
                glTexImage2D(GL_TEXTURE_2D, 0, u.internal, w, h, 0, u.format, u.type, m_bits.data());
            }
            ApplySwizzle();
            if (m_format == D3DFMT_A8R8G8B8) {
                FindOpaqueRectangle(m_bits.data(), 4, 3);
                FindEmptyCorners(m_bits.data(), 4, 3);
            } else if (m_format == D3DFMT_A8L8) {
                FindOpaqueRectangle(m_bits.data(), 2, 1);
                FindEmptyCorners(m_bits.data(), 2, 1);
            } else {
                FindOpaqueRectangle(nullptr, 0, -1);   // no alpha: all opaque
                m_emptyCornerCut = 0;
            }
            break;
        }
        case D3DFMT_DXT1:
        case D3DFMT_DXT3:
        case D3DFMT_DXT5: {
            if (!HasS3tc()) {
                // No block textures in this driver: decode on the CPU.
                const ImageDataType type = m_format == D3DFMT_DXT1   ? IMAGE_DATA_DXT1
                                         : m_format == D3DFMT_DXT3 ? IMAGE_DATA_DXT3
                                                                   : IMAGE_DATA_DXT5;
                const std::vector<std::uint8_t> rgba = DecodeDxt(m_bits.data(), m_bits.size(), type, m_width, m_height);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
                FindOpaqueRectangle(rgba.data(), 4, 3);
                FindEmptyCorners(rgba.data(), 4, 3);
                break;
            }
            m_opaqueWidth = m_opaqueHeight = 0;   // blocks on the device: not looked into
            m_emptyCornerCut = 0;
            const GLenum internal = m_format == D3DFMT_DXT1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                                    : m_format == D3DFMT_DXT3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                              : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, static_cast<GLsizei>(m_bits.size()),
                                   m_bits.data());
            break;
        }
        default: return;
    }
    ApplySwizzle();
    if (m_levels > 1) glGenerateMipmap(GL_TEXTURE_2D);
}

void IDirect3DTexture8::ApplySwizzle() {
    if (m_swizzled == m_grey) return;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    if (m_format == D3DFMT_L8 || m_grey == GreyLayout::Grey || m_grey == GreyLayout::OpaqueGrey) {
        GLint s[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        std::copy(s, s + 4, swizzle);
    } else if (m_format == D3DFMT_A8L8 || m_grey == GreyLayout::GreyAlpha) {
        GLint s[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
        std::copy(s, s + 4, swizzle);
    } else if (m_grey == GreyLayout::WhiteAlpha) {
        GLint s[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        std::copy(s, s + 4, swizzle);
    } else if (m_format == D3DFMT_X8R8G8B8 || m_format == D3DFMT_R8G8B8 || m_format == D3DFMT_R5G6B5 ||
               m_format == D3DFMT_X1R5G5B5) {
        swizzle[3] = GL_ONE;
    }
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    m_swizzled = m_grey;
}

void IDirect3DTexture8::FindOpaqueRectangle(const std::uint8_t* pixels, std::uint32_t bytesPerTexel, int alphaByte) {
    if (alphaByte < 0) {
        m_opaqueWidth = m_width;
        m_opaqueHeight = m_height;
        return;
    }
    const std::size_t pitch = static_cast<std::size_t>(m_width) * bytesPerTexel;
    auto run = [&](std::uint32_t y, std::uint32_t limit) {
        const std::uint8_t* alpha = pixels + y * pitch + alphaByte;
        std::uint32_t x = 0;
        while (x < limit && alpha[x * bytesPerTexel] == 255) ++x;
        return x;
    };
    // As wide as the first row's opaque run, as high as the rows that are
    // opaque across that width.
    m_opaqueWidth = run(0, m_width);
    m_opaqueHeight = 0;
    while (m_opaqueWidth > 0 && m_opaqueHeight < m_height && run(m_opaqueHeight, m_opaqueWidth) == m_opaqueWidth)
        ++m_opaqueHeight;
    if (m_opaqueHeight == 0) m_opaqueWidth = 0;
}

void IDirect3DTexture8::FindEmptyCorners(const std::uint8_t* pixels, std::uint32_t bytesPerTexel, int alphaByte) {
    // The corner triangles x' + y' < c (x', y' counted from a corner's two
    // edges) all of alpha 0, for the largest c up to half the shorter side.
    // A bilinear lookup at distance s' = u' + v' (in texels) from a corner
    // reads texels with x' + y' <= s' + 1, a wrapped one included (it lies
    // at the edge of the neighbouring corner's triangle), so the octagon
    // keeps everything within c - 1 of the corners' diagonals.
    m_emptyCornerCut = 0;
    const std::uint32_t limit = std::min(m_width, m_height) / 2;
    if (limit < 3) return;
    auto alpha = [&](std::uint32_t x, std::uint32_t y) {
        return pixels[(static_cast<std::size_t>(y) * m_width + x) * bytesPerTexel + alphaByte];
    };
    std::uint32_t c = 0;
    // Grow c while the next diagonal (x' + y' == c) is empty in all four corners.
    while (c < limit) {
        bool empty = true;
        for (std::uint32_t x = 0; x <= c && empty; ++x) {
            const std::uint32_t y = c - x;
            empty = alpha(x, y) == 0 && alpha(m_width - 1 - x, y) == 0 && alpha(x, m_height - 1 - y) == 0 &&
                    alpha(m_width - 1 - x, m_height - 1 - y) == 0;
        }
        if (!empty) break;
        ++c;
    }
    m_emptyCornerCut = c >= 3 ? c - 1 : 0;
}

HRESULT IDirect3DTexture8::GetSurfaceLevel(std::uint32_t level, IDirect3DSurface8** surface) {
    if (!surface || level != 0) return D3DERR_INVALIDCALL;
    *surface = new IDirect3DSurface8(IDirect3DSurface8::Kind::TextureLevel, nullptr, this);
    return D3D_OK;
}

HRESULT IDirect3DTexture8::GenerateMipLevels() {
    if (m_glName && m_device && m_levels > 1) {
        m_device->FlushDrawsOf(m_glName, m_twoLevelName);
        ForgetTwoLevelCopy();
        m_generation = NextTextureGeneration();
        glBindTexture(GL_TEXTURE_2D, m_glName);
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    return D3D_OK;
}

namespace {

bool g_twoLevelCopies = true;   // SetTwoLevelCopiesForTesting

}  // namespace

void IDirect3DTexture8::ForgetTwoLevelCopy() {
    // A picture that changes after it has been drawn is not copied again:
    // each copy reads the texture back, which costs more than it saves
    // when it happens often.
    if (m_twoLevelName) {
        glDeleteTextures(1, &m_twoLevelName);
        m_twoLevelName = 0;
        m_twoLevelRefused = true;
    }
}

std::uint32_t IDirect3DTexture8::TwoLevelCopy() {
    if (!g_twoLevelCopies || m_twoLevelRefused || !m_glName || !m_device || m_levels < 3) return 0;
    if (m_format == D3DFMT_DXT1 || m_format == D3DFMT_DXT3 || m_format == D3DFMT_DXT5) {
        if (HasS3tc()) return 0;   // blocks on the device: not copied
    }
    if (m_twoLevelName) return m_twoLevelName;
    // The first two levels read back as they are on the device and given
    // to a texture of their own, in the same format and with the same
    // channel mapping.
    GLint internal = 0;
    glBindTexture(GL_TEXTURE_2D, m_glName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    GLint swizzle[4] = {};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    std::vector<std::uint8_t> levels[2];
    for (GLint level = 0; level < 2; ++level) {
        const std::size_t w = std::max(1u, m_width >> level), h = std::max(1u, m_height >> level);
        levels[level].resize(w * h * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, levels[level].data());
    }
    glGenTextures(1, &m_twoLevelName);
    glBindTexture(GL_TEXTURE_2D, m_twoLevelName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1);
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    for (GLint level = 0; level < 2; ++level) {
        const auto w = static_cast<GLsizei>(std::max(1u, m_width >> level));
        const auto h = static_cast<GLsizei>(std::max(1u, m_height >> level));
        glTexImage2D(GL_TEXTURE_2D, level, internal, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, levels[level].data());
    }
    return m_twoLevelName;
}

HRESULT IDirect3DDevice8::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                        std::uint32_t, D3DFORMAT format, D3DPOOL, IDirect3DTexture8** texture) {
    if (!texture || width == 0 || height == 0) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    switch (format) {
        case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_R8G8B8: case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5: case D3DFMT_L8: case D3DFMT_A8L8: case D3DFMT_DXT1: case D3DFMT_DXT3:
        case D3DFMT_DXT5: break;
        default: return D3DERR_INVALIDCALL;
    }
    const std::uint32_t chain = FullChain(width, height);
    if (levels == 0 || levels > chain) levels = chain;
    if (m_gl) MakeCurrent(m_state->target);
    *texture = new IDirect3DTexture8(this, width, height, levels, format);
    return D3D_OK;
}

void SetTwoLevelCopiesForTesting(bool on) { g_twoLevelCopies = on; }

namespace {
int g_powerOfTwoOverride = -1;
}  // namespace

void SetPowerOfTwoTexturesForTesting(int wanted) { g_powerOfTwoOverride = wanted; }
bool WantsPowerOfTwoTextures() { return g_powerOfTwoOverride > 0; }

}  // namespace tesk
