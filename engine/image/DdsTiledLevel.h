#pragma once
// The engine's own DDS pictures: one level of a texture format code stored
// in the tiled layout and in the code's endian mode, behind a header whose
// four-character field holds the code (tiled bit 0x100 set; no
// four-character code of an ordinary file has that bit).
//
//   // writing: pixels of `image` (gray, gray-alpha, RGB, RGBA) into `code`
//   TiledLevel level;
//   if (!EncodeTiledLevel(image, code, level)) ...   // format or size refused
//   header.SetPitch(level.rowPitch) or header.SetLinearSize(level.bytes.size());
//
//   // reading: back to linear rows (blocks) in native byte order
//   std::vector<std::uint8_t> linear;
//   if (!DecodeTiledLevel(code, width, height, body, bodyBytes, linear)) ...
//
// Both sides size the tiled level by the texture header geometry, so a
// picture whose height is not a multiple of 32 rows is read whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/image/ImageData.h"

namespace tesk {

// The largest side a tiled picture may have (the header's size fields).
inline constexpr std::uint32_t kMaxTiledPictureSide = 8192;

struct TiledLevel {
    std::vector<std::uint8_t> bytes;  // the whole tiled level
    std::uint32_t rowPitch = 0;       // bytes from one row of elements to the next
};

// True when a four-character field names a tiled texture format code.
constexpr bool IsTiledFormatField(std::uint32_t fourCC) { return (fourCC & 0x100u) != 0; }

// Bytes of the tiled level of `code` at `width` x `height`; 0 when the
// header geometry refuses the size or the format.
std::size_t TiledLevelBytes(std::uint32_t code, std::uint32_t width, std::uint32_t height);

// Converts the pixels of a gray, gray-alpha or RGBA picture (`sourceCode`
// describes its bytes) into `targetCode` (tiled bit set) and tiles them.
// False, with `level` untouched, when the conversion fails (its result in
// `result` when given), the picture is empty, larger than
// kMaxTiledPictureSide on a side, or shorter than its pixels.
bool EncodeTiledLevel(const ImageData& image, std::uint32_t sourceCode, std::uint32_t targetCode, TiledLevel& level,
                      std::int32_t* result = nullptr);

// Untiles the level of `code` (tiled bit set) at `width` x `height` from
// `stored` and restores native byte order: `linear` gets the rows of pixels
// (or of 4 x 4 blocks) without padding. False when `storedBytes` is shorter
// than the tiled level or the size or format is refused.
bool DecodeTiledLevel(std::uint32_t code, std::uint32_t width, std::uint32_t height, const std::uint8_t* stored,
                      std::size_t storedBytes, std::vector<std::uint8_t>& linear);

}  // namespace tesk
