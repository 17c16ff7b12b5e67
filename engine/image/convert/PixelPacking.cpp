/*
 * Builds the per-layout tables that UnpackPixel and QuantizePixel apply once per pixel. These are
 * the field reader and writer for the word size and, for each component, whether its bits are
 * converted from an integer, with scale, bias, bounds, XOR mask and largest code. For normalised
 * fields, the unpack and pack tables are inverses: a code unpacked to a value packs back to the
 * same code. Float layouts skip conversion and carry their bits through as floats.
 */
#include "engine/image/convert/PixelPacking.h"

#include <bit>
#include <limits>


namespace tesk {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// True for a float layout with any 16-bit field, which selects the half-float reader and writer.
bool UsesHalfFloats(const ComponentLayout& layout) {
    if (layout.kind != LAYOUT_FLOAT) return false;
    for (int k = 0; k < 4; ++k)
        if (ComponentFieldBits(layout, k) == 16) return true;
    return false;
}

// 2^n - 1 in 64 bits, as a float.
float FieldMax(std::uint32_t n) { return static_cast<float>((std::uint64_t{1} << n) - 1); }

}  // namespace

std::uint32_t CountLeadingZeros(std::uint32_t value) { return static_cast<std::uint32_t>(std::countl_zero(value)); }

std::array<std::uint32_t, 4> NumberTypesOf(std::uint32_t code) {
    return {NumberTypeOf(code, 0), NumberTypeOf(code, 1), NumberTypeOf(code, 2), NumberTypeOf(code, 3)};
}

UnpackFunction ChooseUnpackFunction(const ComponentLayout& layout) {
    switch (layout.bitsPerWord) {
        case 8: return UnpackComponents8;
        case 16: return UsesHalfFloats(layout) ? UnpackHalfComponents16 : UnpackComponents16;
        case 32: return UsesHalfFloats(layout) ? UnpackHalfComponents32 : UnpackComponents32;
        default: return nullptr;
    }
}

PackFunction ChoosePackFunction(const ComponentLayout& layout) {
    switch (layout.bitsPerWord) {
        case 8: return PackComponents8;
        case 16: return UsesHalfFloats(layout) ? PackHalfComponents16 : PackComponents16;
        case 32: return UsesHalfFloats(layout) ? PackHalfComponents32 : PackComponents32;
        default: return nullptr;
    }
}

UnpackNormalisation GetUnpackNormalisation(const ComponentLayout& layout, bool integerFlag,
                                           const std::array<std::uint32_t, 4>& numberTypes) {
    UnpackNormalisation n;
    for (int k = 0; k < 4; ++k) {
        const std::uint32_t bits = ComponentFieldBits(layout, k);
        if (layout.kind == LAYOUT_FLOAT) {
            n.convertMask[k] = 0;
            n.scale[k] = 1.0f;
            n.bias[k] = 0.0f;
            n.lower[k] = -kInfinity;
            continue;
        }
        n.convertMask[k] = 0xFFFFFFFFu;
        // Absent fields read 0 and, with scale, bias and bound 0, unpack to 0.
        if (bits == 0) {
            n.scale[k] = n.bias[k] = n.lower[k] = 0.0f;
            continue;
        }
        const bool isSigned = numberTypes[k] == COMPONENT_SIGNED || numberTypes[k] == COMPONENT_SIGNED_BIASED;
        if (!isSigned) {
            // For 8 bits, code 255 times 1/255 gives 1.0.
            n.scale[k] = integerFlag ? 1.0f : 1.0f / FieldMax(bits);
            n.bias[k] = 0.0f;
            n.lower[k] = -kInfinity;
            continue;
        }
        // m is 2^(bits - 1). SIGNED fields are XORed with m to turn two's complement into an
        // offset code; SIGNED_BIASED fields already are one. For 8 bits, 0x81 becomes 1 and 1/127
        // - 128/127 = -1.0, while 0x80 gives -128/127, raised to the bound -1.
        const std::uint64_t m = std::uint64_t{1} << (bits - 1);
        if (numberTypes[k] == COMPONENT_SIGNED) n.xorMask[k] = static_cast<std::uint32_t>(m);
        if (integerFlag) {
            n.scale[k] = 1.0f;
            n.lower[k] = -kInfinity;
        } else {
            // A one-bit signed field has m - 1 = 0: its scale is infinite and
            // every value clamps to -1.
            n.scale[k] = m == 1 ? kInfinity : 1.0f / static_cast<float>(m - 1);
            n.lower[k] = -1.0f;
        }
        n.bias[k] = -static_cast<float>(m) * n.scale[k];
    }
    return n;
}

PackNormalisation GetPackNormalisation(const ComponentLayout& layout, bool integerFlag,
                                       const std::array<std::uint32_t, 4>& numberTypes) {
    PackNormalisation n;
    for (int k = 0; k < 4; ++k) {
        const std::uint32_t bits = ComponentFieldBits(layout, k);
        if (layout.kind == LAYOUT_FLOAT) {
            n.convertMask[k] = 0;
            n.scale[k] = 1.0f;
            n.bias[k] = 0.0f;
            n.lower[k] = -kInfinity;
            n.upper[k] = kInfinity;
            continue;
        }
        n.convertMask[k] = 0xFFFFFFFFu;
        if (bits == 0) continue;  // scale, bias, bounds and largest code 0
        // Shifted in 64 bits, so a 32-bit field gets 0xFFFFFFFF.
        n.fieldMax[k] = static_cast<std::uint32_t>((std::uint64_t{1} << bits) - 1);
        const bool isSigned = numberTypes[k] == COMPONENT_SIGNED || numberTypes[k] == COMPONENT_SIGNED_BIASED;
        if (!isSigned) {
            n.scale[k] = integerFlag ? 1.0f : FieldMax(bits);
            n.bias[k] = 0.0f;
            n.lower[k] = 0.0f;
            n.upper[k] = integerFlag ? FieldMax(bits) : 1.0f;
            continue;
        }
        const std::uint64_t m = std::uint64_t{1} << (bits - 1);
        if (numberTypes[k] == COMPONENT_SIGNED) n.xorMask[k] = static_cast<std::uint32_t>(m);
        // This inverts the unpack bias: 8-bit signed -1.0 gives -127 + 128 = 1, which is XORed
        // back to 0x81.
        n.bias[k] = static_cast<float>(m);
        if (integerFlag) {
            n.scale[k] = 1.0f;
            // Integer fields are bounded to plus or minus (m - 1), the same symmetric range as
            // normalised ones.
            n.lower[k] = -static_cast<float>(m - 1);
            n.upper[k] = static_cast<float>(m - 1);
        } else {
            n.scale[k] = static_cast<float>(m - 1);
            n.lower[k] = -1.0f;
            n.upper[k] = 1.0f;
        }
    }
    return n;
}

Float4 GetOneBitRoundingBias(float alphaRef, const ComponentLayout& layout) {
    Float4 bias{};
    for (int k = 0; k < 4; ++k)
        if (ComponentFieldBits(layout, k) == 1) bias[k] = 0.5f - alphaRef;
    return bias;
}

Float4 UIntToFloat4(const Component4& values) {
    Float4 out;
    for (int k = 0; k < 4; ++k) out[k] = static_cast<float>(values[k]);
    return out;
}

}  // namespace tesk
