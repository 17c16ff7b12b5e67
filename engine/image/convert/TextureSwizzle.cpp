/*
 * Turns the swizzle selectors of a format code into index tables and applies them to float pixels,
 * both for reading stored components into x, y, z, w and for writing them back.
 */
#include "engine/image/convert/TextureSwizzle.h"

#include "engine/image/convert/TextureFormat.h"

namespace tesk {

Swizzle BuildSourceSwizzle(std::uint32_t code) {
    Swizzle s{};
    for (int k = 0; k < 4; ++k) s.select[k] = static_cast<std::uint8_t>(SwizzleSelectorOf(code, k));
    return s;
}

Swizzle BuildDestinationSwizzle(std::uint32_t code) {
    Swizzle s{{SWIZZLE_SELECT_ZERO, SWIZZLE_SELECT_ZERO, SWIZZLE_SELECT_ZERO, SWIZZLE_SELECT_ZERO}};
    for (int k = 0; k < 4; ++k) {
        const std::uint32_t j = SwizzleSelectorOf(code, k);
        // Constant selectors (4 and above) name no stored component and are skipped, so that slot
        // stays zero.
        if (j < 4) s.select[j] = static_cast<std::uint8_t>(k);
    }
    return s;
}

FloatPixel ApplySwizzle(const FloatPixel& p, const Swizzle& s) {
    const float v[8] = {p.x, p.y, p.z, p.w, 0.0f, 1.0f, 0.0f, 0.0f};
    // Masking with 7 keeps every index inside the eight-value table.
    return FloatPixel{v[s.select[0] & 7], v[s.select[1] & 7], v[s.select[2] & 7], v[s.select[3] & 7]};
}

}  // namespace tesk
