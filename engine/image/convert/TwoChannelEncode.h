#pragma once
// Encoders of the two two-channel block formats of the conversion, from
// pixels of two floats (x, y), the layout of FORMAT_CODE_FLOAT2:
//   FormatId 49: 16 bytes a 4 x 4 block, an interpolated-alpha block of x
//                then one of y (two endpoints, eight 3-bit indices each);
//   FormatId 60: 8 bytes a block, two 8:8 endpoints (x high, y low byte)
//                and sixteen 2-bit indices along the pixels' main axis.
// Blocks are written in native (little-endian) byte order.
//
//   EncodeTwoAlphaBlocks(8, 8, pixels, 8 * 8, blocks, 2, 0, 0);
#include <cstdint>

namespace tesk {

// One interpolated-alpha block of 16 values (pixel 4r + c). Only the first
// `columns` x `rows` pixels choose the endpoints; all 16 get an index.
void EncodeAlphaBlock(std::uint8_t* out, const float* values, std::uint32_t columns, std::uint32_t rows);
// One 8:8 two-channel block.
void EncodeTwoChannelBlock(std::uint8_t* out, const float* y, const float* x, std::uint32_t columns,
                           std::uint32_t rows);

// A `width` x `height` area (multiples of 4) of (x, y) float pairs at `pitch`
// bytes a row, into blocks from `blocks` on, `stride` blocks from one block
// row to the next. The last block column and row hold `missingColumns` and
// `missingRows` fewer real pixels.
void EncodeTwoAlphaBlocks(std::uint32_t width, std::uint32_t height, const void* pixels, std::uint32_t pitch,
                          std::uint8_t* blocks, std::uint32_t stride, std::uint32_t missingColumns,
                          std::uint32_t missingRows);
void EncodeTwoChannelBlocks(std::uint32_t width, std::uint32_t height, const void* pixels, std::uint32_t pitch,
                            std::uint8_t* blocks, std::uint32_t stride, std::uint32_t missingColumns,
                            std::uint32_t missingRows);

}  // namespace tesk
