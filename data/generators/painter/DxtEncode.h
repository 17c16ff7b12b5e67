#pragma once
// A small block encoder for the generators' ".dds" pictures: RGBA pixels
// into DXT1 (colour only, four-colour blocks) or DXT5 (colour and smooth
// alpha) blocks. Endpoints are the corners of each block's colour box along
// its main direction; every pixel takes the nearest of the block's colours.
// Deterministic, and good enough for painted backgrounds.
#include "engine/image/ImageData.h"

namespace painter {

// An IMAGE_DATA_DXT1 or IMAGE_DATA_DXT5 picture of the same size; blocks
// beyond the picture's edge repeat its last row and column.
tesk::ImageData EncodeDxt(const tesk::ImageData& rgba, bool dxt5);

}  // namespace painter
