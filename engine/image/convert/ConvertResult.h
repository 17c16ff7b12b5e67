#pragma once
// Result codes of the texture conversion functions (engine/image/convert).
// They are 32-bit values; a negative value is a failure. The conversion
// functions never throw: every failure comes back as one of these.
//
//   ConvertResult r = ConvertSurface(...);
//   if (ConvertFailed(r)) { ... }
#include <cstdint>

namespace tesk {

using ConvertResult = std::int32_t;

inline constexpr ConvertResult CONVERT_OK = 0;
// A format (or a swizzle selector) that the conversion does not handle.
inline constexpr ConvertResult CONVERT_E_NOTIMPL = static_cast<ConvertResult>(0x80004001u);
// A failure of the filter stage of block encoding.
inline constexpr ConvertResult CONVERT_E_FAIL = static_cast<ConvertResult>(0x80004005u);
// A temporary buffer could not be allocated.
inline constexpr ConvertResult CONVERT_E_OUTOFMEMORY = static_cast<ConvertResult>(0x8007000Eu);
// A rectangle, point or size that does not fit the surfaces.
inline constexpr ConvertResult CONVERT_E_INVALIDARG = static_cast<ConvertResult>(0x80070057u);
// The filter stage of block encoding was given a call it cannot carry out.
inline constexpr ConvertResult CONVERT_E_INVALIDCALL = static_cast<ConvertResult>(0x8876086Cu);

constexpr bool ConvertFailed(ConvertResult r) { return r < 0; }
constexpr bool ConvertSucceeded(ConvertResult r) { return r >= 0; }

}  // namespace tesk
