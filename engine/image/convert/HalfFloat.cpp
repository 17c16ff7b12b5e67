/*
 * Converts between the header's 16-bit float and 32-bit floats by integer bit manipulation, one
 * value at a time or over strided buffers. Floats pass through memcpy and halves through single
 * bytes, so no buffer needs float alignment.
 */
#include "engine/image/convert/HalfFloat.h"

#include <cstring>

namespace tesk {

std::uint32_t HalfToFloatBits(std::uint16_t half) {
    const std::uint32_t sign = static_cast<std::uint32_t>(half & 0x8000u) << 16;
    std::uint32_t exponent = (half >> 10) & 31u;
    std::uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0) {
        if (mantissa == 0) return sign;
        // Subnormal: shift the mantissa up until its leading bit reaches bit 10.
        exponent = 1;
        // For half 0x0001 the loop shifts ten times and leaves exponent 1 - 10, wrapped in
        // unsigned arithmetic; adding 112 wraps back to 103, the float exponent of 2^-24.
        while ((mantissa & 0x400u) == 0) {
            mantissa <<= 1;
            --exponent;
        }
        mantissa &= 0x3FFu;
    }
    // Adding 112 rebiases the exponent from 15 to 127; exponent 31 becomes 143, an ordinary float
    // exponent.
    return sign | ((exponent + 112u) << 23) | (mantissa << 13);
}

std::uint16_t FloatBitsToHalf(std::uint32_t bits) {
    std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    // Past this magnitude, the rounding below would carry beyond 0x7FFF.
    if (magnitude > 0x47FFEFFFu) return static_cast<std::uint16_t>(sign | 0x7FFFu);
    if (magnitude >= 0x38800000u) {
        // Half exponent 1 and above: the exponent field drops by 112. For example, 1.0f
        // (0x3F800000) becomes 0x07800000, and 0x3C00 after the shift.
        magnitude -= 0x38000000u;
    } else {
        const std::uint32_t shift = 113u - (magnitude >> 23);
        // Below that, the implicit bit is restored and the mantissa shifted into subnormal
        // position; shifts of 24 or more leave nothing.
        magnitude = shift >= 24u ? 0u : ((magnitude & 0x7FFFFFu) | 0x800000u) >> shift;
    }
    // Adding 0xFFF plus the bit that becomes the lowest kept bit rounds to nearest, ties to even,
    // before 13 bits are dropped.
    return static_cast<std::uint16_t>(((magnitude + 0xFFFu + ((magnitude >> 13) & 1u)) >> 13) | sign);
}

float HalfToFloat(std::uint16_t half) {
    const std::uint32_t bits = HalfToFloatBits(half);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

std::uint16_t FloatToHalf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return FloatBitsToHalf(bits);
}

void HalfToFloat(std::size_t count, float* dst, std::size_t dstStride, const void* src, std::size_t srcStride) {
    auto* out = reinterpret_cast<unsigned char*>(dst);
    const auto* in = static_cast<const unsigned char*>(src);
    for (std::size_t i = 0; i < count; ++i, out += dstStride, in += srcStride) {
        const float f = HalfToFloat(static_cast<std::uint16_t>(in[0] | (in[1] << 8)));
        std::memcpy(out, &f, 4);
    }
}

void FloatToHalf(std::size_t count, void* dst, std::size_t dstStride, const float* src, std::size_t srcStride) {
    auto* out = static_cast<unsigned char*>(dst);
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    for (std::size_t i = 0; i < count; ++i, out += dstStride, in += srcStride) {
        float f;
        std::memcpy(&f, in, 4);
        const std::uint16_t h = FloatToHalf(f);
        out[0] = static_cast<unsigned char>(h & 0xFF);
        out[1] = static_cast<unsigned char>(h >> 8);
    }
}

void HalfRowToFloat(float* dst, const void* src, std::size_t count) { HalfToFloat(count, dst, 4, src, 2); }

void FloatRowToHalf(void* dst, const float* src, std::size_t count) { FloatToHalf(count, dst, 2, src, 4); }

}  // namespace tesk
