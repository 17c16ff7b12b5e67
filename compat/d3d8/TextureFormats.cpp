// How the device's pictures go to GL and come back: the pixel format each
// layout is uploaded in, the compact grey layouts a 32-bit level may be held
// in (one or two channels instead of four), block pictures (taken by the
// driver, or decoded on the CPU where it has no S3TC), the bytes of a texel
// and the length of a full chain of levels.
#include "compat/d3d8/internal/GlDevice.h"

#include <algorithm>

namespace tesk {

using namespace gldevice;

namespace gldevice {

namespace {

// Whether the driver takes S3TC block textures; SetS3tcForTesting overrides it.
int g_s3tcOverride = -1;

}  // namespace

bool HasS3tc() {
    if (g_s3tcOverride >= 0) return g_s3tcOverride != 0;
    return epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
}

UploadFormat UploadFormatOf(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_R8G8B8: return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
        case D3DFMT_R5G6B5: return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        case D3DFMT_X1R5G5B5: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        case D3DFMT_L8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        case D3DFMT_A8L8: return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
        default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    }
}

// Which of the compact grey layouts a level of 32-bit texels (b, g, r, a or
// x) can be kept in without changing a texel as drawn or read back: every
// texel grey (b == g == r), and for the one-channel layouts every fourth
// byte 255 (opaque, or the 255 the format's unused byte is filled with), or
// every texel white (a glyph sheet: only its alpha varies).
GreyLayout GreyLayoutOf(D3DFORMAT format, const std::vector<std::uint8_t>& bits) {
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return GreyLayout::None;
    bool opaque = true, white = true;
    for (std::size_t i = 0; i + 3 < bits.size(); i += 4) {
        if (bits[i] != bits[i + 1] || bits[i] != bits[i + 2]) return GreyLayout::None;
        opaque = opaque && bits[i + 3] == 255;
        white = white && bits[i] == 255;
    }
    if (format == D3DFMT_X8R8G8B8) return opaque ? GreyLayout::Grey : GreyLayout::None;
    if (opaque) return GreyLayout::OpaqueGrey;
    return white ? GreyLayout::WhiteAlpha : GreyLayout::GreyAlpha;
}

// Bytes a texel takes in a grey layout.
std::size_t GreyBytes(GreyLayout layout) { return layout == GreyLayout::GreyAlpha ? 2 : 1; }

// The grey channel (and alpha) of each texel; the alpha alone when white.
std::vector<std::uint8_t> PackGrey(const std::vector<std::uint8_t>& bits, GreyLayout layout) {
    std::vector<std::uint8_t> grey(bits.size() / 4 * GreyBytes(layout));
    std::uint8_t* out = grey.data();
    for (std::size_t i = 0; i + 3 < bits.size(); i += 4) {
        if (layout == GreyLayout::WhiteAlpha) {
            *out++ = bits[i + 3];
            continue;
        }
        *out++ = bits[i];
        if (layout == GreyLayout::GreyAlpha) *out++ = bits[i + 3];
    }
    return grey;
}

// Back to 32-bit texels (b, g, r, a); the fourth byte is 255 where the
// layout keeps no alpha.
void UnpackGrey(const std::vector<std::uint8_t>& grey, GreyLayout layout, std::vector<std::uint8_t>& bits) {
    const std::uint8_t* in = grey.data();
    for (std::size_t i = 0; i + 3 < bits.size(); i += 4) {
        if (layout == GreyLayout::WhiteAlpha) {
            bits[i] = bits[i + 1] = bits[i + 2] = 255;
            bits[i + 3] = *in++;
            continue;
        }
        bits[i] = bits[i + 1] = bits[i + 2] = *in++;
        bits[i + 3] = layout == GreyLayout::GreyAlpha ? *in++ : 255;
    }
}

bool IsCompressed(D3DFORMAT f) { return f == D3DFMT_DXT1 || f == D3DFMT_DXT3 || f == D3DFMT_DXT5; }

std::uint32_t BytesPerPixel(D3DFORMAT f) {
    switch (f) {
        case D3DFMT_L8: case D3DFMT_P8: return 1;
        case D3DFMT_A8L8: case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_D16: case D3DFMT_A8P8: return 2;
        case D3DFMT_R8G8B8: return 3;
        default: return 4;
    }
}

std::uint32_t FullChain(std::uint32_t w, std::uint32_t h) {
    std::uint32_t n = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++n;
    }
    return n;
}

}  // namespace gldevice

void SetS3tcForTesting(int available) { g_s3tcOverride = available; }

}  // namespace tesk
