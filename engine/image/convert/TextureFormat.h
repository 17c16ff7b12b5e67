#pragma once
// TextureFormatCode: the 32-bit word that describes every surface the
// texture conversion touches, and the three tables indexed by its FormatId
// (bits 0-5): bits per element, block size and ComponentLayout.
//
//   std::uint32_t code = 0x1A22AAA6;              // four 32-bit floats
//   std::uint32_t id = FormatIdOf(code);          // 38
//   const ComponentLayout& l = GetComponentLayout(id);
//   std::uint32_t bytes = GetBlockBytes(id);      // 16
//
// Code fields (bit 0 lowest): 0-5 FormatId; 6-7 endian mode (0 native,
// 1 bytes swapped in 16-bit units, 2 bytes reversed in 32-bit units, 3 16-bit
// halves swapped in 32-bit units); 8 tiled; 9-16 four 2-bit component number
// types; 17 unnormalised integer; 18-29 four 3-bit swizzle selectors.
#include <cstdint>

namespace tesk {

inline constexpr std::uint32_t FORMAT_ID_COUNT = 64;
inline constexpr std::uint32_t FORMAT_CODE_TILED = 1u << 8;
inline constexpr std::uint32_t FORMAT_CODE_UNNORMALISED_INTEGER = 1u << 17;

// Codes used by name: the float intermediate of block encoding and the
// intermediate of the two-channel encoders.
inline constexpr std::uint32_t FORMAT_CODE_FLOAT4 = 0x1A22AAA6u;
inline constexpr std::uint32_t FORMAT_CODE_FLOAT2 = 0x2D22AA25u;

// Number type of one component (code bits 9 + 2k).
enum ComponentNumberType : std::uint32_t {
    COMPONENT_UNSIGNED = 0,
    COMPONENT_SIGNED = 1,        // two's complement
    COMPONENT_SIGNED_BIASED = 2, // stored value minus 2^(n-1)
    COMPONENT_GAMMA = 3,         // unsigned on the gamma curve
};

// Swizzle selector values (code bits 18 + 3k). 6 and 7 are not valid.
inline constexpr std::uint32_t SWIZZLE_SELECT_ZERO = 4;
inline constexpr std::uint32_t SWIZZLE_SELECT_ONE = 5;

constexpr std::uint32_t FormatIdOf(std::uint32_t code) { return code & 0x3Fu; }
constexpr std::uint32_t EndianModeOf(std::uint32_t code) { return (code >> 6) & 3u; }
constexpr bool IsTiledCode(std::uint32_t code) { return (code & FORMAT_CODE_TILED) != 0; }
constexpr std::uint32_t NumberTypeOf(std::uint32_t code, int component) {
    return (code >> (9 + 2 * component)) & 3u;
}
constexpr bool IsUnnormalisedInteger(std::uint32_t code) { return (code & FORMAT_CODE_UNNORMALISED_INTEGER) != 0; }
constexpr std::uint32_t SwizzleSelectorOf(std::uint32_t code, int component) {
    return (code >> (18 + 3 * component)) & 7u;
}
// False when any of the four selectors is 6 or 7.
constexpr bool HasValidSwizzle(std::uint32_t code) {
    for (int k = 0; k < 4; ++k)
        if (SwizzleSelectorOf(code, k) > SWIZZLE_SELECT_ONE) return false;
    return true;
}

// Kind of a ComponentLayout.
enum ComponentLayoutKind : std::uint32_t {
    LAYOUT_INTEGER = 0,
    LAYOUT_FLOAT = 1,
    LAYOUT_BLOCK = 2,      // block-compressed or packed: decoded and encoded per block
    LAYOUT_INTEGER_ALT = 3 // read like LAYOUT_INTEGER
};

// How the components of one pixel lie in its storage words. 15 words,
// 60 bytes. A component of mask 0 is absent; its field width is the number
// of bits of (mask >> shift).
struct ComponentLayout {
    std::uint32_t kind;
    std::uint32_t bitsPerPixel;
    std::uint32_t bitsPerWord;  // 8, 16 or 32; 0 when the format has no storage word
    std::uint32_t word[4];      // index of each component's storage word within the pixel
    std::uint32_t mask[4];      // in the word
    std::uint32_t shift[4];
};
static_assert(sizeof(ComponentLayout) == 60);

// Bits of one element: a pixel, or a pixel's share of a block. Like every
// table lookup here it reads only the low 6 bits of the id.
std::uint32_t GetBitsPerElement(std::uint32_t formatId);
// Block width and height of a FormatId (1 x 1, 2 x 1, 4 x 1 or 4 x 4).
// Either output may be null.
void GetBlockSize(std::uint32_t formatId, std::uint32_t* blockWidth, std::uint32_t* blockHeight);
// Bits per element x block width x block height / 8.
std::uint32_t GetBlockBytes(std::uint32_t formatId);
// The layout of a FormatId (ids above 63 use the low 6 bits).
const ComponentLayout& GetComponentLayout(std::uint32_t formatId);
// Field width in bits of component k (0 when absent).
std::uint32_t ComponentFieldBits(const ComponentLayout& layout, int component);
// True when the format has storage words the pixel path can unpack and
// pack: kind 0, 1 or 3 with a word size. Kind 2 is decoded per block.
bool HasStorageWord(std::uint32_t formatId);

}  // namespace tesk
