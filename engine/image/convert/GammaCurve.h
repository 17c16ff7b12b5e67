#pragma once
// The fixed piecewise-linear gamma curve of components of number type 3:
// from an 8-bit gamma scale to a 10-bit linear scale (four straight segments
// of slopes 1, 2, 4 and 8 on the linear side) and back. The curves convert
// x, y and z of a pixel in [0, 1]; w always passes unchanged.
//
//   GammaMasks m = MaskGammaComponents(NumberTypesOf(code));
//   ApplyGammaToLinear(pixel, m);   // only where m is set
#include <array>
#include <cstdint>

#include "engine/image/convert/ConversionTypes.h"

namespace tesk {

using GammaMasks = std::array<std::uint32_t, 4>;

// Mask k is all ones when type k is 3 (gamma), else 0.
GammaMasks MaskGammaComponents(const std::array<std::uint32_t, 4>& numberTypes);

FloatPixel GammaToLinear(const FloatPixel& p);
FloatPixel LinearToGamma(const FloatPixel& p);

// The curve where the mask is set, the input elsewhere (w never changes).
void ApplyGammaToLinear(FloatPixel& p, const GammaMasks& masks);
void ApplyLinearToGamma(FloatPixel& p, const GammaMasks& masks);

// Each integer times 2^-n (the factor 1 / 2^n in single precision).
std::array<float, 4> ScaleByPowerOfTwo(const std::array<std::int32_t, 4>& values, std::uint32_t n);

}  // namespace tesk
