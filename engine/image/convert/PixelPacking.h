#pragma once
// Reading a plain pixel into four floats and writing four floats back as a
// pixel, by the pixel's ComponentLayout: the raw fields, their mapping to
// values (normalisation: unsigned fields to [0, 1], signed ones to [-1, 1],
// or kept as integers when the code's unnormalised-integer bit is set) and
// the way back (clamp, scale, round half away from zero, pack).
//
//   const ComponentLayout& l = GetComponentLayout(FormatIdOf(code));
//   UnpackNormalisation un = GetUnpackNormalisation(l, IsUnnormalisedInteger(code), NumberTypesOf(code));
//   FloatPixel p = UnpackPixel(src, l, ChooseUnpackFunction(l), un);
//   PackNormalisation pn = GetPackNormalisation(l, integerFlag, types);
//   QuantizePixel(dst, p, l, ChoosePackFunction(l), pn);
//
// Components are handled as arrays of four; the rounding is that of single
// precision throughout.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/image/convert/ConversionTypes.h"
#include "engine/image/convert/HalfFloat.h"
#include "engine/image/convert/TextureFormat.h"

namespace tesk {

// The per-pixel functions below run once a pixel on the conversion's row
// loops: forced inline there, where the compiler would otherwise keep a call.
#if defined(__GNUC__)
#define TESK_PIXEL_INLINE inline __attribute__((always_inline))
#else
#define TESK_PIXEL_INLINE inline
#endif

using Component4 = std::array<std::uint32_t, 4>;
using Float4 = std::array<float, 4>;

// Leading zero bits of `value`; 32 for 0.
std::uint32_t CountLeadingZeros(std::uint32_t value);

// The four number types of a code (bits 9-16).
std::array<std::uint32_t, 4> NumberTypesOf(std::uint32_t code);

// Reads the four raw fields (word[index] & mask) >> shift of one pixel;
// absent components read 0. The half variants turn each field, a 16-bit
// float, into the bits of a 32-bit float.
using UnpackFunction = void (*)(Component4& out, const std::uint8_t* pixel, const ComponentLayout& layout);
// ORs each value, shifted and masked, into its storage word.
using PackFunction = void (*)(std::uint8_t* pixel, const Component4& values, const ComponentLayout& layout);

namespace pixel_detail {

template <typename Word>
TESK_PIXEL_INLINE Word ReadWord(const std::uint8_t* pixel, std::uint32_t index) {
    Word w;
    std::memcpy(&w, pixel + static_cast<std::size_t>(index) * sizeof(Word), sizeof(Word));
    return w;
}

template <typename Word>
TESK_PIXEL_INLINE void OrWord(std::uint8_t* pixel, std::uint32_t index, std::uint32_t bits) {
    Word w = ReadWord<Word>(pixel, index);
    w = static_cast<Word>(w | static_cast<Word>(bits));
    std::memcpy(pixel + static_cast<std::size_t>(index) * sizeof(Word), &w, sizeof(Word));
}

// The pixel's storage words are read (and written) once each.
template <typename Word>
inline std::uint32_t WordCount(const ComponentLayout& layout) {
    const std::uint32_t n = layout.bitsPerPixel / (8 * sizeof(Word));
    return n < 4 ? n : 4;
}

template <typename Word>
TESK_PIXEL_INLINE void Unpack(Component4& out, const std::uint8_t* pixel, const ComponentLayout& layout) {
    if (layout.bitsPerPixel == 8 * sizeof(Word)) {  // one storage word, the common case
        const std::uint32_t word = ReadWord<Word>(pixel, 0);
        for (int k = 0; k < 4; ++k) out[k] = (word & layout.mask[k]) >> layout.shift[k];
        return;
    }
    std::uint32_t words[4] = {};
    for (std::uint32_t i = 0, n = WordCount<Word>(layout); i < n; ++i) words[i] = ReadWord<Word>(pixel, i);
    for (int k = 0; k < 4; ++k) out[k] = (words[layout.word[k] & 3] & layout.mask[k]) >> layout.shift[k];
}

template <typename Word>
TESK_PIXEL_INLINE void Pack(std::uint8_t* pixel, const Component4& values, const ComponentLayout& layout) {
    if (layout.bitsPerPixel == 8 * sizeof(Word)) {
        std::uint32_t word = 0;
        for (int k = 0; k < 4; ++k) word |= (values[k] << layout.shift[k]) & layout.mask[k];
        OrWord<Word>(pixel, 0, word);
        return;
    }
    std::uint32_t words[4] = {};
    for (int k = 0; k < 4; ++k) words[layout.word[k] & 3] |= (values[k] << layout.shift[k]) & layout.mask[k];
    for (std::uint32_t i = 0, n = WordCount<Word>(layout); i < n; ++i) OrWord<Word>(pixel, i, words[i]);
}

template <typename Word>
inline void UnpackHalf(Component4& out, const std::uint8_t* pixel, const ComponentLayout& layout) {
    Unpack<Word>(out, pixel, layout);
    for (auto& v : out) v = HalfToFloatBits(static_cast<std::uint16_t>(v));
}

template <typename Word>
inline void PackHalf(std::uint8_t* pixel, const Component4& values, const ComponentLayout& layout) {
    Component4 halves;
    for (int k = 0; k < 4; ++k) halves[k] = FloatBitsToHalf(values[k]);
    Pack<Word>(pixel, halves, layout);
}

}  // namespace pixel_detail

// Defined inline so that the conversion's row loops compile them in place.
TESK_PIXEL_INLINE void UnpackComponents8(Component4& out, const std::uint8_t* pixel, const ComponentLayout& layout) {
    pixel_detail::Unpack<std::uint8_t>(out, pixel, layout);
}
TESK_PIXEL_INLINE void UnpackComponents16(Component4& out, const std::uint8_t* pixel, const ComponentLayout& layout) {
    pixel_detail::Unpack<std::uint16_t>(out, pixel, layout);
}
TESK_PIXEL_INLINE void UnpackComponents32(Component4& out, const std::uint8_t* pixel, const ComponentLayout& layout) {
    pixel_detail::Unpack<std::uint32_t>(out, pixel, layout);
}
inline void UnpackHalfComponents16(Component4& out, const std::uint8_t* pixel, const ComponentLayout& layout) {
    pixel_detail::UnpackHalf<std::uint16_t>(out, pixel, layout);
}
inline void UnpackHalfComponents32(Component4& out, const std::uint8_t* pixel, const ComponentLayout& layout) {
    pixel_detail::UnpackHalf<std::uint32_t>(out, pixel, layout);
}
TESK_PIXEL_INLINE void PackComponents8(std::uint8_t* pixel, const Component4& values, const ComponentLayout& layout) {
    pixel_detail::Pack<std::uint8_t>(pixel, values, layout);
}
TESK_PIXEL_INLINE void PackComponents16(std::uint8_t* pixel, const Component4& values, const ComponentLayout& layout) {
    pixel_detail::Pack<std::uint16_t>(pixel, values, layout);
}
TESK_PIXEL_INLINE void PackComponents32(std::uint8_t* pixel, const Component4& values, const ComponentLayout& layout) {
    pixel_detail::Pack<std::uint32_t>(pixel, values, layout);
}
inline void PackHalfComponents16(std::uint8_t* pixel, const Component4& values, const ComponentLayout& layout) {
    pixel_detail::PackHalf<std::uint16_t>(pixel, values, layout);
}
inline void PackHalfComponents32(std::uint8_t* pixel, const Component4& values, const ComponentLayout& layout) {
    pixel_detail::PackHalf<std::uint32_t>(pixel, values, layout);
}

// By word size: 8 bits the 8-bit function; 16 and 32 the half-float one when
// the layout is a float layout with a component exactly 16 bits wide, else
// the plain one. Null for any other word size (no storage word).
UnpackFunction ChooseUnpackFunction(const ComponentLayout& layout);
PackFunction ChoosePackFunction(const ComponentLayout& layout);

struct UnpackNormalisation {
    Component4 convertMask{};  // all ones: an integer turned into a float; 0: the bits are a float
    Float4 scale{};
    Float4 bias{};             // already multiplied by the scale
    Float4 lower{};
    Component4 xorMask{};
};

struct PackNormalisation {
    Component4 convertMask{};
    Float4 scale{};
    Float4 bias{};
    Float4 lower{};
    Float4 upper{};
    Component4 xorMask{};
    // Largest code of each converted field (2^n - 1): the rounded integer is
    // kept inside the field, so that neither 1.0 in a 32-bit field (2^32)
    // nor a one-bit field's threshold bias (-1 for 0 under alphaRef 1) wraps
    // around to the opposite end.
    Component4 fieldMax{};
};

UnpackNormalisation GetUnpackNormalisation(const ComponentLayout& layout, bool integerFlag,
                                           const std::array<std::uint32_t, 4>& numberTypes);
PackNormalisation GetPackNormalisation(const ComponentLayout& layout, bool integerFlag,
                                       const std::array<std::uint32_t, 4>& numberTypes);

// Component k = 0.5 - alphaRef where component k is one bit wide, else 0:
// added to the pack bias, it makes a one-bit field 1 exactly when its value
// reaches alphaRef.
Float4 GetOneBitRoundingBias(float alphaRef, const ComponentLayout& layout);

// Four unsigned integers as floats.
Float4 UIntToFloat4(const Component4& values);

namespace pixel_detail {

// `s` rounded half away from zero to a 64-bit integer. The half is added in
// double precision, where it is exact for every float below 2^52: in single
// precision s + 0.5 itself rounds (to even) once s reaches 2^23, which would
// store odd codes of 24-bit fields one too high. Out-of-range values
// saturate and NaN gives 0 (only a caller's odd alphaRef reaches them).
inline std::int64_t RoundToInt64(float s) {
    // Below 2^22 the half is exact in single precision too, and cheaper.
    if (s > -4194304.0f && s < 4194304.0f) return static_cast<std::int32_t>(s >= 0.0f ? s + 0.5f : s - 0.5f);
    if (s > -4.0e18f && s < 4.0e18f)
        return static_cast<std::int64_t>(s >= 0.0f ? static_cast<double>(s) + 0.5 : static_cast<double>(s) - 0.5);
    if (s >= 4.0e18f) return INT64_MAX;
    if (s <= -4.0e18f) return INT64_MIN;
    return 0;  // NaN
}

// Zeroes the `bytes` bytes of one pixel; the usual sizes as single stores.
TESK_PIXEL_INLINE void ClearPixel(std::uint8_t* pixel, std::uint32_t bytes) {
    static constexpr std::uint8_t kZero[16] = {};
    switch (bytes) {
        case 1: pixel[0] = 0; break;
        case 2: std::memcpy(pixel, kZero, 2); break;
        case 4: std::memcpy(pixel, kZero, 4); break;
        case 8: std::memcpy(pixel, kZero, 8); break;
        case 16: std::memcpy(pixel, kZero, 16); break;
        default: std::memcpy(pixel, kZero, bytes < 16 ? bytes : 16); break;
    }
}

}  // namespace pixel_detail

// UnpackPixel and QuantizePixel run once a pixel; they are inline so that
// the conversion's row loops compile them in place.

#if defined(__SSE2__)

namespace pixel_detail {

inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
inline __m128 Load(const Float4& v) { return _mm_loadu_ps(v.data()); }
inline __m128i Load(const Component4& v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v.data())); }

// Unsigned 32-bit integers to the nearest floats: the high and low halves
// convert exactly, and their sum rounds once.
inline __m128 UnsignedToFloat(__m128i v) {
    const __m128 high = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(v, 16)), _mm_set1_ps(65536.0f));
    const __m128 low = _mm_cvtepi32_ps(_mm_and_si128(v, _mm_set1_epi32(0xFFFF)));
    return _mm_add_ps(high, low);
}

}  // namespace pixel_detail

#endif

#if defined(__SSE2__)
// UnpackPixel's steps after reading the raw fields, four-wide.
TESK_PIXEL_INLINE FloatPixel NormalisePixel(__m128i fields, const UnpackNormalisation& norm) {
    using namespace pixel_detail;
    const __m128i bits = _mm_xor_si128(fields, Load(norm.xorMask));
    const __m128 c = Select(_mm_castsi128_ps(Load(norm.convertMask)), UnsignedToFloat(bits), _mm_castsi128_ps(bits));
    const __m128 v = _mm_add_ps(_mm_mul_ps(c, Load(norm.scale)), Load(norm.bias));
    const __m128 lower = Load(norm.lower);
    FloatPixel out;
    static_assert(sizeof(FloatPixel) == 16);
    _mm_storeu_ps(&out.x, Select(_mm_cmpgt_ps(v, lower), v, lower));  // a NaN becomes the lower bound
    return out;
}
#endif

// The pixel's four values: raw fields, XOR mask, to float where the convert
// mask is set (else the bits are a float), scale and bias, lower bound (a
// NaN becomes the lower bound). Four-wide where the target has SSE2.
TESK_PIXEL_INLINE FloatPixel UnpackPixel(const std::uint8_t* pixel, const ComponentLayout& layout, UnpackFunction unpack,
                              const UnpackNormalisation& norm) {
    Component4 raw;
    unpack(raw, pixel, layout);
#if defined(__SSE2__)
    using namespace pixel_detail;
    return NormalisePixel(Load(raw), norm);
#else
    float value[4];
    for (int k = 0; k < 4; ++k) {
        const std::uint32_t bits = raw[k] ^ norm.xorMask[k];
        const float c = norm.convertMask[k] ? static_cast<float>(bits) : std::bit_cast<float>(bits);
        const float v = c * norm.scale[k] + norm.bias[k];
        value[k] = v > norm.lower[k] ? v : norm.lower[k];
    }
    return {value[0], value[1], value[2], value[3]};
#endif
}

// Clears the pixel's bytes (bits per pixel / 8) and writes `value`.
// Components whose convert mask is set are clamped, scaled, rounded half
// away from zero (through a 64-bit integer) and kept within their field;
// the others store the bits of the scaled float. Four-wide where the target
// has SSE2 and every rounded value lies below 2^22 (where single precision
// rounds exactly), one component at a time otherwise.
TESK_PIXEL_INLINE void QuantizePixel(std::uint8_t* pixel, const FloatPixel& value, const ComponentLayout& layout,
                          PackFunction pack, const PackNormalisation& norm) {
    Component4 stored;
#if defined(__SSE2__)
    using namespace pixel_detail;
    __m128 v = _mm_loadu_ps(&value.x);
    const __m128 lower = Load(norm.lower), upper = Load(norm.upper);
    v = Select(_mm_cmplt_ps(v, lower), lower, v);
    v = Select(_mm_cmple_ps(v, upper), v, upper);  // a NaN becomes the upper bound
    const __m128 s = _mm_add_ps(_mm_mul_ps(v, Load(norm.scale)), Load(norm.bias));
    const __m128i convert = Load(norm.convertMask);
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), s);
    const __m128 small = _mm_cmplt_ps(magnitude, _mm_set1_ps(4194304.0f));
    if ((_mm_movemask_ps(_mm_andnot_ps(small, _mm_castsi128_ps(convert))) & 15) == 0) {
        const __m128 half = Select(_mm_cmpge_ps(s, _mm_setzero_ps()), _mm_set1_ps(0.5f), _mm_set1_ps(-0.5f));
        __m128i i = _mm_cvttps_epi32(_mm_add_ps(s, half));
        i = _mm_and_si128(i, _mm_cmpgt_epi32(i, _mm_setzero_si128()));  // below 0: 0
        // Signed compares: largest codes of 2^31 and more cannot be passed here.
        __m128i fieldMax = Load(norm.fieldMax);
        fieldMax = Select(_mm_cmplt_epi32(fieldMax, _mm_setzero_si128()), _mm_set1_epi32(0x7FFFFFFF), fieldMax);
        i = Select(_mm_cmpgt_epi32(i, fieldMax), fieldMax, i);
        const __m128i c = Select(convert, i, _mm_castps_si128(s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(stored.data()), _mm_xor_si128(c, Load(norm.xorMask)));
        ClearPixel(pixel, layout.bitsPerPixel / 8);
        pack(pixel, stored, layout);
        return;
    }
#endif
    const float in[4] = {value.x, value.y, value.z, value.w};
    for (int k = 0; k < 4; ++k) {
        float v1 = in[k] < norm.lower[k] ? norm.lower[k] : in[k];
        v1 = v1 <= norm.upper[k] ? v1 : norm.upper[k];  // a NaN becomes the upper bound
        const float s1 = v1 * norm.scale[k] + norm.bias[k];
        std::uint32_t c;
        if (norm.convertMask[k]) {
            const std::int64_t i = pixel_detail::RoundToInt64(s1);
            c = i <= 0 ? 0u : i >= norm.fieldMax[k] ? norm.fieldMax[k] : static_cast<std::uint32_t>(i);
        } else {
            c = std::bit_cast<std::uint32_t>(s1);
        }
        stored[k] = c ^ norm.xorMask[k];
    }
    pixel_detail::ClearPixel(pixel, layout.bitsPerPixel / 8);
    pack(pixel, stored, layout);
}

}  // namespace tesk
