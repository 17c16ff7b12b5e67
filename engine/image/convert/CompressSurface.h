#pragma once
// CompressSurface: writes a rectangle of pixels into a surface of a block
// format (4 x 4 blocks, or a packed 4:2:2 pair format). ConvertSurface calls
// it for every block destination after converting the source into four
// floats a pixel (FORMAT_CODE_FLOAT4). The two two-channel formats (FormatId
// 49 and 60) have encoders of their own; every other block format is
// written by the image filter (triangle kind, dithered unless
// CONVERT_NO_DITHER), whose block codec does the encoding. Blocks that the
// rectangle covers only in part keep their pixels outside it.
//
//   ConvertResult r = CompressSurface(dst, dstPitch, 64, 64, 0x1A200052, nullptr,
//                                     floats, 64 * 16, FORMAT_CODE_FLOAT4, nullptr, 0, 0.5f);
//
// Arguments and results as ConvertSurface's. The source is FORMAT_CODE_FLOAT4
// or 8:8:8:8 (FormatId 6) in its standard component order; another source
// format or component order answers CONVERT_E_NOTIMPL.
#include <cstdint>

#include "engine/image/convert/ConversionTypes.h"
#include "engine/image/convert/ConvertResult.h"

namespace tesk {

ConvertResult CompressSurface(void* dst, std::uint32_t dstPitch, std::uint32_t width, std::uint32_t height,
                              std::uint32_t dstFormat, const ConversionPoint* dstPoint, const void* src,
                              std::uint32_t srcPitch, std::uint32_t srcFormat, const ConversionRect* srcRect,
                              std::uint32_t flags, float alphaRef);

}  // namespace tesk
