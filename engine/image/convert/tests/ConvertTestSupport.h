#pragma once
// Format codes built field by field for the conversion tests, so a test
// names what it converts (FormatId, endian mode, number types, integer flag,
// swizzle) instead of a bare 32-bit word.
//
//   std::uint32_t code = MakeCode(6, 0, {0, 0, 0, 0});   // 8:8:8:8 unsigned
#include <array>
#include <cstdint>

namespace tesk::testing {

inline constexpr std::array<std::uint32_t, 4> kIdentitySwizzle{0, 1, 2, 3};

constexpr std::uint32_t MakeCode(std::uint32_t id, std::uint32_t endian, std::array<std::uint32_t, 4> types,
                                 bool integerFlag = false,
                                 std::array<std::uint32_t, 4> swizzle = kIdentitySwizzle) {
    std::uint32_t code = id | (endian << 6) | (integerFlag ? 1u << 17 : 0u);
    for (int k = 0; k < 4; ++k) code |= types[k] << (9 + 2 * k);
    for (int k = 0; k < 4; ++k) code |= swizzle[k] << (18 + 3 * k);
    return code;
}

constexpr std::uint32_t MakeCode(std::uint32_t id, std::uint32_t type = 0) {
    return MakeCode(id, 0, {type, type, type, type});
}

}  // namespace tesk::testing
