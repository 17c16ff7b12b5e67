#pragma once
// Decoders of the block-compressed and packed 4:2:2 source formats of the
// conversion (layouts of kind 2): one block, already in native byte order,
// becomes FloatPixels: 16 for a 4 x 4 block (pixel (r, c) at 4r + c), 2 for a
// 4:2:2 pair (left, right).
//
//   BlockDecoder decode = ChooseBlockDecoder(FormatIdOf(code), flags);
//   FloatPixel pixels[16];
//   if (decode) decode(block, pixels);
#include <cstdint>

#include "engine/image/convert/ConversionTypes.h"

namespace tesk {

using BlockDecoder = void (*)(const std::uint8_t* block, FloatPixel* out);

// The decoder of a FormatId under the ConvertSurface flags (bit 1: colour
// premultiplied by alpha in 19, 20, 52, 53; bit 3: 11 and 12 hold YUV).
// Null for ids without one (every id that is not a block or pair format, and 21).
BlockDecoder ChooseBlockDecoder(std::uint32_t formatId, std::uint32_t flags);

// 5:6:5 endpoint: (r / 31, g / 63, b / 31, 1).
FloatPixel DecodeColor565(std::uint16_t value);
// Two-channel endpoint: (h, l, h, l) / 255 of the high and low bytes.
FloatPixel DecodeColor88(std::uint16_t value);

// Divides colour by alpha in place (clamped to 1; alpha 0 gives black).
void UnpremultiplyBlock(FloatPixel* pixels);

}  // namespace tesk
