// What the picture fuzz targets share: the input decoded by one codec, then
// the promises a decoded picture keeps (its size matches its pixels, nothing
// beyond 64 MiB, every pixel readable, a written copy reads back the same).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/ImageCodec.h"
#include "engine/image/ImageCodecs.h"
#include "fuzz/support/FuzzSupport.h"

namespace tesk::fuzz {

inline void CheckPicture(const ImageData& image, const char* extension) {
    if (image.GetByteCount() > kMaxImageDataBytes) Fail("%s: %zu bytes decoded", extension, image.GetByteCount());
    const ImageDataType type = image.GetDataType();
    const std::size_t pixels = std::size_t{image.GetWidth()} * image.GetHeight();
    if (const std::size_t bpp = BytesPerPixelOf(type)) {
        if (image.GetByteCount() != pixels * bpp)
            Fail("%s: %zu bytes for %u x %u pixels of %zu bytes", extension, image.GetByteCount(), image.GetWidth(),
                 image.GetHeight(), bpp);
        for (int y : {0, image.GetHeight() - 1})
            for (int x : {0, image.GetWidth() - 1}) image.GetPixelColor(x, y);
        image.GetPixelColor(image.GetWidth(), 0);
    } else if (IsBlockCompressed(type)) {
        const std::size_t level0 =
            std::size_t{BlockBytes(type)} * ((image.GetWidth() + 3u) / 4u) * ((image.GetHeight() + 3u) / 4u);
        if (image.GetByteCount() < level0) Fail("%s: %zu bytes of blocks, %zu needed", extension, image.GetByteCount(), level0);
    }
}

// Decodes with the codec of `extension`; a picture that decodes is checked,
// and, when `roundTrip`, written with the same codec and read back.
inline void FuzzCodec(const std::uint8_t* data, std::size_t size, const char* extension, bool roundTrip) {
    InputScope scope;
    // An exact copy, so that a read past the input is caught.
    const std::vector<std::uint8_t> input(data, data + size);
    Absorb([&] {
        std::unique_ptr<ImageDataLoadSave> codec = Factory<ImageDataLoadSave>::Create(extension);
        ImageData image;
        if (!codec->Decode(input.data(), input.size(), "fuzz", image)) return;
        CheckPicture(image, extension);
        if (!roundTrip || image.IsEmpty()) return;
        std::vector<std::uint8_t> written;
        if (!codec->Encode(image, "fuzz", written)) return;
        ImageData again;
        if (!codec->Decode(written.data(), written.size(), "fuzz", again) ||
            again.GetPixels() != image.GetPixels() || again.GetDataType() != image.GetDataType())
            Fail("%s: a written copy of a %u x %u picture reads back differently", extension, image.GetWidth(),
                 image.GetHeight());
    });
}

}  // namespace tesk::fuzz
