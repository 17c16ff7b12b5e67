#pragma once
// TextureHeader: the 52-byte description (13 little 32-bit words) of a
// texture's kind, size, format, mip levels and memory size, as the DDS
// writer stores it; MipLevelDesc: one level of it read back.
//
//   TextureHeader h;
//   std::uint32_t bytes = SetUpTextureHeader(256, 256, 1, 0, code, 0, 0, 0, 0, h);
//   if (bytes == 0) { /* size or format the header cannot hold */ }
//   MipLevelDesc level0;
//   GetMipLevelDesc(h, 0, level0);   // row pitch, blocks, level size
//
// Base and mip addresses (words 8 and 12, bits 12-31) are 32-bit values the
// caller gives (the DDS writer gives 0); they are never host pointers. A
// header that is a level of a parent texture names the parent in word 6 in
// the stored form; here the caller passes the parent header along instead.
#include <cstdint>

namespace tesk {

struct TextureHeader {
    std::uint32_t word[13];
};
static_assert(sizeof(TextureHeader) == 52);

// Resource types of a header.
enum TextureResourceType : std::uint32_t {
    RESOURCE_TEXTURE_2D = 3,
    RESOURCE_SURFACE = 4,
    RESOURCE_VOLUME_LEVEL = 16,
    RESOURCE_VOLUME = 17,
    RESOURCE_CUBE = 18,
    RESOURCE_ARRAY = 19,
    RESOURCE_LINE = 20,
};

// MipLevelDesc flags.
inline constexpr std::uint32_t MIP_LEVEL_TILED = 1;
inline constexpr std::uint32_t MIP_LEVEL_PACKED = 2;
inline constexpr std::uint32_t MIP_LEVEL_BORDER = 8;

struct MipLevelDesc {
    std::uint32_t resourceType;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t depth;   // 1 for 2D types; faces or slices for cube and array
    std::uint32_t format;  // TextureFormatCode of the level
    std::uint32_t rowPitch;  // bytes from one row of blocks to the next
    std::uint32_t levelSize;
    std::uint32_t bitsPerElement;
    std::uint32_t widthInBlocks;
    std::uint32_t heightInBlocks;
    std::uint32_t depthInBlocks;
    std::uint32_t bytesPerBlock;
    std::int32_t exponentAdjust;
    std::uint32_t flags;
    std::uint32_t address;  // the level's data address (0 for volume types)
};

// Level description records of the header geometry.
struct SurfaceLevelRecord {
    std::uint32_t format;
    std::uint32_t resourceType;
    std::uint32_t reserved[4];
    std::uint32_t width;
    std::uint32_t height;
};

struct VolumeLevelRecord {
    std::uint32_t format;
    std::uint32_t resourceType;
    std::uint32_t reserved[2];
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t depth;
};

// A 2D texture header (depth 1, packed mip tail when more than one level, no
// border, exponent adjustment 0). `pool` is ignored. Returns base size + mip
// size; 0, with the header cleared, when the format words refuse the size
// (BuildTextureFormatWords). A mip address of 0xFFFFFFFF puts the mips right
// after the base data.
std::uint32_t SetUpTextureHeader(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                 std::uint32_t format, std::uint32_t pool, std::uint32_t baseAddress,
                                 std::uint32_t mipAddress, std::uint32_t pitch, TextureHeader& header,
                                 std::uint32_t* baseSize = nullptr, std::uint32_t* mipSize = nullptr);

// The general form: any resource type BuildTextureFormatWords accepts.
std::uint32_t ComputeTextureHeader(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                   std::uint32_t levels, std::uint32_t usage, std::uint32_t format,
                                   std::uint32_t packedTailMode, std::uint32_t border, std::int32_t exponentAdjust,
                                   std::uint32_t baseAddress, std::uint32_t mipAddress, std::uint32_t pitch,
                                   std::uint32_t resourceType, TextureHeader& header, std::uint32_t* baseSize,
                                   std::uint32_t* mipSize);

// Fills `desc` for one level. Returns the bytes per block (the level size
// for a standalone surface); 0, with `desc` cleared, when the header names a
// parent texture that is not given, or its type is unknown.
std::uint32_t GetMipLevelDesc(const TextureHeader& header, std::uint32_t level, MipLevelDesc& desc,
                              const TextureHeader* parent = nullptr);

void GetLevelPitchAndRows(const TextureHeader& header, std::uint32_t level, std::uint32_t* pitchInTexels,
                          std::uint32_t* rows, bool* tiled, bool* packed);

// The first level that lies in the packed mip tail (0 when the smaller side
// is 16 texels or less).
std::uint32_t GetFirstPackedMipLevel(std::uint32_t width, std::uint32_t height, std::uint32_t border);
// floor(log2(largest side without border)) + 1.
std::uint32_t GetMipLevelCount(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t border);
// The TextureFormatCode a header describes.
std::uint32_t GetFormatCodeFromHeader(const TextureHeader& header);

}  // namespace tesk
