#include "engine/image/convert/BlockDecode.h"

#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint32_t Read24(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
}

FloatPixel Lerp(const FloatPixel& a, const FloatPixel& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// Four-entry palette and 2-bit indices of bytes 4-7.
void WritePalette(const FloatPixel palette[4], const std::uint8_t* block, FloatPixel* out) {
    const std::uint32_t indices = Read32(block + 4);
    for (int i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3u];
}

void DecodeColorBlock(const std::uint8_t* block, FloatPixel* out) {
    const std::uint16_t v0 = Read16(block), v1 = Read16(block + 2);
    FloatPixel palette[4];
    palette[0] = DecodeColor565(v0);
    palette[1] = DecodeColor565(v1);
    if (v0 > v1) {
        palette[2] = Lerp(palette[0], palette[1], 0.33333334f);
        palette[3] = Lerp(palette[0], palette[1], 0.6666667f);
    } else {
        palette[2] = Lerp(palette[0], palette[1], 0.5f);
        palette[3] = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    WritePalette(palette, block, out);
}

// Eight 4-bit values of two 32-bit words, times 1/15, into w.
void DecodeExplicitAlpha(const std::uint8_t* block, FloatPixel* out) {
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t word = Read32(block + 4 * (i / 8));
        out[i].w = static_cast<float>((word >> (4 * (i % 8))) & 15u) * 0.06666667f;
    }
}

// Interpolated alpha into the component `member` of each pixel.
void DecodeInterpolatedAlpha(const std::uint8_t* block, FloatPixel* out, float FloatPixel::*member) {
    const float a0 = static_cast<float>(block[0]) / 255.0f, a1 = static_cast<float>(block[1]) / 255.0f;
    float palette[8];
    palette[0] = a0;
    palette[1] = a1;
    if (a0 > a1) {
        for (int k = 1; k < 7; ++k)
            palette[k + 1] = a0 * (static_cast<float>(7 - k) / 7.0f) + a1 * (static_cast<float>(k) / 7.0f);
    } else {
        for (int k = 1; k < 5; ++k)
            palette[k + 1] = a0 * (static_cast<float>(5 - k) / 5.0f) + a1 * (static_cast<float>(k) / 5.0f);
        palette[6] = 0.0f;
        palette[7] = 1.0f;
    }
    const std::uint32_t indices[2] = {Read24(block + 2), Read24(block + 5)};
    for (int i = 0; i < 16; ++i) out[i].*member = palette[(indices[i / 8] >> (3 * (i % 8))) & 7u];
}

void DecodeExplicitAlphaColor(const std::uint8_t* block, FloatPixel* out) {
    DecodeColorBlock(block + 8, out);
    DecodeExplicitAlpha(block, out);
}

void DecodeInterpolatedAlphaColor(const std::uint8_t* block, FloatPixel* out) {
    DecodeColorBlock(block + 8, out);
    DecodeInterpolatedAlpha(block, out, &FloatPixel::w);
}

void DecodeExplicitAlphaColorPremultiplied(const std::uint8_t* block, FloatPixel* out) {
    DecodeExplicitAlphaColor(block, out);
    UnpremultiplyBlock(out);
}

void DecodeInterpolatedAlphaColorPremultiplied(const std::uint8_t* block, FloatPixel* out) {
    DecodeInterpolatedAlphaColor(block, out);
    UnpremultiplyBlock(out);
}

void DecodeTwoInterpolatedChannels(const std::uint8_t* block, FloatPixel* out) {
    DecodeInterpolatedAlpha(block, out, &FloatPixel::x);
    DecodeInterpolatedAlpha(block + 8, out, &FloatPixel::y);
    for (int i = 0; i < 16; ++i) out[i] = {out[i].x, out[i].y, out[i].x, out[i].y};
}

void DecodeExplicitAlphaOnly(const std::uint8_t* block, FloatPixel* out) {
    DecodeExplicitAlpha(block, out);
    for (int i = 0; i < 16; ++i) out[i] = {out[i].w, out[i].w, out[i].w, out[i].w};
}

void DecodeInterpolatedAlphaOnly(const std::uint8_t* block, FloatPixel* out) {
    DecodeInterpolatedAlpha(block, out, &FloatPixel::w);
    for (int i = 0; i < 16; ++i) out[i] = {out[i].w, out[i].w, out[i].w, out[i].w};
}

void DecodeTwoChannelBlock(const std::uint8_t* block, FloatPixel* out) {
    FloatPixel palette[4];
    palette[0] = DecodeColor88(Read16(block));
    palette[1] = DecodeColor88(Read16(block + 2));
    palette[2] = Lerp(palette[0], palette[1], 0.33333334f);
    palette[3] = Lerp(palette[0], palette[1], 0.6666667f);
    WritePalette(palette, block, out);
}

void DecodeOneBitBlock(const std::uint8_t* block, FloatPixel* out) {
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t v = (Read32(block + 4 * (i / 8)) >> (4 * (i % 8))) & 15u;
        out[i] = {static_cast<float>((v >> 3) & 1u), static_cast<float>((v >> 2) & 1u),
                  static_cast<float>((v >> 1) & 1u), static_cast<float>(v & 1u)};
    }
}

// A 4:2:2 pair as b0..b3 = (P0, S0, P1, S1): P0 and P1 the left and right
// pixel's own value (green or luma), S0 and S1 the values they share (red
// and blue, or U and V). In memory each pixel is a 16-bit word, P with S0 for
// the left one and P with S1 for the right one, the left word first; FormatId
// 11 stores each word's shared byte first (m0..m3 = S0 P0 S1 P1), 12 its own
// byte first (P0 S0 P1 S1). This is the one layout of these formats: the
// pair codec of the image filter (PairPixelCodec) writes and reads the same,
// so a surface written by ConvertSurface reads back unchanged.
struct PairBytes {
    float b[4];
};

PairBytes OrderA(const std::uint8_t* m) {
    return {{static_cast<float>(m[1]), static_cast<float>(m[0]), static_cast<float>(m[3]), static_cast<float>(m[2])}};
}
PairBytes OrderB(const std::uint8_t* m) {
    return {{static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]), static_cast<float>(m[3])}};
}

// Red is shared in the left word and blue in the right one, as U and V are.
void PackedPair(const PairBytes& p, FloatPixel* out) {
    float c[4];
    for (int k = 0; k < 4; ++k) c[k] = p.b[k] / 255.0f;
    out[0] = {c[1], c[0], c[3], 1.0f};
    out[1] = {c[1], c[2], c[3], 1.0f};
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

void YuvPair(const PairBytes& p, FloatPixel* out) {
    const float y[2] = {p.b[0] / 255.0f - 0.0627451f, p.b[2] / 255.0f - 0.0627451f};
    const float u = p.b[1] / 255.0f - 0.5019608f, v = p.b[3] / 255.0f - 0.5019608f;
    for (int k = 0; k < 2; ++k) {
        const float yk = 1.1643835f * y[k];
        out[k] = {Clamp01(yk + 1.5960271f * v), Clamp01(yk - 0.3917616f * u - 0.8129681f * v),
                  Clamp01(yk + 2.017231f * u), 1.0f};
    }
}

void DecodePackedPairA(const std::uint8_t* block, FloatPixel* out) { PackedPair(OrderA(block), out); }
void DecodePackedPairB(const std::uint8_t* block, FloatPixel* out) { PackedPair(OrderB(block), out); }
void DecodeYuvPairA(const std::uint8_t* block, FloatPixel* out) { YuvPair(OrderA(block), out); }
void DecodeYuvPairB(const std::uint8_t* block, FloatPixel* out) { YuvPair(OrderB(block), out); }

}  // namespace

FloatPixel DecodeColor565(std::uint16_t value) {
    return {static_cast<float>((value >> 11) & 31u) * 0.032258064f, static_cast<float>((value >> 5) & 63u) * 0.015873017f,
            static_cast<float>(value & 31u) * 0.032258064f, 1.0f};
}

FloatPixel DecodeColor88(std::uint16_t value) {
    const float h = static_cast<float>(value >> 8) / 255.0f, l = static_cast<float>(value & 0xFFu) / 255.0f;
    return {h, l, h, l};
}

void UnpremultiplyBlock(FloatPixel* pixels) {
    for (int i = 0; i < 16; ++i) {
        FloatPixel& p = pixels[i];
        if (p.w == 0.0f) {
            p.x = p.y = p.z = 0.0f;
            continue;
        }
        const float inv = 1.0f / p.w;
        for (float* c : {&p.x, &p.y, &p.z}) {
            const float v = *c * inv;
            *c = v <= 1.0f ? v : 1.0f;  // a NaN product becomes 1
        }
    }
}

BlockDecoder ChooseBlockDecoder(std::uint32_t formatId, std::uint32_t flags) {
    const bool premultiplied = (flags & 2u) != 0, yuv = (flags & 8u) != 0;
    switch (formatId & 0x3Fu) {
        case 18:
        case 51: return DecodeColorBlock;
        case 19:
        case 52: return premultiplied ? DecodeExplicitAlphaColorPremultiplied : DecodeExplicitAlphaColor;
        case 20:
        case 53: return premultiplied ? DecodeInterpolatedAlphaColorPremultiplied : DecodeInterpolatedAlphaColor;
        case 49: return DecodeTwoInterpolatedChannels;
        case 58: return DecodeExplicitAlphaOnly;
        case 59: return DecodeInterpolatedAlphaOnly;
        case 60: return DecodeTwoChannelBlock;
        case 61: return DecodeOneBitBlock;
        case 11: return yuv ? DecodeYuvPairA : DecodePackedPairA;
        case 12: return yuv ? DecodeYuvPairB : DecodePackedPairB;
        default: return nullptr;
    }
}

}  // namespace tesk
