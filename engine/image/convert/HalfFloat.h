#pragma once
// The 16-bit float of the texture conversion: sign bit 15, exponent bits
// 10-14 (bias 15), mantissa bits 0-9. It has no infinities or NaNs: exponent
// 31 is an ordinary exponent, so the largest magnitude is 131008 (0x7FFF).
// Floats too large for it (and infinities, NaNs) become the largest half of
// their sign; float to half rounds to nearest, ties to even.
//
//   std::uint32_t bits = HalfToFloatBits(0x3C00);   // 1.0f's bits
//   std::uint16_t half = FloatBitsToHalf(bits);     // 0x3C00 again
//   float f = HalfToFloat(0x3C00);                  // 1.0f
//   HalfRowToFloat(floats, halves, count);          // a packed row
#include <cstddef>
#include <cstdint>

namespace tesk {

// The bits of the 32-bit float equal to `half` (exact for every value).
std::uint32_t HalfToFloatBits(std::uint16_t half);

// The 16-bit float nearest to the float of `bits` (ties to even); values too
// large, infinities and NaNs become the largest magnitude, values below the
// smallest subnormal become zero.
std::uint16_t FloatBitsToHalf(std::uint32_t bits);

// The same on float values.
float HalfToFloat(std::uint16_t half);
std::uint16_t FloatToHalf(float value);

// `count` values; strides are in bytes between consecutive values. Halves are
// read and written as little-endian 16-bit words, floats in host order.
void HalfToFloat(std::size_t count, float* dst, std::size_t dstStride, const void* src, std::size_t srcStride);
void FloatToHalf(std::size_t count, void* dst, std::size_t dstStride, const float* src, std::size_t srcStride);

// Packed rows: floats 4 bytes apart, halves 2 bytes apart.
void HalfRowToFloat(float* dst, const void* src, std::size_t count);
void FloatRowToHalf(void* dst, const float* src, std::size_t count);

}  // namespace tesk
