#pragma once
// ImageFilter: moves the pixels of a box of one surface into a box of
// another, in another format and possibly at another size. It makes a pixel
// codec for each side and tries its methods in a fixed order, the first that
// applies doing the work: a byte copy (same format and size), a row-by-row
// conversion (same size), then the resampling methods of the filter kind
// (none, point, box, linear), with the triangle filter last for any kind.
//
//   ImageFilter filter;
//   ConvertResult r = filter.Apply(dstDesc, srcDesc, IMAGE_FILTER_TRIANGLE | IMAGE_FILTER_DITHER);
//
// Block encoding (CompressSurface) runs it to write block formats. Its
// messages ("Invalid image filter", ...) go to DebugPrint only.
#include <cstdint>
#include <memory>

#include "engine/image/convert/ConvertResult.h"
#include "engine/image/convert/PixelCodec.h"
#include "engine/image/convert/SurfaceDesc.h"

namespace tesk {

// Filter flags: a kind in bits 0-15 and option bits; bits 23-31 must be 0.
inline constexpr std::uint32_t IMAGE_FILTER_NONE = 1;
inline constexpr std::uint32_t IMAGE_FILTER_POINT = 2;
inline constexpr std::uint32_t IMAGE_FILTER_LINEAR = 3;
inline constexpr std::uint32_t IMAGE_FILTER_TRIANGLE = 4;
inline constexpr std::uint32_t IMAGE_FILTER_BOX = 5;
// Linear and triangle filters clamp to the edge in x, y, z (else wrap).
inline constexpr std::uint32_t IMAGE_FILTER_CLAMP_X = 1u << 16;
inline constexpr std::uint32_t IMAGE_FILTER_CLAMP_Y = 1u << 17;
inline constexpr std::uint32_t IMAGE_FILTER_CLAMP_Z = 1u << 18;
// Ordered dithering of the writes (also keeps the box filter off its
// fixed-point routines), error diffusion of the writes.
inline constexpr std::uint32_t IMAGE_FILTER_DITHER = 1u << 19;
inline constexpr std::uint32_t IMAGE_FILTER_DIFFUSION = 1u << 20;
// The source's, the destination's values are gamma-encoded.
inline constexpr std::uint32_t IMAGE_FILTER_SOURCE_GAMMA = 1u << 21;
inline constexpr std::uint32_t IMAGE_FILTER_DESTINATION_GAMMA = 1u << 22;

class ImageFilter {
public:
    ImageFilter() = default;
    ImageFilter(const ImageFilter&) = delete;
    ImageFilter& operator=(const ImageFilter&) = delete;

    // 0, or CONVERT_E_INVALIDCALL for bad flags, CONVERT_E_FAIL for a format
    // without a codec or no method that applies, the codec's result when
    // preparing the conversion fails. The descriptions are taken as given,
    // with the flags' dither, diffusion and gamma options added.
    ConvertResult Apply(const SurfaceDesc& destination, const SurfaceDesc& source, std::uint32_t flags);
    // Deletes both codecs; Apply does it before it returns.
    void Release();

private:
    // Each answers 0 when it did the work, CONVERT_E_FAIL when it does not
    // apply and CONVERT_E_OUTOFMEMORY when memory ran out.
    ConvertResult FilterCopy();
    ConvertResult FilterConvert();
    ConvertResult FilterNone();
    ConvertResult FilterPoint();
    ConvertResult FilterBox2D();
    ConvertResult FilterBox3D();
    ConvertResult FilterLinear2D();
    ConvertResult FilterLinear3D();
    ConvertResult FilterTriangle2D();
    ConvertResult FilterTriangle3D();
    ConvertResult FilterTriangle(bool volume);
    bool BoxFixedPoint();

    std::uint32_t Kind() const { return flags_ & 0xFFFFu; }
    void ClearGammaWhenBoth();

    std::unique_ptr<PixelCodec> source_;
    std::unique_ptr<PixelCodec> destination_;
    std::uint32_t flags_ = 0;
};

}  // namespace tesk
