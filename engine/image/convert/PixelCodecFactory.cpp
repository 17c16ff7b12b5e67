// CreatePixelCodec: picks the codec class by texture format code.
#include <new>

#include "engine/image/convert/BlockPixelCodec.h"
#include "engine/image/convert/PackedPixelCodec.h"
#include "engine/image/convert/PairPixelCodec.h"
#include "engine/image/convert/PixelCodec.h"

namespace tesk {

std::unique_ptr<PixelCodec> CreatePixelCodec(const SurfaceDesc& desc) {
    const SurfaceBox& b = desc.box;
    // The extents are computed unsigned in the constructor, so an inverted box is refused before
    // any codec is built.
    if (b.right < b.left || b.bottom < b.top || b.back < b.front) return nullptr;

    std::unique_ptr<PixelCodec> codec;
    // The first match wins: packed layouts, then pairs, then blocks; an unknown format leaves
    // codec null.
    if (const PackedLayout* layout = FindPackedLayout(desc.format)) {
        codec.reset(new (std::nothrow) PackedPixelCodec(desc, *layout));
    } else if (PairPixelCodec::Handles(desc.format)) {
        codec.reset(new (std::nothrow) PairPixelCodec(desc));
    } else if (BlockPixelCodec::Handles(desc.format)) {
        codec.reset(new (std::nothrow) BlockPixelCodec(desc));
    }
    // Valid() catches a failed allocation in a constructor; unique_ptr frees that codec.
    if (!codec || !codec->Valid()) return nullptr;
    if (desc.keyColor != 0) codec->QuantizeKeyColor();
    return codec;
}

}  // namespace tesk
