/*
 * Implements the fixed gamma curve for each component in both directions. It adds masked forms
 * that convert only the components flagged as gamma, and a power-of-two scale for integer values.
 */
#include "engine/image/convert/GammaCurve.h"

#include <cmath>

namespace tesk {

namespace {

float ToLinear(float g) {
    const float G = g * 255.0f;
    float y;
    // Each branch doubles the slope, and the truncated division adds one step once the segment
    // value reaches its divisor. For g = 0.5: G = 127.5, b = 254, trunc(254 / 256) = 0, and the
    // result is 254 * 0.0009775171, about 0.248.
    if (g < 0.2509804f) {
        y = G;
    } else if (g < 0.3764706f) {
        const float a = 2.0f * G - 64.0f;
        y = a + std::trunc(a / 512.0f);
    } else if (g < 0.7529412f) {
        const float b = 4.0f * G - 256.0f;
        y = b + std::trunc(b / 256.0f);
    } else {
        const float c = 8.0f * G - 1024.0f;
        y = c + std::trunc(c / 128.0f);
    }
    return y * 0.0009775171f;
}

float ToGamma(float v) {
    constexpr float kInv255 = 0.003921569f;
    // The inverse: each branch truncates v on its own scale and adds the gamma value at which that
    // segment starts.
    if (v < 0.062561095f) return std::trunc(v * 1023.0f) * kInv255;
    if (v < 0.12512219f) return std::trunc(v * 511.5f) * kInv255 + 0.1254902f;
    if (v < 0.50048876f) return std::trunc(v * 255.75f) * kInv255 + 0.2509804f;
    return std::trunc(v * 127.875f) * kInv255 + 0.5019608f;
}

float Select(std::uint32_t mask, float converted, float input) { return mask ? converted : input; }

}  // namespace

GammaMasks MaskGammaComponents(const std::array<std::uint32_t, 4>& numberTypes) {
    GammaMasks m{};
    for (int k = 0; k < 4; ++k) m[k] = numberTypes[k] == 3 ? 0xFFFFFFFFu : 0u;
    return m;
}

FloatPixel GammaToLinear(const FloatPixel& p) { return {ToLinear(p.x), ToLinear(p.y), ToLinear(p.z), p.w}; }

FloatPixel LinearToGamma(const FloatPixel& p) { return {ToGamma(p.x), ToGamma(p.y), ToGamma(p.z), p.w}; }

void ApplyGammaToLinear(FloatPixel& p, const GammaMasks& masks) {
    const FloatPixel c = GammaToLinear(p);
    p = {Select(masks[0], c.x, p.x), Select(masks[1], c.y, p.y), Select(masks[2], c.z, p.z), p.w};
}

void ApplyLinearToGamma(FloatPixel& p, const GammaMasks& masks) {
    const FloatPixel c = LinearToGamma(p);
    p = {Select(masks[0], c.x, p.x), Select(masks[1], c.y, p.y), Select(masks[2], c.z, p.z), p.w};
}

std::array<float, 4> ScaleByPowerOfTwo(const std::array<std::int32_t, 4>& values, std::uint32_t n) {
    // For n of 128 or more, 2^n is infinite in single precision, so the factor and every output
    // become zero.
    const float factor = 1.0f / std::ldexp(1.0f, static_cast<int>(n));
    std::array<float, 4> out;
    for (int k = 0; k < 4; ++k) out[k] = static_cast<float>(values[k]) * factor;
    return out;
}

}  // namespace tesk
