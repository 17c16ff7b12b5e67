#pragma once
// Surface tiling: copies a rectangle of a linear surface into the tiled
// layout (32 x 32-element macro tiles with interleaved micro tiles) that
// format codes with the tiled bit describe. Works on elements of 1, 2, 4, 8
// or 16 bytes (a texel, or a block of a block format) and knows no formats.
//
//   MipLevelDesc tiled;                    // from GetMipLevelDesc of a tiled header
//   std::vector<std::uint8_t> out(tiled.levelSize);
//   bool ok = TileSurface(out.data(), tiled.widthInBlocks, tiled.heightInBlocks, nullptr,
//                         linear, linearPitch, nullptr, tiled.bytesPerBlock);
//
// The destination must hold TiledSurfaceBytes(width, height, elementBytes)
// bytes, the size GetMipLevelDesc reports for a tiled level.
#include <cstddef>
#include <cstdint>

#include "engine/image/convert/ConversionTypes.h"

namespace tesk {

// Byte offset of element (x, y) in a tiled surface `width` elements wide.
std::uint64_t TiledElementOffset(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t elementBytes);

// Bytes a tiled surface of `width` x `height` elements spans: rows padded to
// a multiple of 32 elements, 32-row groups.
std::uint64_t TiledSurfaceBytes(std::uint32_t width, std::uint32_t height, std::uint32_t elementBytes);

// Copies `srcRect` (null: the whole destination) of the linear source to
// `dstPoint` (null: {0, 0}) of the tiled destination. Coordinates are in
// elements. Source and destination may be the same buffer (the source is
// then read from a copy); other overlaps are refused.
// Returns false and copies nothing for an element size other than 1, 2, 4,
// 8 or 16, an inverted or negative rectangle or point, a rectangle that does
// not fit the destination at the point or the source pitch, a surface of
// more than 2^30 bytes, or a failed allocation.
bool TileSurface(void* dst, std::uint32_t dstWidth, std::uint32_t dstHeight, const ConversionPoint* dstPoint,
                 const void* src, std::uint32_t srcPitch, const ConversionRect* srcRect, std::uint32_t elementBytes);

}  // namespace tesk
