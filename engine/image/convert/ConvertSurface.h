#pragma once
// ConvertSurface: copies a rectangle of one surface into another surface of
// another TextureFormatCode. A surface is caller-owned memory: a base
// address, a row pitch in bytes (rows of blocks for block formats) and a
// linear (untiled) code. Equal codes with block-aligned edges are copied
// block by block as they are; anything else passes every pixel through a
// FloatPixel (unpack or block decode, swizzle, gamma curve, swizzle, pack).
// Block destinations are encoded through CompressSurface.
//
//   ConversionRect rect{0, 0, 64, 64};
//   ConvertResult r = ConvertSurface(dst, dstPitch, 64, 64, 0x1A200152, nullptr,
//                                    src, srcPitch, 0x1A200186, &rect, 0, 0.5f);
//
// Failures come back as result codes (ConvertResult.h), never as exceptions:
// CONVERT_E_NOTIMPL for formats without a converter (FormatId 0, 1, 13, 21,
// swizzle selectors 6 and 7), CONVERT_E_FAIL when a block destination has
// no encoder (see CompressSurface),
// CONVERT_E_INVALIDARG for a rectangle, point or pitch that does not fit the
// surfaces (checked before anything is written), CONVERT_E_OUTOFMEMORY.
#include <cstdint>

#include "engine/image/convert/ConversionTypes.h"
#include "engine/image/convert/ConvertResult.h"

namespace tesk {

// Flags of ConvertSurface.
inline constexpr std::uint32_t CONVERT_DST_PREMULTIPLIED = 1u << 0;
inline constexpr std::uint32_t CONVERT_SRC_PREMULTIPLIED = 1u << 1;  // decode 19, 20, 52, 53 unpremultiplied
inline constexpr std::uint32_t CONVERT_DST_YUV = 1u << 2;
inline constexpr std::uint32_t CONVERT_SRC_YUV = 1u << 3;            // decode 11 and 12 from YUV
inline constexpr std::uint32_t CONVERT_NO_DITHER = 1u << 4;

// `width` x `height` is the destination's size in pixels; `dstPoint` (null:
// {0, 0}) is where the rectangle lands; `srcRect` (null: {0, 0, width,
// height}) is the part of the source to convert, and the caller promises the
// source holds it. `alphaRef` is the threshold of one-bit components.
ConvertResult ConvertSurface(void* dst, std::uint32_t dstPitch, std::uint32_t width, std::uint32_t height,
                             std::uint32_t dstFormat, const ConversionPoint* dstPoint, const void* src,
                             std::uint32_t srcPitch, std::uint32_t srcFormat, const ConversionRect* srcRect,
                             std::uint32_t flags, float alphaRef);

}  // namespace tesk
