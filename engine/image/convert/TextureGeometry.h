#pragma once
// The format words of a TextureHeader and the geometry rules behind them:
// how a level's dimensions are padded for the tiled and the linear layouts,
// how big each level and the mip chain are (4096-byte pages, packed mip
// tail), and the level description records.
//
//   TextureHeader h{};
//   std::uint32_t base = 0, mips = 0;
//   if (!BuildTextureFormatWords(RESOURCE_TEXTURE_2D, 256, 256, 1, 1, 0, code, 2, 0, 0, 0, h, &base, &mips))
//       { /* type or size the header cannot hold */ }
//
// Dimension field (word 12 bits 9-10): 0 line, 1 2D, 2 volume, 3 cube.
#include <cstdint>

#include "engine/image/convert/TextureHeader.h"

namespace tesk {

// Largest sizes the header's size fields hold (border included).
inline constexpr std::uint32_t MAX_LINE_WIDTH = 1u << 24;
inline constexpr std::uint32_t MAX_2D_SIZE = 1u << 13;
inline constexpr std::uint32_t MAX_VOLUME_WIDTH = 1u << 11;
inline constexpr std::uint32_t MAX_VOLUME_HEIGHT = 1u << 11;
inline constexpr std::uint32_t MAX_VOLUME_DEPTH = 1u << 10;
inline constexpr std::uint32_t MAX_SLICES = 1u << 6;

// Word 0 bits 0-3, refined by the dimension field and the array bit; a
// surface that is a level of a volume (word 0 bit 30, `parent` of dimension
// 2) is RESOURCE_VOLUME_LEVEL.
std::uint32_t GetResourceType(const TextureHeader& header, const TextureHeader* parent = nullptr);

// Fills the format words (0, 1, 2, 5, 6 and 7-12 as far as they are not
// addresses) of a cleared header. Accepts types 3, 17, 18, 19 and 20.
// Returns false and leaves the header unchanged for another type, a zero
// size, a size its fields cannot hold, a border texture narrower than 3
// texels on a side, more than 16 levels, or a row pitch (bytes per pixel
// row; 0: from the width) shorter than a row or not one the layout keeps.
bool BuildTextureFormatWords(std::uint32_t resourceType, std::uint32_t width, std::uint32_t height,
                             std::uint32_t depth, std::uint32_t levels, std::uint32_t usage, std::uint32_t format,
                             std::uint32_t packedTailMode, std::uint32_t border, std::int32_t exponentAdjust,
                             std::uint32_t pitch, TextureHeader& header, std::uint32_t* baseSize,
                             std::uint32_t* mipSize);

// Returns the level count; reports the padded width, base size and mip size.
std::uint32_t ComputeTextureSizes(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                  std::uint32_t levels, std::uint32_t formatId, std::uint32_t dimension, bool tiled,
                                  bool packedTail, std::uint32_t border, std::int32_t exponentAdjust,
                                  std::uint32_t pitch, std::uint32_t* paddedWidth, std::uint32_t* baseSize,
                                  std::uint32_t* mipSize);

// Pads the dimensions in place; returns the bytes of one level.
std::uint32_t PadTiledDimensions(std::uint32_t* width, std::uint32_t* height, std::uint32_t* depth,
                                 std::uint32_t bitsPerTexel, std::uint32_t formatId, std::uint32_t dimension,
                                 bool tiled);

void GetBaseDimensions(const TextureHeader& header, std::uint32_t* width, std::uint32_t* height,
                       std::uint32_t* depth);

void GetLevelLayout(const TextureHeader& header, std::uint32_t level, std::uint32_t* width, std::uint32_t* height,
                    std::uint32_t* depth, std::uint32_t* rowPitch, std::uint32_t* levelBytes);

void DescribeSurfaceLevel(const TextureHeader& header, std::uint32_t level, SurfaceLevelRecord& out);
void DescribeVolumeLevel(const TextureHeader& header, std::uint32_t level, VolumeLevelRecord& out);
// False when the header is a level of a parent texture and `parent` is null.
bool DescribeSurfaceHeader(const TextureHeader& header, SurfaceLevelRecord& out,
                           const TextureHeader* parent = nullptr);
bool DescribeVolumeLevelHeader(const TextureHeader& header, VolumeLevelRecord& out, const TextureHeader* parent);

}  // namespace tesk
