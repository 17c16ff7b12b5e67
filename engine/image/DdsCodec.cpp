// The DDS codec: block-compressed pictures stay as stored; uncompressed
// 32- and 24-bit pictures are unpacked by their bit masks; the engine's own
// tiled pictures are untiled. Gray, gray-alpha, RGB and RGBA pictures are
// written as tiled texture format codes, block pictures as ordinary DXT files.
#include <bit>
#include <cstring>

#include "engine/core/Assert.h"
#include "engine/image/DDSHeader.h"
#include "engine/image/DdsTiledLevel.h"
#include "engine/image/Image.h"
#include "engine/image/ImageCodecs.h"

namespace tesk {

namespace {

// Bytes a pixel of the uncompressed types a format code selects.
std::uint32_t StoredBytesPerPixel(ImageDataType type) {
    // Only Decode's plain-rows path calls this, and only for types that are not block-compressed.
    // The default of 1 therefore matters only for types missing from the list.
    switch (type) {
        case IMAGE_DATA_GRAY:
        case IMAGE_DATA_GRAY_TILED: return 1;
        case IMAGE_DATA_GRAY_ALPHA:
        case IMAGE_DATA_GRAY_ALPHA_TILED: return 2;
        case IMAGE_DATA_RGB: return 3;
        case IMAGE_DATA_RGBA:
        case IMAGE_DATA_RGBA_TILED: return 4;
        default: return 1;
    }
}

// Little-endian word from four bytes; for example, bytes 01 02 03 04 give 0x04030201. This is the
// order every header word and every 32-bit pixel in the file uses.
std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Appends the least significant byte first, mirroring Read32, so WriteDDSHeader and ReadDDSHeader
// round-trip a header word for word.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One channel of a packed pixel, scaled to 0..255; `fallback` when the
// mask is empty.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask, std::uint8_t fallback) {
    // Any packed channel width is scaled by its maximum with rounding. For example, mask 0xF800
    // gives shift 11 and max 31, so v = 16 becomes (16 * 255 + 15) / 31 = 132 and v = 31 becomes
    // 255.
    if (mask == 0) return fallback;
    const int shift = std::countr_zero(mask);
    const std::uint32_t max = mask >> shift;
    const std::uint32_t v = (pixel & mask) >> shift;
    // An 8-bit channel (max 255) is already in range and is returned without the division.
    return static_cast<std::uint8_t>(max == 255 ? v : (v * 255 + max / 2) / max);
}

// Pictures already in DXT blocks: an ordinary DXT file of their first
// level behind a four-character code and its linear size.
bool EncodeBlockPicture(const ImageData& image, std::vector<std::uint8_t>& out) {
    const ImageDataType type = image.GetDataType();
    // Blocks cover 4 x 4 pixels with partial blocks rounded up. For example, 256 x 128 in 16-byte
    // blocks is 64 * 32 * 16 = 32768 bytes, and a width of 5 still takes 2 blocks across.
    const std::size_t level0 =
        std::size_t{BlockBytes(type)} * ((image.GetWidth() + 3u) / 4u) * ((image.GetHeight() + 3u) / 4u);
    // Too few bytes for even the first level fails with `out` untouched. Bytes beyond the first
    // level, such as further mip levels, are not written.
    if (image.GetByteCount() < level0) return false;
    DDSHeader h;
    h.SetWidth(image.GetWidth());
    h.SetHeight(image.GetHeight());
    h.SetLinearSize(static_cast<std::uint32_t>(level0));
    // 8-byte blocks, tiled or not, are written as DXT1. DXT3 of either kind is named explicitly,
    // and every other block type falls to DXT5.
    const bool dxt1 = BlockBytes(type) == 8;
    const bool dxt3 = type == IMAGE_DATA_DXT3 || type == IMAGE_DATA_DXT3_TILED;
    h.SetFourCC(dxt1 ? kFourCCDXT1 : dxt3 ? kFourCCDXT3 : kFourCCDXT5);
    std::vector<std::uint8_t> bytes;
    WriteDDSHeader(bytes, h);
    bytes.insert(bytes.end(), image.GetPixels().begin(), image.GetPixels().begin() + level0);
    // `out` is replaced only once the whole file has been built.
    out = std::move(bytes);
    return true;
}

// Shared by the header check and the format-code check in Decode.
constexpr const char* kInvalidFormat =
    "Found DDS file '%s' with invalid file format. Tesk only supports DXT1, DXT3, and DXT5 compressed formats.";

}  // namespace

void DDSHeader::SetFormatCode(std::uint32_t code) {
    // The flags are assigned, not OR-ed, so RGB or alpha flags from an earlier state are dropped.
    // Clearing the masks leaves only the four-character field to describe the format.
    pfFlags = kDDPFFourCC;
    pfFourCC = code;
    pfBitsPerPixel = pfRedMask = pfGreenMask = pfBlueMask = pfAlphaMask = 0;
}

std::int64_t DDSHeader::GetFormatCode() const {
    // Only the low byte of the pixel-format flags is consulted, here and in Decode.
    const std::uint32_t f = pfFlags & 0xFFu;
    if (f & kDDPFFourCC) {
        switch (pfFourCC) {
            // The three DXT codes come back as the tiled block codes. GetImageDataTypeOfFormatCode
            // maps them to IMAGE_DATA_DXT*_TILED, even for an ordinary DXT file.
            case kFourCCDXT1: return 0x1A200152;
            case kFourCCDXT3: return 0x1A200153;
            case kFourCCDXT5: return 0x1A200154;
            // A code written by SetFormatCode, such as 0x28000102 from Encode, comes back
            // unchanged.
            default: return pfFourCC;
        }
    }
    // RGB without alpha pixels has no code here. Decode has already handled the 24- and 32-bit RGB
    // layouts before asking.
    if (f & kDDPFRGB) return (f & kDDPFAlphaPixels) ? 0x1A200186 : -1;
    if ((f & kDDPFAlphaPixels) && pfBitsPerPixel == 8) return 0x04900102;
    return -1;
}

ImageDataType GetImageDataTypeOfFormatCode(std::int64_t code) {
    // The switch takes a 64-bit code so that the -1 from GetFormatCode reaches the default and
    // yields IMAGE_DATA_INVALID.
    switch (code) {
        case 0x28000002: return IMAGE_DATA_GRAY;
        case 0x0800004A: return IMAGE_DATA_GRAY_ALPHA;
        case 0x1A200086: return IMAGE_DATA_RGBA;
        case 0x28000102: return IMAGE_DATA_GRAY_TILED;
        case 0x0800014A: return IMAGE_DATA_GRAY_ALPHA_TILED;
        case 0x1A200186: return IMAGE_DATA_RGBA_TILED;
        case 0x1A200052: return IMAGE_DATA_DXT1;
        case 0x1A200053: return IMAGE_DATA_DXT3;
        case 0x1A200054: return IMAGE_DATA_DXT5;
        case 0x1A200152: return IMAGE_DATA_DXT1_TILED;
        case 0x1A200153: return IMAGE_DATA_DXT3_TILED;
        case 0x1A200154: return IMAGE_DATA_DXT5_TILED;
        default: return IMAGE_DATA_INVALID;
    }
}

bool ReadDDSHeader(const std::uint8_t* data, std::size_t size, DDSHeader& h) {
    // When the input is short, `h` is left as it was.
    if (size < kDDSHeaderBytes) return false;
    std::uint32_t words[32];
    for (int i = 0; i < 32; ++i) words[i] = Read32(data + 4 * i);
    h.magic = words[0];
    h.size = words[1];
    h.flags = words[2];
    h.height = words[3];
    h.width = words[4];
    h.pitchOrLinearSize = words[5];
    h.depth = words[6];
    h.mipMapCount = words[7];
    // Words 8 through 18 are the eleven reserved words, so the pixel format starts at word 19.
    std::memcpy(h.reserved1, words + 8, sizeof h.reserved1);
    h.pfSize = words[19];
    h.pfFlags = words[20];
    h.pfFourCC = words[21];
    h.pfBitsPerPixel = words[22];
    h.pfRedMask = words[23];
    h.pfGreenMask = words[24];
    h.pfBlueMask = words[25];
    h.pfAlphaMask = words[26];
    h.caps = words[27];
    h.caps2 = words[28];
    h.caps3 = words[29];
    h.caps4 = words[30];
    h.reserved2 = words[31];
    return true;
}

void WriteDDSHeader(std::vector<std::uint8_t>& out, const DDSHeader& h) {
    // 8 + 11 + 13 words make the 128 bytes, in the same order ReadDDSHeader reads them.
    for (std::uint32_t w : {h.magic, h.size, h.flags, h.height, h.width, h.pitchOrLinearSize, h.depth, h.mipMapCount})
        Put32(out, w);
    for (std::uint32_t w : h.reserved1) Put32(out, w);
    for (std::uint32_t w : {h.pfSize, h.pfFlags, h.pfFourCC, h.pfBitsPerPixel, h.pfRedMask, h.pfGreenMask,
                            h.pfBlueMask, h.pfAlphaMask, h.caps, h.caps2, h.caps3, h.caps4, h.reserved2})
        Put32(out, w);
}

bool ImageDataLoadSaveDDS::Decode(const std::uint8_t* data, std::size_t size, const std::string& name,
                                  ImageData& image) {
    const char* n = name.c_str();
    DDSHeader h;
    // The short-circuit keeps the magic and size from being examined when fewer than 128 bytes
    // were read.
    const bool isDds = ReadDDSHeader(data, size, h) && h.magic == kDDSMagic && h.size == 124;
    TESK_ASSERT(isDds, "ImageDataLoadSaveDDS", kInvalidFormat, n);
    // Capping both sides at 65535 lets the 16-bit casts below keep their values.
    TESK_ASSERT(h.width > 0 && h.height > 0 && h.width <= 65535 && h.height <= 65535, "ImageDataLoadSaveDDS",
                "DDS file '%s' has an invalid size (%u by %u pixels).", n, h.width, h.height);
    // The picture, unpacked, must stay within what any picture may take
    // (block pictures are unpacked where the device cannot take them).
    TESK_ASSERT(std::size_t{h.width} * h.height * 4 <= kMaxImageDataBytes, "ImageDataLoadSaveDDS",
                "DDS file '%s' is too large (%u by %u pixels).", n, h.width, h.height);
    const std::uint8_t* body = data + kDDSHeaderBytes;
    // This value is meaningful only once the header check above has passed with size >= 128.
    const std::size_t rest = size - kDDSHeaderBytes;
    const auto w = static_cast<std::uint16_t>(h.width), ht = static_cast<std::uint16_t>(h.height);

    // Ordinary uncompressed files: unpacked by their masks into RGBA or RGB.
    const std::uint32_t f = h.pfFlags & 0xFFu;
    // The four-character flag wins over RGB, so a file carrying both takes the format-code path.
    if ((f & kDDPFRGB) && !(f & kDDPFFourCC) && (h.pfBitsPerPixel == 32 || h.pfBitsPerPixel == 24)) {
        const std::size_t bpp = h.pfBitsPerPixel / 8;
        std::size_t pitch = static_cast<std::size_t>(w) * bpp;
        // A pitch field is used only when it is at least the packed row. For example, width 3 at
        // 24 bits packs 9 bytes, so a pitch of 12 reads padded rows, while a pitch of 6 is
        // ignored.
        if ((h.flags & kDDSFlagPitch) && h.pitchOrLinearSize >= pitch) pitch = h.pitchOrLinearSize;
        TESK_ASSERT(pitch * ht <= rest, "ImageDataLoadSaveDDS",
                    "DDS file '%s' is shorter than its picture (%zu bytes needed, %zu found).", n, pitch * ht, rest);
        const bool alpha = bpp == 4;
        const ImageDataType type = alpha ? IMAGE_DATA_RGBA : IMAGE_DATA_RGB;
        const std::size_t out = alpha ? 4 : 3;
        ImageData decoded;
        std::uint8_t* pixels = decoded.Allocate(static_cast<std::size_t>(w) * ht * out, type, w, ht);
        // Without the alpha-pixels flag the alpha mask is treated as empty, and Channel returns
        // 255 (opaque).
        const std::uint32_t alphaMask = (f & kDDPFAlphaPixels) ? h.pfAlphaMask : 0;
        for (std::size_t y = 0; y < ht; ++y) {
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint8_t* s = body + y * pitch + x * bpp;
                // 24-bit pixels are assembled from three little-endian bytes, so the same masks
                // apply as for 32-bit pixels.
                const std::uint32_t p = bpp == 4 ? Read32(s) : (s[0] | (s[1] << 8) | (s[2] << 16));
                std::uint8_t* d = pixels + (y * w + x) * out;
                // The output is always R, G, B (, A), whatever order the masks place them in the
                // file. For example, a red mask of 0x00FF0000 reads red from the third byte.
                d[0] = Channel(p, h.pfRedMask, 0);
                d[1] = Channel(p, h.pfGreenMask, 0);
                d[2] = Channel(p, h.pfBlueMask, 0);
                if (alpha) d[3] = Channel(p, alphaMask, 255);
            }
        }
        image = std::move(decoded);
        return true;
    }

    // Ordinary DXT files arrive here with the tiled DXT types. Their four-character codes lack the
    // 0x100 bit, so they skip the tiled branch and are copied as stored.
    const ImageDataType type = GetImageDataTypeOfFormatCode(h.GetFormatCode());
    TESK_ASSERT(type != IMAGE_DATA_INVALID, "ImageDataLoadSaveDDS", kInvalidFormat, n);

    // The engine's own files: one tiled level in the code's byte order,
    // handed on as linear rows (blocks) in native order.
    if ((f & kDDPFFourCC) && IsTiledFormatField(h.pfFourCC)) {
        const std::uint32_t code = h.pfFourCC;
        // Zero means DescribeLevel refused the size or format. This check guards the one below,
        // which would otherwise pass on 0.
        const std::size_t stored = TiledLevelBytes(code, h.width, h.height);
        TESK_ASSERT(stored != 0, "ImageDataLoadSaveDDS", "DDS file '%s' has an invalid size (%u by %u pixels).", n,
                    h.width, h.height);
        TESK_ASSERT(stored <= rest, "ImageDataLoadSaveDDS",
                    "DDS file '%s' is shorter than its picture (%zu bytes needed, %zu found).", n, stored, rest);
        std::vector<std::uint8_t> linear;
        TESK_ASSERT(DecodeTiledLevel(code, h.width, h.height, body, rest, linear), "ImageDataLoadSaveDDS",
                    "DDS file '%s' holds a tiled picture that cannot be read.", n);
        // The untiled bytes become the picture directly, with no further copy.
        image = ImageData(std::move(linear), type, w, ht);
        return true;
    }

    std::size_t bytes = 0;
    std::size_t least = 0;
    if (IsBlockCompressed(type)) {
        // Block pictures require at least a full first level. They take the header's size field
        // when either size flag is set, otherwise all remaining bytes.
        least = std::size_t{BlockBytes(type)} * ((h.width + 3u) / 4u) * ((h.height + 3u) / 4u);
        bytes = (h.flags & (kDDSFlagPitch | kDDSFlagLinearSize)) ? h.pitchOrLinearSize : rest;
    } else {
        // Every row holds its pixels at the type's size: grey 1 byte, grey
        // and alpha 2, RGBA 4 (tiled or not).
        least = static_cast<std::size_t>(h.width) * h.height * StoredBytesPerPixel(type);
        // The size field is read as a row pitch regardless of which flag is set. For example,
        // gray-alpha 10 x 4 with pitch 24 gives 96 bytes against a least of 80.
        bytes = static_cast<std::size_t>(h.pitchOrLinearSize) * h.height;
    }
    if (!IsBlockCompressed(type)) {
        // This is checked separately so that a short pitch reports the row problem rather than a
        // short file.
        TESK_ASSERT(bytes >= least, "ImageDataLoadSaveDDS",
                    "DDS file '%s' gives rows of %u bytes, too short for %u pixels of %u bytes each.", n,
                    h.pitchOrLinearSize, h.width, StoredBytesPerPixel(type));
    }
    TESK_ASSERT(bytes >= least && bytes <= rest && bytes <= kMaxImageDataBytes, "ImageDataLoadSaveDDS",
                "DDS file '%s' is shorter than its picture (%zu bytes needed, %zu found).", n,
                bytes > least ? bytes : least, rest);
    ImageData decoded;
    const std::size_t row = static_cast<std::size_t>(w) * BytesPerPixelOf(type);
    // A zero row skips compaction. Only plain rows longer than their pixels are repacked. For
    // example, width 10 gray-alpha with pitch 24 copies 20 of every 24 bytes.
    if (row != 0 && bytes > row * ht) {
        // Plain rows padded beyond their pixels: the picture keeps the
        // pixels, row after row, as every reader of it expects.
        std::uint8_t* pixels = decoded.Allocate(row * ht, type, w, ht);
        for (std::size_t y = 0; y < ht; ++y) std::memcpy(pixels + y * row, body + y * h.pitchOrLinearSize, row);
    } else {
        // Otherwise all checked bytes are kept as stored, including any beyond the least size.
        std::uint8_t* pixels = decoded.Allocate(bytes, type, w, ht);
        std::memcpy(pixels, body, bytes);
    }
    image = std::move(decoded);
    return true;
}

bool ImageDataLoadSaveDDS::Encode(const ImageData& image, const std::string& name, std::vector<std::uint8_t>& out) {
    (void)name;
    const ImageDataType type = image.GetDataType();
    // A zero side or empty pixel data produces no file, and `out` is untouched.
    if (image.GetWidth() == 0 || image.GetHeight() == 0 || image.IsEmpty()) return false;
    // Block pictures bypass the side limit below and are written as ordinary DXT files.
    if (IsBlockCompressed(type)) return EncodeBlockPicture(image, out);
    // Larger pictures do not fit the texture header's size fields.
    if (image.GetWidth() > kMaxTiledPictureSide || image.GetHeight() > kMaxTiledPictureSide) return false;

    // Source and stored codes by channel count, taken from the data type
    // (tiled types and anything else have no pixels to convert).
    std::uint32_t source = 0, target = 0;
    // Gray types record the tiled row pitch in the header; the others record the level's total
    // size.
    bool pitchField = false;
    const ImageData* pixels = &image;
    Image withAlpha;
    switch (type) {
        case IMAGE_DATA_GRAY:
            source = target = 0x28000102;
            pitchField = true;
            break;
        case IMAGE_DATA_GRAY_ALPHA:
            source = 0x0800010A, target = 0x0800014A;
            pitchField = true;
            break;
        case IMAGE_DATA_RGB:
            // Converted from four bytes a pixel, like RGBA.
            if (image.GetByteCount() < std::size_t{image.GetWidth()} * image.GetHeight() * 3) return false;
            // The copy gains a fourth byte per pixel, so the conversion reads it with the same
            // four-byte source code as RGBA.
            withAlpha = Image(image);
            withAlpha.AddAlphaChannel();
            pixels = &withAlpha;
            source = 0x1A200106, target = 0x1A200152;
            break;
        case IMAGE_DATA_RGBA:
            source = 0x1A200106;
            // The choice between the two block codes depends on the picture's alpha.
            // GetImageDataTypeOfFormatCode maps them to DXT1 tiled and DXT3 tiled respectively.
            target = image.IsAlphaNearlyBinary(5, 250) ? 0x1A200152 : 0x1A200153;
            break;
        // Tiled and any other types have no conversion here, so nothing is written.
        default: return false;
    }
    TiledLevel level;
    // On failure `level` stays empty and `out` is untouched.
    if (!EncodeTiledLevel(*pixels, source, target, level)) return false;
    DDSHeader h;
    // SetFormatCode touches only the pixel-format fields, so it does not disturb the width, height
    // and size flags set after it.
    h.SetFormatCode(target);
    h.SetWidth(image.GetWidth());
    h.SetHeight(image.GetHeight());
    if (pitchField)
        h.SetPitch(level.rowPitch);
    else
        h.SetLinearSize(static_cast<std::uint32_t>(level.bytes.size()));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kDDSHeaderBytes + level.bytes.size());
    WriteDDSHeader(bytes, h);
    bytes.insert(bytes.end(), level.bytes.begin(), level.bytes.end());
    // `out` is replaced only after the whole file has been assembled.
    out = std::move(bytes);
    return true;
}

}  // namespace tesk
