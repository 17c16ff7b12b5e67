// Fuzz target: the DDS writer. A fuzzed picture (type, size, pixel bytes)
// is written and, when the writer accepts it, read back by the DDS reader.
// Promises checked: a refused picture leaves the output untouched; gray and
// gray-alpha pictures read back exactly; RGB and RGBA read back as DXT1 or
// DXT3 blocks covering the picture; block pictures read back as written;
// the file is exactly a header and its level; nothing stays allocated.
//
// Input: 1 byte type (0-12, others taken modulo 13), 2 bytes width and 2
// bytes height (little-endian, low 8 bits used; the top bit of the width asks for a picture
// 8190-8193 pixels wide and at most 2 rows), then the pixel bytes, repeated
// to fill the picture unless the width's bit 14 asks for them as they are
// (short of the picture, say).

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/image/DDSHeader.h"
#include "engine/image/DdsTiledLevel.h"
#include "engine/image/ImageCodecs.h"
#include "engine/image/convert/ConversionAlloc.h"
#include "fuzz/support/FuzzSupport.h"

using namespace tesk;

namespace {

std::uint16_t Take16(const std::uint8_t* data, std::size_t size, std::size_t at) {
    return static_cast<std::uint16_t>((at < size ? data[at] : 0) | (at + 1 < size ? data[at + 1] << 8 : 0));
}

std::size_t PictureBytes(ImageDataType type, std::uint32_t w, std::uint32_t h) {
    if (IsBlockCompressed(type)) return std::size_t{BlockBytes(type)} * ((w + 3) / 4) * ((h + 3) / 4);
    const std::uint32_t bpp = BytesPerPixelOf(type);
    return std::size_t{bpp ? bpp : 2} * w * h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputScope scope;
    if (size < 5) return 0;
    const auto type = static_cast<ImageDataType>(data[0] % 13);
    const std::uint16_t wField = Take16(data, size, 1);
    std::uint32_t w = wField & 0xFF, h = Take16(data, size, 3) & 0xFF;
    if (wField & 0x8000) w = 8190 + (wField & 3), h = h % 3;
    const bool asGiven = (wField & 0x4000) != 0;
    const std::uint8_t* body = data + 5;
    const std::size_t bodySize = size - 5;

    std::vector<std::uint8_t> pixels;
    if (asGiven) {
        pixels.assign(body, body + bodySize);
    } else if (bodySize > 0) {
        pixels.resize(PictureBytes(type, w, h));
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = body[i % bodySize];
    }
    const ImageData picture(pixels, type, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
    const std::int64_t outstanding = ConversionAllocOutstanding();

    fuzz::Absorb([&] {
        ImageDataLoadSaveDDS codec;
        const std::vector<std::uint8_t> untouched = {0xA5};
        std::vector<std::uint8_t> file = untouched;
        if (!codec.Encode(picture, "fuzz.dds", file)) {
            if (file != untouched) fuzz::Fail("a refused %ux%u picture of type %d changed the output", w, h, static_cast<int>(type));
            return;
        }
        // Block pictures are stored as ordinary DXT files, which have no
        // tiled header and so no 8192 limit.
        const bool tooLarge = !IsBlockCompressed(type) && (w > kMaxTiledPictureSide || h > kMaxTiledPictureSide);
        if (w == 0 || h == 0 || tooLarge || pixels.size() < PictureBytes(type, w, h))
            fuzz::Fail("a %ux%u picture of type %d with %zu bytes was written", w, h, static_cast<int>(type), pixels.size());
        if (type >= IMAGE_DATA_GRAY_TILED && type <= IMAGE_DATA_RGBA_TILED)
            fuzz::Fail("a picture of tiled type %d was written", static_cast<int>(type));
        DDSHeader header;
        if (!ReadDDSHeader(file.data(), file.size(), header)) fuzz::Fail("no header written");
        ImageData back;
        if (!codec.Decode(file.data(), file.size(), "fuzz.dds", back)) fuzz::Fail("a written file does not read back");
        if (back.GetWidth() != w || back.GetHeight() != h) fuzz::Fail("%ux%u read back as %ux%u", w, h, unsigned{back.GetWidth()}, unsigned{back.GetHeight()});
        switch (type) {
            case IMAGE_DATA_GRAY:
            case IMAGE_DATA_GRAY_ALPHA: {
                const std::size_t n = PictureBytes(type, w, h);
                if (back.GetDataType() != (type == IMAGE_DATA_GRAY ? IMAGE_DATA_GRAY_TILED : IMAGE_DATA_GRAY_ALPHA_TILED) ||
                    back.GetByteCount() != n || std::memcmp(back.GetPixels().data(), pixels.data(), n) != 0)
                    fuzz::Fail("a %ux%u picture of type %d reads back differently", w, h, static_cast<int>(type));
                if (file.size() != kDDSHeaderBytes + TiledLevelBytes(header.pfFourCC, w, h))
                    fuzz::Fail("%zu bytes written for a level of %zu", file.size() - kDDSHeaderBytes,
                               TiledLevelBytes(header.pfFourCC, w, h));
                break;
            }
            case IMAGE_DATA_RGB:
            case IMAGE_DATA_RGBA: {
                const ImageDataType t = back.GetDataType();
                if ((t != IMAGE_DATA_DXT1_TILED && t != IMAGE_DATA_DXT3_TILED) || back.GetByteCount() != PictureBytes(t, w, h))
                    fuzz::Fail("a %ux%u picture of type %d reads back as type %d of %zu bytes", w, h, static_cast<int>(type), static_cast<int>(t),
                               back.GetByteCount());
                if (type == IMAGE_DATA_RGB && t != IMAGE_DATA_DXT1_TILED) fuzz::Fail("an RGB picture not stored as DXT1");
                if (header.pitchOrLinearSize != file.size() - kDDSHeaderBytes) fuzz::Fail("linear size is not the level's");
                break;
            }
            default: {
                const std::size_t n = PictureBytes(type, w, h);
                if (back.GetByteCount() != n || std::memcmp(back.GetPixels().data(), pixels.data(), n) != 0)
                    fuzz::Fail("a block picture of type %d reads back differently", static_cast<int>(type));
                break;
            }
        }
    });
    if (ConversionAllocOutstanding() != outstanding) fuzz::Fail("conversion buffers left allocated");
    return 0;
}
