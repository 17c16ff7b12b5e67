// The block encoders and decoders of BlockPixelCodec, with their endpoint
// optimisation, and the process-wide encode settings.
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/image/convert/BlockPixelCodec.h"

namespace tesk {

namespace {

using Vec3 = BlockPixelCodec::Vec3;

// Read with relaxed loads at each block call. Texels whose w is below this value count as
// transparent in the one-bit-alpha colour block.
std::atomic<float> gAlphaThreshold{0.5f};
// When set, the colour-and-alpha layouts premultiply colour on encode and divide it back out on
// decode. The block does not record this, so both sides must run under the same setting.
std::atomic<bool> gPremultiplied{false};

// Format codes are matched after clearing bit 0x100, so each of these is also accepted with that
// bit set.
constexpr std::uint32_t kColor = 0x1A200052;
constexpr std::uint32_t kExplicitColor = 0x1A200053;
constexpr std::uint32_t kInterpolatedColor = 0x1A200054;
constexpr std::uint32_t kExplicitOnly = 0x1A20007A;
constexpr std::uint32_t kInterpolatedOnly = 0x1A20007B;

// Luminance weights of the colour space the endpoints are fitted in.
constexpr Vec3 kWeight{0.2125f / 0.7154f, 1.0f, 0.0721f / 0.7154f};
// The component-wise reciprocal of kWeight, taking fitted endpoints back to plain colour before
// they are packed.
constexpr Vec3 kInverseWeight{0.7154f / 0.2125f, 1.0f, 0.7154f / 0.0721f};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 Mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
Vec3 Clamp01(Vec3 a) { return Min(Max(a, Vec3{0, 0, 0}), Vec3{1, 1, 1}); }
// NaN fails the v > 0 test and so maps to 0.
float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// truncate(v * max + 0.5), clamped to 0..max (NaN gives 0).
std::uint32_t Code(float v, std::uint32_t max) {
    // Example: v = 0.5 with max = 31 gives r = 16.0 and code 16; v = 1 gives 31.5, which is
    // clamped to 31.
    const float r = v * static_cast<float>(max) + 0.5f;
    if (!(r >= 1.0f)) return 0;
    if (r >= static_cast<float>(max)) return max;
    return static_cast<std::uint32_t>(r);
}

// Red goes in bits 11-15, green in 5-10 and blue in 0-4. (1, 0.5, 0) gives 0xF800 | 32 << 5 =
// 0xFC00.
std::uint16_t Pack565(Vec3 c) {
    return static_cast<std::uint16_t>((Code(c.x, 31) << 11) | (Code(c.y, 63) << 5) | Code(c.z, 31));
}

// Divides each field by its own maximum, so a field value of 31 or 63 comes back as exactly 1.
Vec3 Unpack565(std::uint16_t v) {
    return {static_cast<float>(v >> 11) / 31.0f, static_cast<float>((v >> 5) & 63) / 63.0f,
            static_cast<float>(v & 31) / 31.0f};
}

// Every load and store here is little-endian, whatever the host byte order.
std::uint16_t Load16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Load32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Store16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Store32(std::uint8_t* p, std::uint32_t v) {
    Store16(p, v);
    Store16(p + 2, v >> 16);
}

// Spreads the quantisation error of texel t over the texels not yet visited
// (7/16 right, 3/16 below left, 5/16 below, 1/16 below right).
template <class T>
void SpreadError(T* error, int t, T e) {
    // Texels are row-major, t = 4 * row + col, so t + 1, t + 3, t + 4 and t + 5 are the right,
    // below-left, below and below-right neighbours. The column and row checks keep error from
    // wrapping into the next row or leaving the block, so at an edge that share is dropped.
    // Example: t = 5 feeds 6, 8, 9 and 10. Error only moves forward, so callers must visit t in
    // increasing order.
    const int col = t % 4, row = t / 4;
    if (col != 3) error[t + 1] = error[t + 1] + e * (7.0f / 16.0f);
    if (row == 3) return;
    if (col != 0) error[t + 3] = error[t + 3] + e * (3.0f / 16.0f);
    error[t + 4] = error[t + 4] + e * (5.0f / 16.0f);
    if (col != 3) error[t + 5] = error[t + 5] + e * (1.0f / 16.0f);
}

void Premultiply(const FloatPixel* in, FloatPixel* out) {
    // Alpha passes through unchanged.
    for (int t = 0; t < 16; ++t) out[t] = {in[t].x * in[t].w, in[t].y * in[t].w, in[t].z * in[t].w, in[t].w};
}

void Unpremultiply(FloatPixel* texels) {
    for (int t = 0; t < 16; ++t) {
        FloatPixel& p = texels[t];
        if (p.w >= 1.0f) continue;
        if (p.w <= 0.0f) {
            p.x = p.y = p.z = 0.0f;
            continue;
        }
        p.x = p.x < p.w ? p.x / p.w : 1.0f;
        p.y = p.y < p.w ? p.y / p.w : 1.0f;
        p.z = p.z < p.w ? p.z / p.w : 1.0f;
    }
}

// The per-format block functions.

void EncodeColor(std::uint8_t* block, const FloatPixel* texels, bool dither) {
    // Without dither, texels under the threshold are marked transparent by EncodeColorBlock
    // itself.
    if (!dither) {
        BlockPixelCodec::EncodeColorBlock(block, texels, true, false);
        return;
    }
    // Alpha becomes 0 or 1 with its error spread, so that a soft edge turns
    // into a pattern of transparent texels.
    FloatPixel copy[16];
    float error[16] = {};
    for (int t = 0; t < 16; ++t) {
        copy[t] = texels[t];
        const float a = texels[t].w + error[t];
        // Alpha is cut at 0.5 here, not at gAlphaThreshold. For any threshold in (0, 1], only the
        // texels set to 0 later count as transparent. Example: a = 0.6 becomes 1 and sends -0.175
        // to the texel on its right.
        copy[t].w = a + 0.5f >= 1.0f ? 1.0f : 0.0f;
        SpreadError(error, t, a - copy[t].w);
    }
    // Passing dither true also dithers the colour and the index choice.
    BlockPixelCodec::EncodeColorBlock(block, copy, true, true);
}

// No unpremultiply here: the only alpha in this layout is code 3 in three-step mode, which decodes
// to all zeros.
void DecodeColor(const std::uint8_t* block, FloatPixel* texels) { BlockPixelCodec::DecodeColorBlock(block, texels); }

void EncodeExplicitColor(std::uint8_t* block, const FloatPixel* texels, bool dither) {
    // This stack copy is used only when the premultiply setting is on; texels then points at it.
    FloatPixel premultiplied[16];
    if (gPremultiplied.load(std::memory_order_relaxed)) {
        Premultiply(texels, premultiplied);
        texels = premultiplied;
    }
    // Alpha fills bytes 0-7 and colour fills bytes 8-15. Colour is encoded without one-bit alpha,
    // so it always uses four steps. The two halves do not overlap, so the order of the calls does
    // not matter.
    BlockPixelCodec::EncodeExplicitAlpha(block, texels, dither);
    BlockPixelCodec::EncodeColorBlock(block + 8, texels, false, dither);
}

void DecodeExplicitColor(const std::uint8_t* block, FloatPixel* texels) {
    // Colour must come first: DecodeColorBlock overwrites whole texels, alpha included, and
    // DecodeExplicitAlpha then replaces only w.
    BlockPixelCodec::DecodeColorBlock(block + 8, texels);
    BlockPixelCodec::DecodeExplicitAlpha(block, texels);
    if (gPremultiplied.load(std::memory_order_relaxed)) Unpremultiply(texels);
}

void EncodeInterpolatedColor(std::uint8_t* block, const FloatPixel* texels, bool dither) {
    FloatPixel premultiplied[16];
    if (gPremultiplied.load(std::memory_order_relaxed)) {
        Premultiply(texels, premultiplied);
        texels = premultiplied;
    }
    // The same split as the explicit layout, with interpolated alpha in bytes 0-7.
    BlockPixelCodec::EncodeColorBlock(block + 8, texels, false, dither);
    BlockPixelCodec::EncodeInterpolatedAlpha(block, texels, dither);
}

void DecodeInterpolatedColor(const std::uint8_t* block, FloatPixel* texels) {
    // The same order as the explicit decode, for the same reason.
    BlockPixelCodec::DecodeColorBlock(block + 8, texels);
    BlockPixelCodec::DecodeInterpolatedAlpha(block, texels);
    if (gPremultiplied.load(std::memory_order_relaxed)) Unpremultiply(texels);
}

// The single-component layouts hold w only; x, y and z read as 0.
void DecodeExplicitOnly(const std::uint8_t* block, FloatPixel* texels) {
    // Cleared first because the alpha decoders write only w.
    for (int t = 0; t < 16; ++t) texels[t] = FloatPixel{};
    BlockPixelCodec::DecodeExplicitAlpha(block, texels);
}

void DecodeInterpolatedOnly(const std::uint8_t* block, FloatPixel* texels) {
    for (int t = 0; t < 16; ++t) texels[t] = FloatPixel{};
    BlockPixelCodec::DecodeInterpolatedAlpha(block, texels);
}

}  // namespace

// Changes apply to every later block call in the process, including decodes of the premultiplied
// layouts. The two stores are separate, so a concurrent reader may see one new value alongside one
// old one.
void SetBlockEncodeSettings(float alphaThreshold, bool premultiplied) {
    gAlphaThreshold.store(alphaThreshold, std::memory_order_relaxed);
    gPremultiplied.store(premultiplied, std::memory_order_relaxed);
}

BlockEncodeSettings GetBlockEncodeSettings() {
    return {gAlphaThreshold.load(std::memory_order_relaxed), gPremultiplied.load(std::memory_order_relaxed)};
}

// A format is handled exactly when it has a nonzero block size.
bool BlockPixelCodec::Handles(std::uint32_t format) { return BlockBytes(format) != 0; }

// Bytes per 4 x 4 block: 8 for the colour-only and single-alpha layouts, and 16 when an alpha
// block precedes a colour block.
std::uint32_t BlockPixelCodec::BlockBytes(std::uint32_t format) {
    switch (format & ~0x100u) {
        case kColor:
        case kExplicitOnly:
        case kInterpolatedOnly:
            return 8;
        case kExplicitColor:
        case kInterpolatedColor:
            return 16;
        default:
            return 0;
    }
}

// The single-alpha layouts use the static alpha encoders directly, and these read only w.
BlockPixelCodec::Encoder BlockPixelCodec::EncoderOf(std::uint32_t format) {
    switch (format & ~0x100u) {
        case kColor: return EncodeColor;
        case kExplicitColor: return EncodeExplicitColor;
        case kInterpolatedColor: return EncodeInterpolatedColor;
        case kExplicitOnly: return EncodeExplicitAlpha;
        case kInterpolatedOnly: return EncodeInterpolatedAlpha;
        default: return nullptr;
    }
}

BlockPixelCodec::Decoder BlockPixelCodec::DecoderOf(std::uint32_t format) {
    switch (format & ~0x100u) {
        case kColor: return DecodeColor;
        case kExplicitColor: return DecodeExplicitColor;
        case kInterpolatedColor: return DecodeInterpolatedColor;
        case kExplicitOnly: return DecodeExplicitOnly;
        case kInterpolatedOnly: return DecodeInterpolatedOnly;
        default: return nullptr;
    }
}

void BlockPixelCodec::EncodeColorBlock(std::uint8_t* block, const FloatPixel* texels, bool oneBitAlpha, bool dither) {
    // Read once, so the whole block uses one threshold even if the setting changes meanwhile.
    const float threshold = gAlphaThreshold.load(std::memory_order_relaxed);
    int steps = 4;
    // Only the one-bit mode counts transparent texels. The colour halves of the 16-byte layouts
    // pass false and always get four steps.
    if (oneBitAlpha) {
        int transparent = 0;
        for (int t = 0; t < 16; ++t) transparent += texels[t].w < threshold ? 1 : 0;
        // All transparent: endpoints 0 and 0xFFFF put the decoder into three-step mode, because
        // the first is not greater than the second. Every index is 3, so the block decodes to
        // zeros.
        if (transparent == 16) {
            Store16(block, 0x0000);
            Store16(block + 2, 0xFFFF);
            Store32(block + 4, 0xFFFFFFFF);
            return;
        }
        // Any transparent texel forces three-step mode, which keeps code 3 free for it.
        if (transparent > 0) steps = 3;
    }

    // The texels quantised to 5:6:5, in the weighted space.
    Vec3 points[16];
    Vec3 error[16] = {};
    for (int t = 0; t < 16; ++t) {
        Vec3 v{texels[t].x, texels[t].y, texels[t].z};
        // Each texel, transparent ones included, is rounded to the 5:6:5 grid before fitting, with
        // dither error added first when asked. The fit therefore works on values that can be
        // stored.
        if (dither) v = v + error[t];
        const Vec3 q{static_cast<float>(Code(v.x, 31)) / 31.0f, static_cast<float>(Code(v.y, 63)) / 63.0f,
                     static_cast<float>(Code(v.z, 31)) / 31.0f};
        if (dither) SpreadError(error, t, v - q);
        // Weighting scales red and blue down against green, so distance along green counts most in
        // both the fit and the index choice.
        points[t] = Mul(q, kWeight);
    }

    Vec3 x, y;
    OptimizeColorEndpoints(points, steps, x, y);
    // Endpoints leave the weighted space and are clamped, because the fit can move them outside
    // 0..1.
    const std::uint16_t a = Pack565(Clamp01(Mul(x, kInverseWeight)));
    const std::uint16_t b = Pack565(Clamp01(Mul(y, kInverseWeight)));
    // Equal endpoints with four steps: c0 == c1 selects three-step mode on decode, but code 0
    // everywhere still decodes to that one colour with alpha 1.
    if (steps == 4 && a == b) {
        Store16(block, a);
        Store16(block + 2, b);
        Store32(block + 4, 0);
        return;
    }

    // The decoder picks four steps when c0 > c1 and three when c0 <= c1, so the endpoints are
    // swapped to match. Example: steps 4, a = 0x0800, b = 0x1234 gives keep false, so c0 = b and
    // c1 = a. The four-step a == b case returned above, so c0 > c1 holds strictly.
    const bool keep = (steps == 3) == (a <= b);
    const std::uint16_t c0 = keep ? a : b, c1 = keep ? b : a;
    // Palette by index code, and the codes in order along the line.
    Vec3 palette[4];
    palette[0] = Mul(Unpack565(c0), kWeight);
    palette[1] = Mul(Unpack565(c1), kWeight);
    // These tables map a position along the line to its index code. Codes 0 and 1 are the ends and
    // 2 and 3 the inner points, so positions 0, 1, 2, 3 take codes 0, 2, 3, 1; with three steps
    // they take 0, 2, 1.
    static constexpr int kMap3[3] = {0, 2, 1};
    static constexpr int kMap4[4] = {0, 2, 3, 1};
    const int* map = steps == 3 ? kMap3 : kMap4;
    if (steps == 3) {
        palette[2] = (palette[0] + palette[1]) * 0.5f;
    } else {
        palette[2] = palette[0] + (palette[1] - palette[0]) * (1.0f / 3.0f);
        palette[3] = palette[0] + (palette[1] - palette[0]) * (2.0f / 3.0f);
    }
    const Vec3 d = palette[1] - palette[0];
    const float length2 = Dot(d, d);
    // scale turns the projection onto d into a position running from 0 at palette[0] to steps - 1
    // at palette[1]. Equal or coincident endpoints give scale 0, so every texel takes code 0.
    const float scale = (c0 == c1 || !(length2 > 0.0f)) ? 0.0f : static_cast<float>(steps - 1) / length2;

    std::uint32_t word = 0;
    Vec3 indexError[16] = {};
    for (int t = 0; t < 16; ++t) {
        std::uint32_t index;
        // Transparent texels take code 3 and add nothing to the dither error.
        if (steps == 3 && texels[t].w < threshold) {
            index = 3;
        } else {
            Vec3 p = Mul(Vec3{texels[t].x, texels[t].y, texels[t].z}, kWeight);
            if (dither) p = p + indexError[t];
            const float along = Dot(p - palette[0], d) * scale;
            // NaN fails this test too and takes code 0. Example with four steps: along = 1.4
            // rounds to position 1, which is code 2, the one-third point.
            if (!(along > 0.0f)) {
                index = 0;
            } else if (along >= static_cast<float>(steps - 1)) {
                index = 1;
            } else {
                index = static_cast<std::uint32_t>(map[static_cast<int>(along + 0.5f)]);
            }
            // The error against the chosen entry is measured in weighted space and spread to later
            // texels.
            if (dither) SpreadError(indexError, t, p - palette[index]);
        }
        // Each index enters at bits 30-31 and moves down two bits per texel. After 16 texels,
        // texel t sits at bits 2t and 2t + 1, where DecodeColorBlock reads it.
        word = (index << 30) | (word >> 2);
    }
    Store16(block, c0);
    Store16(block + 2, c1);
    Store32(block + 4, word);
}

void BlockPixelCodec::OptimizeColorEndpoints(const Vec3* points, int steps, Vec3& x, Vec3& y) {
    // Palette step k is x * pC[k] + y * pD[k], listed in order along the line from x to y.
    static constexpr float kC3[3] = {1.0f, 0.5f, 0.0f}, kD3[3] = {0.0f, 0.5f, 1.0f};
    static constexpr float kC4[4] = {1.0f, 2.0f / 3.0f, 1.0f / 3.0f, 0.0f};
    static constexpr float kD4[4] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    const float* pC = steps == 3 ? kC3 : kC4;
    const float* pD = steps == 3 ? kD3 : kD4;

    // kWeight is the largest weighted value of each component, so the min and max scans start from
    // the far corners of the box.
    x = kWeight;
    y = Vec3{};
    for (int i = 0; i < 16; ++i) {
        x = Min(x, points[i]);
        y = Max(y, points[i]);
    }
    const Vec3 ab = y - x;
    const float ab2 = Dot(ab, ab);
    // When all points coincide, x and y already both hold that point.
    if (ab2 < FLT_MIN) return;

    // The box diagonal that the points follow: y and z may run against x.
    const Vec3 dir = ab * (1.0f / ab2);
    const Vec3 mid = (x + y) * 0.5f;
    float sums[4] = {};
    // Each sign pattern is one diagonal of the box. The sum of squared projections of the centred
    // points onto it shows how closely they follow it, and the largest sum wins.
    for (int i = 0; i < 16; ++i) {
        const Vec3 q = Mul(points[i] - mid, dir);
        const float s[4] = {q.x + q.y + q.z, q.x + q.y - q.z, q.x - q.y + q.z, q.x - q.y - q.z};
        for (int k = 0; k < 4; ++k) sums[k] += s[k] * s[k];
    }
    int winner = 0;
    for (int k = 1; k < 4; ++k)
        if (sums[k] > sums[winner]) winner = k;
    // Bit 1 of the winner flips green and bit 0 flips blue: k = 1 is x + y - z and k = 2 is x - y
    // + z.
    if (winner & 2) std::swap(x.y, y.y);
    if (winner & 1) std::swap(x.z, y.z);
    // Diagonals shorter than 1/64 skip the refinement.
    if (ab2 < 1.0f / 4096.0f) return;

    // Newton steps on the squared error of the points against their nearest
    // palette step.
    for (int iteration = 0; iteration < 8; ++iteration) {
        Vec3 step[4];
        for (int k = 0; k < steps; ++k) step[k] = x * pC[k] + y * pD[k];
        Vec3 direction = y - x;
        const float length2 = Dot(direction, direction);
        if (length2 < 1.0f / 4096.0f) break;
        // After this scaling, the projection d of a point runs from 0 at x to steps - 1 at y and
        // is rounded to the nearest step below.
        direction = direction * (static_cast<float>(steps - 1) / length2);
        Vec3 dX, dY;
        float d2X = 0.0f, d2Y = 0.0f;
        for (int i = 0; i < 16; ++i) {
            const float d = Dot(points[i] - x, direction);
            int k;
            if (!(d > 0.0f)) k = 0;
            else if (d >= static_cast<float>(steps - 1)) k = steps - 1;
            else k = static_cast<int>(d + 0.5f);
            const Vec3 diff = step[k] - points[i];
            // With the steps assigned, the error is quadratic in each endpoint. The 1/8 factor
            // cancels in dX / d2X and only scales the stop test.
            const float c = pC[k] / 8.0f, e = pD[k] / 8.0f;
            d2X += c * pC[k];
            dX = dX + diff * c;
            d2Y += e * pD[k];
            dY = dY + diff * e;
        }
        // Each endpoint moves to its least-squares optimum while the other is held at its old
        // value. Endpoints are not clamped here; EncodeColorBlock clamps them.
        if (d2X > 0.0f) x = x + dX * (-1.0f / d2X);
        if (d2Y > 0.0f) y = y + dY * (-1.0f / d2Y);
        constexpr float kSmall = (1.0f / 256.0f) * (1.0f / 256.0f);
        const float squares[6] = {dX.x * dX.x, dX.y * dX.y, dX.z * dX.z, dY.x * dY.x, dY.y * dY.y, dY.z * dY.z};
        // Stops once every gradient component is under 1/256 in magnitude, or after eight passes.
        if (std::all_of(squares, squares + 6, [](float s) { return s < kSmall; })) break;
    }
}

void BlockPixelCodec::EncodeExplicitAlpha(std::uint8_t* block, const FloatPixel* texels, bool dither) {
    std::uint32_t words[2] = {0, 0};
    float error[16] = {};
    for (int t = 0; t < 16; ++t) {
        const float a = texels[t].w + (dither ? error[t] : 0.0f);
        // Clamped: the dither error can push a texel outside 0..1.
        const std::uint32_t q = Code(a, 15);
        // Each 4-bit code enters at bits 28-31 and moves down four bits per texel, so texel t ends
        // at bits 4 * (t % 8) of word t / 8. Example: a = 0.5 gives code 8 and sends 0.5 - 8/15,
        // about -0.033, onward as error.
        words[t / 8] = (words[t / 8] >> 4) | (q << 28);
        if (dither) SpreadError(error, t, a - static_cast<float>(q) / 15.0f);
    }
    Store32(block, words[0]);
    Store32(block + 4, words[1]);
}

void BlockPixelCodec::EncodeInterpolatedAlpha(std::uint8_t* block, const FloatPixel* texels, bool dither) {
    float values[16];
    float error[16] = {};
    float lo = 1.0f, hi = 0.0f;
    for (int t = 0; t < 16; ++t) {
        const float a = texels[t].w + (dither ? error[t] : 0.0f);
        // First pass: alpha is rounded to 8 bits, dithered when asked, and its range is found.
        values[t] = static_cast<float>(Code(a, 255)) / 255.0f;
        if (dither) SpreadError(error, t, a - values[t]);
        lo = std::min(lo, values[t]);
        hi = std::max(hi, values[t]);
    }
    // All opaque: equal endpoints of 255 select six-step mode, and code 0 there is 1.
    if (lo == 1.0f) {
        block[0] = block[1] = 0xFF;
        std::memset(block + 2, 0, 6);
        return;
    }
    // A value of exactly 0 or 1 selects six steps, whose codes 6 and 7 hold 0 and 1, leaving the
    // endpoints free to fit the rest.
    const bool six = lo == 0.0f || hi == 1.0f;
    const int steps = six ? 6 : 8;
    float x, y;
    OptimizeAlphaEndpoints(values, steps, x, y);
    // OptimizeAlphaEndpoints returns x <= y, so a <= b.
    const std::uint32_t a = Code(x, 255), b = Code(y, 255);
    const float fA = static_cast<float>(a) / 255.0f, fB = static_cast<float>(b) / 255.0f;

    float q[8];
    static constexpr int kMap8[8] = {0, 2, 3, 4, 5, 6, 7, 1};
    static constexpr int kMap6[6] = {0, 2, 3, 4, 5, 1};
    const int* map = six ? kMap6 : kMap8;
    if (!six) {
        // Equal endpoints with code 0 everywhere decode to that value, read in six-step mode.
        if (a == b) {
            block[0] = block[1] = static_cast<std::uint8_t>(a);
            std::memset(block + 2, 0, 6);
            return;
        }
        // Eight steps need block[0] > block[1] on decode, so the larger endpoint b goes first and
        // q[0] is the high end.
        block[0] = static_cast<std::uint8_t>(b);
        block[1] = static_cast<std::uint8_t>(a);
        q[0] = fB;
        q[1] = fA;
        for (int k = 1; k <= 6; ++k) q[k + 1] = (static_cast<float>(k) * fA + static_cast<float>(7 - k) * fB) / 7.0f;
    } else {
        // Six steps need block[0] <= block[1], so a goes first.
        block[0] = static_cast<std::uint8_t>(a);
        block[1] = static_cast<std::uint8_t>(b);
        q[0] = fA;
        q[1] = fB;
        for (int k = 1; k <= 4; ++k) q[k + 1] = (static_cast<float>(k) * fB + static_cast<float>(5 - k) * fA) / 5.0f;
        q[6] = 0.0f;
        q[7] = 1.0f;
    }
    // s maps q[0] to position 0 and q[1] to steps - 1; in eight-step mode q[1] < q[0], so s is
    // negative. Example: fA = 0.2 and fB = 0.9 give s = -10, and v = 0.55 gives d = 3.5, position
    // 4, code 5, value 0.5.
    const float s = q[1] == q[0] ? 0.0f : static_cast<float>(steps - 1) / (q[1] - q[0]);

    std::uint32_t groups[2] = {0, 0};
    // The second pass restarts the error and uses the unrounded alpha, not the first-pass values.
    std::fill(error, error + 16, 0.0f);
    for (int t = 0; t < 16; ++t) {
        const float v = texels[t].w + (dither ? error[t] : 0.0f);
        const float d = (v - q[0]) * s;
        int index;
        // Past either end in six-step mode, a value nearer 0 than q[0], or nearer 1 than q[1],
        // takes the exact code 6 or 7.
        if (!(d > 0.0f)) index = six && v <= q[0] / 2.0f ? 6 : 0;
        else if (d >= static_cast<float>(steps - 1)) index = six && v >= (q[1] + 1.0f) / 2.0f ? 7 : 1;
        else index = map[static_cast<int>(d + 0.5f)];
        // The same packing as the colour indices, with 3 bits: texel t ends at bits 3 * (t % 8),
        // and each group is stored as three little-endian bytes.
        groups[t / 8] = (groups[t / 8] >> 3) | (static_cast<std::uint32_t>(index) << 21);
        if (dither) SpreadError(error, t, v - q[index]);
    }
    for (int g = 0; g < 2; ++g) {
        block[2 + 3 * g] = static_cast<std::uint8_t>(groups[g]);
        block[3 + 3 * g] = static_cast<std::uint8_t>(groups[g] >> 8);
        block[4 + 3 * g] = static_cast<std::uint8_t>(groups[g] >> 16);
    }
}

void BlockPixelCodec::OptimizeAlphaEndpoints(const float* values, int steps, float& x, float& y) {
    const bool six = steps == 6;
    float pC[8], pD[8];
    // Step k is x * pC[k] + y * pD[k], evenly spaced from x to y.
    for (int k = 0; k < steps; ++k) {
        pC[k] = static_cast<float>(steps - 1 - k) / static_cast<float>(steps - 1);
        pD[k] = static_cast<float>(k) / static_cast<float>(steps - 1);
    }
    x = 1.0f;
    y = 0.0f;
    for (int i = 0; i < 16; ++i) {
        const float a = values[i];
        // In six-step mode exact 0 and 1 are left out, since codes 6 and 7 cover them.
        if (!six || a > 0.0f) x = std::min(x, a);
        if (!six || a < 1.0f) y = std::max(y, a);
    }
    // A single distinct in-between value gives x == y, so y is moved to 1 to keep the range from
    // being empty. Example: values 0, 0.4 and 1 give x = y = 0.4, then y = 1.
    if (six && x == y) y = 1.0f;

    for (int iteration = 0; iteration < 8; ++iteration) {
        // Ranges under 1/256 are not refined. With only 0 and 1 values, x = 1 and y = 0 also stop
        // the loop at once.
        if (y - x < 1.0f / 256.0f) break;
        const float scale = static_cast<float>(steps - 1) / (y - x);
        float step[8];
        for (int k = 0; k < steps; ++k) step[k] = pC[k] * x + pD[k] * y;
        float dX = 0.0f, dY = 0.0f, d2X = 0.0f, d2Y = 0.0f;
        for (int i = 0; i < 16; ++i) {
            const float a = values[i];
            const float d = (a - x) * scale;
            int k;
            if (!(d > 0.0f)) k = six && a <= x / 2.0f ? 6 : 0;
            else if (d >= static_cast<float>(steps - 1)) k = six && a >= (y + 1.0f) / 2.0f ? 7 : steps - 1;
            else k = static_cast<int>(d + 0.5f);
            if (k >= steps) continue;  // exact 0 and 1 of the 6-step palette
            const float diff = step[k] - a;
            dX += pC[k] * diff;
            d2X += pC[k] * pC[k];
            dY += pD[k] * diff;
            d2Y += pD[k] * pD[k];
        }
        // Each endpoint moves to its least-squares optimum with the other fixed and the
        // assignments kept. The stop test below needs both |dX| and |dY| under 1/8.
        if (d2X > 0.0f) x -= dX / d2X;
        if (d2Y > 0.0f) y -= dY / d2Y;
        if (x > y) std::swap(x, y);
        if (dX * dX < 1.0f / 64.0f && dY * dY < 1.0f / 64.0f) break;
    }
    // Values of only 0 and 1 leave the start (1, 0): the endpoints are
    // promised in order, so that the 6-step palette keeps its mode.
    if (x > y) std::swap(x, y);
    // Keeps both endpoints within 0..1.
    x = Clamp01(x);
    y = Clamp01(y);
}

void BlockPixelCodec::DecodeColorBlock(const std::uint8_t* block, FloatPixel* texels) {
    const std::uint16_t c0 = Load16(block), c1 = Load16(block + 2);
    const Vec3 a = Unpack565(c0), b = Unpack565(c1);
    FloatPixel palette[4];
    palette[0] = {a.x, a.y, a.z, 1.0f};
    palette[1] = {b.x, b.y, b.z, 1.0f};
    // c0 > c1 selects four steps. Otherwise code 2 is the midpoint and code 3 is transparent
    // black, with all components 0.
    if (c0 > c1) {
        const Vec3 s2 = a + (b - a) * (1.0f / 3.0f), s3 = a + (b - a) * (2.0f / 3.0f);
        palette[2] = {s2.x, s2.y, s2.z, 1.0f};
        palette[3] = {s3.x, s3.y, s3.z, 1.0f};
    } else {
        const Vec3 s2 = (a + b) * 0.5f;
        palette[2] = {s2.x, s2.y, s2.z, 1.0f};
        palette[3] = FloatPixel{};
    }
    const std::uint32_t word = Load32(block + 4);
    // The code for texel t is at bits 2t of the index word in bytes 4-7.
    for (int t = 0; t < 16; ++t) texels[t] = palette[(word >> (2 * t)) & 3u];
}

void BlockPixelCodec::DecodeExplicitAlpha(const std::uint8_t* block, FloatPixel* texels) {
    for (int t = 0; t < 16; ++t) {
        const std::uint32_t word = Load32(block + 4 * (t / 8));
        // Only w is written; the code for texel t is at bits 4 * (t % 8) of word t / 8.
        texels[t].w = static_cast<float>((word >> (4 * (t % 8))) & 15u) / 15.0f;
    }
}

void BlockPixelCodec::DecodeInterpolatedAlpha(const std::uint8_t* block, FloatPixel* texels) {
    const float a0 = static_cast<float>(block[0]) / 255.0f, a1 = static_cast<float>(block[1]) / 255.0f;
    float values[8] = {a0, a1};
    // The mode is chosen on the raw bytes, so equal endpoints give six steps.
    if (block[0] > block[1]) {
        for (int k = 1; k <= 6; ++k)
            values[k + 1] = (static_cast<float>(7 - k) * a0 + static_cast<float>(k) * a1) / 7.0f;
    } else {
        for (int k = 1; k <= 4; ++k)
            values[k + 1] = (static_cast<float>(5 - k) * a0 + static_cast<float>(k) * a1) / 5.0f;
        values[6] = 0.0f;
        values[7] = 1.0f;
    }
    for (int t = 0; t < 16; ++t) {
        const std::uint8_t* g = block + 2 + 3 * (t / 8);
        // Texels 0-7 read the 24-bit group in bytes 2-4, and texels 8-15 the one in bytes 5-7.
        const std::uint32_t group = g[0] | (g[1] << 8) | (static_cast<std::uint32_t>(g[2]) << 16);
        texels[t].w = values[(group >> (3 * (t % 8))) & 7u];
    }
}

}  // namespace tesk
