#pragma once
// Decodes DXT1, DXT3 and DXT5 block data into RGBA bytes (rows top to
// bottom). The graphics device uses it where the GL driver has no S3TC
// textures, and the texture upload uses it to pad block pictures whose size
// the device does not take as it is.
//
//   std::vector<std::uint8_t> rgba = DecodeDxt(blocks, size, IMAGE_DATA_DXT5, 64, 32);
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/image/ImageData.h"

namespace tesk {

// `width` x `height` pixels of RGBA from blocks of `type` (a DXT format,
// tiled or not) stored row of blocks by row of blocks; missing blocks (data
// too short) decode as transparent black. Another type gives an empty vector.
std::vector<std::uint8_t> DecodeDxt(const std::uint8_t* blocks, std::size_t size, ImageDataType type,
                                    std::uint32_t width, std::uint32_t height);

// One 4 x 4 block into 16 RGBA pixels (64 bytes).
void DecodeDxtBlock(const std::uint8_t* block, ImageDataType type, std::uint8_t out[64]);

}  // namespace tesk
