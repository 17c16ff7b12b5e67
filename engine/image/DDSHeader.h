#pragma once
// DDSHeader: the 128 bytes at the start of a DDS file (the magic "DDS " and
// the 124-byte header), all unsigned 32-bit little-endian words, read and
// written field by field. The pixel-format field names either a block
// format by four-character code ("DXT1", "DXT3", "DXT5"), an uncompressed
// layout by bit masks, or one of the engine's texture format codes.
//
//   DDSHeader header;
//   header.SetWidth(256); header.SetHeight(128);
//   header.SetFourCC(kFourCCDXT5); header.SetLinearSize(256 * 128);
//   std::vector<std::uint8_t> bytes; WriteDDSHeader(bytes, header);
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/image/ImageData.h"

namespace tesk {

constexpr std::uint32_t kDDSMagic = 0x20534444;   // "DDS "
constexpr std::uint32_t kFourCCDXT1 = 0x31545844;
constexpr std::uint32_t kFourCCDXT3 = 0x33545844;
constexpr std::uint32_t kFourCCDXT5 = 0x35545844;
constexpr std::size_t kDDSHeaderBytes = 128;

// Header flags and pixel-format flags.
constexpr std::uint32_t kDDSFlagHeight = 0x2, kDDSFlagWidth = 0x4, kDDSFlagPitch = 0x8, kDDSFlagLinearSize = 0x80000;
constexpr std::uint32_t kDDPFAlphaPixels = 0x1, kDDPFFourCC = 0x4, kDDPFRGB = 0x40;

struct DDSHeader {
    std::uint32_t magic = kDDSMagic;
    std::uint32_t size = 124;
    std::uint32_t flags = 0x1001;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::uint32_t pitchOrLinearSize = 0;
    std::uint32_t depth = 0;
    std::uint32_t mipMapCount = 0;
    std::uint32_t reserved1[11] = {};
    std::uint32_t pfSize = 32;
    std::uint32_t pfFlags = 0;
    std::uint32_t pfFourCC = 0;
    std::uint32_t pfBitsPerPixel = 0;
    std::uint32_t pfRedMask = 0;
    std::uint32_t pfGreenMask = 0;
    std::uint32_t pfBlueMask = 0;
    std::uint32_t pfAlphaMask = 0;
    std::uint32_t caps = 0x1000;
    std::uint32_t caps2 = 0;
    std::uint32_t caps3 = 0;
    std::uint32_t caps4 = 0;
    std::uint32_t reserved2 = 0;

    void SetWidth(std::uint32_t w) { width = w, flags |= kDDSFlagWidth; }
    void SetHeight(std::uint32_t h) { height = h, flags |= kDDSFlagHeight; }
    void SetLinearSize(std::uint32_t s) { pitchOrLinearSize = s, flags = (flags | kDDSFlagLinearSize) & ~kDDSFlagPitch; }
    void SetPitch(std::uint32_t p) { pitchOrLinearSize = p, flags = (flags | kDDSFlagPitch) & ~kDDSFlagLinearSize; }
    // A texture format code in the four-character field.
    void SetFormatCode(std::uint32_t code);
    // A four-character code ("DXT1" ...) with its flag.
    void SetFourCC(std::uint32_t fourCC) { pfFlags = kDDPFFourCC, pfFourCC = fourCC; }

    // The texture format code the pixel format stands for, or -1:
    // "DXT1"/"DXT3"/"DXT5" give 0x1A200152/3/4, another four-character
    // value is taken as the code itself, RGB with alpha pixels 0x1A200186,
    // 8-bit alpha 0x04900102.
    std::int64_t GetFormatCode() const;
};

// The pixel format of a texture format code (IMAGE_DATA_INVALID for any
// code without one, -1 included).
ImageDataType GetImageDataTypeOfFormatCode(std::int64_t code);

// Reads the 128 header bytes; false when fewer are given.
bool ReadDDSHeader(const std::uint8_t* data, std::size_t size, DDSHeader& header);
// Appends the 128 header bytes.
void WriteDDSHeader(std::vector<std::uint8_t>& out, const DDSHeader& header);

}  // namespace tesk
