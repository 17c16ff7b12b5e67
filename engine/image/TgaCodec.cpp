// Our own Targa reader and writer: image types 2 and 3 (uncompressed) and
// 10 and 11 (run-length), 8, 16, 24 and 32 bits a pixel. The 18-byte header
// is read and written field by field (little-endian).
#include <algorithm>
#include <cstring>

#include "engine/core/Assert.h"
#include "engine/image/ImageCodecs.h"

namespace tesk {

namespace {

// Targa's fixed header size. The fields are read at fixed offsets below.
constexpr std::size_t kHeaderBytes = 18;

// Holds the header fields in file order, each decoded from little-endian bytes.
struct TgaHeader {
    std::uint8_t idLength = 0;
    std::uint8_t colourMapType = 0;
    std::uint8_t imageType = 0;
    std::uint16_t colourMapFirst = 0;
    std::uint16_t colourMapLength = 0;
    std::uint8_t colourMapEntryBits = 0;
    std::uint16_t xOrigin = 0;
    std::uint16_t yOrigin = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t depth = 0;
    std::uint8_t descriptor = 0;
};

// Little-endian: the bytes 0x00, 0x04 give 1024.
std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Maps bits per pixel to the stored layout: 8 gray, 16 gray with alpha, 24 colour, 32 colour with
// alpha.
ImageDataType TypeOfDepth(unsigned depth) {
    switch (depth) {
        case 8: return IMAGE_DATA_GRAY;
        case 16: return IMAGE_DATA_GRAY_ALPHA;
        case 24: return IMAGE_DATA_RGB;
        case 32: return IMAGE_DATA_RGBA;
        default: return IMAGE_DATA_INVALID;
    }
}

// Fills `pixels` (bpp bytes each) from run-length packets. A packet that
// runs past the end of the picture is cut there. Answers the bytes of the
// picture filled; fewer than `total` when the data ends early.
std::size_t ReadRlePixels(const std::uint8_t* in, std::size_t size, std::uint8_t* pixels, std::size_t total,
                          std::size_t bpp) {
    std::size_t at = 0, filled = 0;
    while (filled < total && at < size) {
        const std::uint8_t h = in[at++];
        // The low 7 bits hold the pixel count minus one, so a packet covers 1 to 128 pixels.
        const std::size_t count = (h & 0x7Fu) + 1u;
        // Clamps the packet to the pixels still missing. With room for 4 RGB pixels (12 bytes), 6
        // already filled and a count of 5, take is 2.
        const std::size_t take = std::min(count, (total - filled) / bpp);
        if (h & 0x80u) {
            // A repeat packet carries one pixel value, which is copied `take` times.
            if (size - at < bpp) break;
            for (std::size_t i = 0; i < take; ++i) std::memcpy(pixels + filled + i * bpp, in + at, bpp);
            at += bpp;
            filled += take * bpp;
        } else {
            // A literal packet copies only as many whole pixels as the input still holds.
            const std::size_t copy = std::min(take, (size - at) / bpp);
            std::memcpy(pixels + filled, in + at, copy * bpp);
            at += copy * bpp;
            filled += copy * bpp;
            if (copy < take) break;
            // Steps over the literal pixels that fell past the picture's end.
            at += std::min(count - take, (size - at) / bpp) * bpp;
        }
    }
    return filled;
}

}  // namespace

bool ImageDataLoadSaveTGA::Decode(const std::uint8_t* data, std::size_t size, const std::string& name,
                                  ImageData& image) {
    const char* n = name.c_str();
    // Shorter than the fixed header is answered with false, not an assertion.
    if (size < kHeaderBytes) return false;
    TgaHeader h;
    h.idLength = data[0];
    h.colourMapType = data[1];
    h.imageType = data[2];
    h.colourMapFirst = Read16(data + 3);
    h.colourMapLength = Read16(data + 5);
    h.colourMapEntryBits = data[7];
    h.xOrigin = Read16(data + 8);
    h.yOrigin = Read16(data + 10);
    h.width = Read16(data + 12);
    h.height = Read16(data + 14);
    h.depth = data[16];
    h.descriptor = data[17];

    const bool runLength = h.imageType == 10 || h.imageType == 11;
    TESK_ASSERT(h.imageType == 2 || h.imageType == 3 || runLength, "ImageDataLoadSaveTGA",
                "Targa image '%s' is not valid.  Probably because it is RLE compressed and we don't support it!.", n);
    const ImageDataType type = TypeOfDepth(h.depth);
    TESK_ASSERT(type != IMAGE_DATA_INVALID && h.width != 0 && h.height != 0, "ImageDataLoadSaveTGA",
                "Targa image '%s' has an unsupported size or depth (%u by %u pixels, %u bits a pixel).", n,
                static_cast<unsigned>(h.width), static_cast<unsigned>(h.height), static_cast<unsigned>(h.depth));

    // The ID, and a colour map that a true-colour file may carry, come
    // before the pixels.
    std::size_t at = kHeaderBytes + h.idLength;
    // The map size is entries times bits, rounded up to bytes: 256 entries of 24 bits take 768
    // bytes.
    if (h.colourMapType == 1) at += (static_cast<std::size_t>(h.colourMapLength) * h.colourMapEntryBits + 7) / 8;
    if (at > size) return false;

    const std::size_t bpp = h.depth / 8u;
    const std::size_t total = static_cast<std::size_t>(h.width) * h.height * bpp;
    // A file too short for its picture answers false; for run-length data
    // that is known before anything is allocated when even packets of 128
    // equal pixels could not fill it.
    const std::size_t rest = size - at;
    // For run-length data the bound is what `rest` bytes could yield as full 128-pixel repeat
    // packets, plus one packet. With bpp 3 and rest 8: 2 packets of 384 bytes plus 384 gives 1152,
    // so a 20 by 20 RGB picture (1200 bytes) is rejected.
    if (runLength ? rest / (1 + bpp) * 128 * bpp + 128 * bpp < total : rest < total) return false;
    ImageData decoded;
    std::uint8_t* pixels = decoded.Allocate(total, type, h.width, h.height);
    if (runLength) {
        // A short read answers false, and the partly filled picture is discarded.
        if (ReadRlePixels(data + at, rest, pixels, total, bpp) < total) return false;
    } else {
        std::memcpy(pixels, data + at, total);
    }
    // Without bit 0x20 the rows are stored bottom-up, so they are flipped to top-first order.
    if ((h.descriptor & 0x20u) == 0) decoded.FlipVertical();
    // Targa stores colour as blue, green, red, with alpha last.
    if (bpp == 3) decoded.SwizzleChannels("bgr", "rgb");
    if (bpp == 4) decoded.SwizzleChannels("bgra", "rgba");
    image = std::move(decoded);
    return true;
}

bool ImageDataLoadSaveTGA::Encode(const ImageData& image, const std::string& name, std::vector<std::uint8_t>& out) {
    const ImageDataType type = image.GetDataType();
    const std::size_t bpp = BytesPerPixelOf(type);
    const std::size_t total = static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * bpp;
    if (bpp == 0 || total == 0 || image.GetByteCount() < total) return false;

    // Works on a copy of exactly `total` bytes so the channel swap leaves the caller's picture
    // unchanged.
    ImageData copy(std::vector<std::uint8_t>(image.GetPixels().begin(), image.GetPixels().begin() + total), type,
                   image.GetWidth(), image.GetHeight());
    if (bpp == 3) copy.SwizzleChannels("rgb", "bgr");
    if (bpp == 4) copy.SwizzleChannels("rgba", "bgra");

    std::vector<std::uint8_t> bytes;
    const bool colour = type == IMAGE_DATA_RGB || type == IMAGE_DATA_RGBA;
    bytes.push_back(0);                                                       // ID length
    bytes.push_back(0);                                                       // no colour map
    // Type 2 is colour and 3 is gray; adding 8 gives the run-length types 10 and 11.
    bytes.push_back(static_cast<std::uint8_t>((colour ? 2 : 3) + (m_runLength ? 8 : 0)));
    // Colour map start and length, entry bits, then the x and y origins, all zero.
    Put16(bytes, 0);
    Put16(bytes, 0);
    bytes.push_back(0);
    Put16(bytes, 0);
    Put16(bytes, 0);
    Put16(bytes, image.GetWidth());
    Put16(bytes, image.GetHeight());
    bytes.push_back(static_cast<std::uint8_t>(8 * bpp));
    // 0x20 marks rows as stored top-first, matching the picture's order. The low bits, 8, give the
    // count of alpha bits per pixel.
    bytes.push_back(type == IMAGE_DATA_RGBA || type == IMAGE_DATA_GRAY_ALPHA ? 0x28 : 0x20);

    const std::uint8_t* p = copy.GetPixels().data();
    if (!m_runLength) {
        bytes.insert(bytes.end(), p, p + total);
    } else {
        // Packets never cross a row end, as most readers expect.
        const std::size_t width = image.GetWidth();
        for (std::size_t y = 0; y < image.GetHeight(); ++y) {
            const std::uint8_t* row = p + y * width * bpp;
            std::size_t x = 0;
            while (x < width) {
                std::size_t run = 1;
                while (x + run < width && run < 128 && std::memcmp(row + (x + run) * bpp, row + x * bpp, bpp) == 0) ++run;
                if (run > 1) {
                    // Header with the high bit set and the count minus one, followed by one copy
                    // of the pixel.
                    bytes.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
                    bytes.insert(bytes.end(), row + x * bpp, row + (x + 1) * bpp);
                    x += run;
                    continue;
                }
                std::size_t raw = 1;
                // A literal run stops just before two equal neighbours so they can start a repeat
                // packet. For the pixels A B C C this gives a literal A B, then a run of two C.
                while (x + raw < width && raw < 128 &&
                       (x + raw + 1 >= width ||
                        std::memcmp(row + (x + raw) * bpp, row + (x + raw + 1) * bpp, bpp) != 0))
                    ++raw;
                bytes.push_back(static_cast<std::uint8_t>(raw - 1));
                bytes.insert(bytes.end(), row + x * bpp, row + (x + raw) * bpp);
                x += raw;
            }
        }
    }
    out = std::move(bytes);
    return true;
}

}  // namespace tesk
