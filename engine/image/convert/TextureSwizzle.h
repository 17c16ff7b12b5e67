#pragma once
// Swizzles of a TextureFormatCode (bits 18-29, one 3-bit selector per
// component). A Swizzle is four indices into the eight values
// {x, y, z, w, 0.0, 1.0, 0.0, 0.0}: the pixel followed by the constant pixel.
//
//   Swizzle in = BuildSourceSwizzle(srcCode);       // stored -> x, y, z, w
//   Swizzle out = BuildDestinationSwizzle(dstCode); // x, y, z, w -> stored
//   FloatPixel p = ApplySwizzle(ApplySwizzle(stored, in), out);
//
// Selectors 6 and 7 are not valid in a code (HasValidSwizzle); applied
// anyway they read the constant 0.0.
#include <cstdint>

#include "engine/image/convert/ConversionTypes.h"

namespace tesk {

struct Swizzle {
    std::uint8_t select[4];
};

// Result component k = stored component selector k (0-3), or 0.0 (4) or 1.0 (5).
Swizzle BuildSourceSwizzle(std::uint32_t code);
// Stored component j = the result component k whose selector is j (the
// highest such k); 0.0 when no selector names j.
Swizzle BuildDestinationSwizzle(std::uint32_t code);

FloatPixel ApplySwizzle(const FloatPixel& p, const Swizzle& s);

}  // namespace tesk
