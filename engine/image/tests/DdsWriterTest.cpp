// The DDS writer and the reading of its tiled files: which code and size
// field each picture gets, the stored layout (tiled, in the code's byte
// order), pictures it refuses without writing, and write-then-read round
// trips at sizes that are not multiples of the tile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/TeskException.h"
#include "engine/image/DDSHeader.h"
#include "engine/image/DdsTiledLevel.h"
#include "engine/image/DxtDecode.h"
#include "engine/image/ImageCodecs.h"
#include "engine/image/convert/ConversionAlloc.h"
#include "engine/image/convert/TileSurface.h"

namespace tesk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills `n` bytes from a linear congruential generator, so the same seed always gives the same
// bytes. Tests rely on this to rebuild expected pixels; for example, the extra-bytes check
// compares against Pattern(50 * 40 * 2, 6) a second time instead of keeping a copy.
Bytes Pattern(std::size_t n, unsigned seed) {
    Bytes b(n);
    // Spreads nearby seeds apart before the first step; the added 1 keeps seed 0 from starting at
    // state 0.
    std::uint32_t s = seed * 2654435761u + 1;
    for (auto& v : b) {
        s = s * 1103515245u + 12345u;
        // Keeps bits 16 to 23 of the state, since the low bits of such a generator repeat with
        // short periods.
        v = static_cast<std::uint8_t>(s >> 16);
    }
    return b;
}

// Encodes with a new codec on each call and passes on Encode's answer. The refusal tests check
// that `out` is left as it was whenever this returns false.
bool Write(const ImageData& image, Bytes& out) {
    ImageDataLoadSaveDDS codec;
    return codec.Encode(image, "test.dds", out);
}

// Reads a file; the assertion's text when it throws.
struct ReadBack {
    // Stays false both when Decode returns false and when it throws.
    bool ok = false;
    // Empty unless a TeskException was thrown; the damaged-file test searches this text for the
    // expected reason.
    std::string error;
    ImageData image;
};

// Only TeskException is caught, so any other exception escapes and fails the test on its own.
ReadBack Read(const Bytes& file) {
    ReadBack r;
    try {
        ImageDataLoadSaveDDS codec;
        r.ok = codec.Decode(file.data(), file.size(), "test.dds", r.image);
    } catch (const TeskException& e) {
        r.error = e.what();
    }
    return r;
}

// Adds a test failure if the header cannot be parsed, but still returns `h` as ReadDDSHeader left
// it.
DDSHeader HeaderOf(const Bytes& file) {
    DDSHeader h;
    EXPECT_TRUE(ReadDDSHeader(file.data(), file.size(), h));
    return h;
}

// ---------------------------------------------------------------- header and layout

TEST(DdsWriter, GrayAndGrayAlphaGetTheirCodesAndThePitchOfTheTiledLevel) {
    // `code` is the format field the header must carry, and `readAs` is the type that decoding the
    // written file must produce.
    const struct {
        ImageDataType type;
        std::uint32_t bytesPerPixel, code;
        ImageDataType readAs;
    } cases[] = {
        {IMAGE_DATA_GRAY, 1, 0x28000102, IMAGE_DATA_GRAY_TILED},
        {IMAGE_DATA_GRAY_ALPHA, 2, 0x0800014A, IMAGE_DATA_GRAY_ALPHA_TILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // 40 pixels pad to rows of 64; 5 rows to one 32-row group.
        const ImageData picture(Pattern(40 * 5 * c.bytesPerPixel, 1), c.type, 40, 5);
        Bytes file;
        ASSERT_TRUE(Write(picture, file));
        const DDSHeader h = HeaderOf(file);
        EXPECT_EQ(h.pfFlags, kDDPFFourCC);
        EXPECT_EQ(h.pfFourCC, c.code);
        EXPECT_EQ(h.flags, 0x1001u | kDDSFlagHeight | kDDSFlagWidth | kDDSFlagPitch);
        EXPECT_EQ(h.width, 40u);
        EXPECT_EQ(h.height, 5u);
        // The pitch is the padded row times the pixel size: 64 bytes for gray and 128 for
        // gray-alpha.
        EXPECT_EQ(h.pitchOrLinearSize, 64 * c.bytesPerPixel);
        EXPECT_EQ(h.mipMapCount, 0u);
        // The whole tiled level follows: 32 padded rows, whole 4096-byte pages.
        const std::size_t level = file.size() - kDDSHeaderBytes;
        // TiledLevelBytes is the size the reader expects, so any padding the writer adds beyond it
        // would break this check.
        EXPECT_EQ(level, TiledLevelBytes(c.code, 40, 5));
        EXPECT_EQ(level % 4096, 0u);
        // At least one padded 64 x 32 group: 2048 bytes for gray and 4096 for gray-alpha. Since
        // the level must also be whole pages, gray still fills 4096.
        EXPECT_GE(level, std::size_t{64} * 32 * c.bytesPerPixel);
        const ReadBack back = Read(file);
        ASSERT_TRUE(back.ok) << back.error;
        EXPECT_EQ(back.image.GetDataType(), c.readAs);
    }
}

// The stored bytes: each pixel at its tiled address; gray-alpha pixels with
// their two bytes exchanged (16-bit units swapped), gray ones as they are.
TEST(DdsWriter, PixelsLieAtTheirTiledAddressesInTheCodesByteOrder) {
    const std::uint32_t w = 40, h = 35;
    const Bytes gray = Pattern(w * h, 2), grayAlpha = Pattern(w * h * 2, 3);
    Bytes grayFile, pairFile;
    ASSERT_TRUE(Write(ImageData(gray, IMAGE_DATA_GRAY, w, h), grayFile));
    ASSERT_TRUE(Write(ImageData(grayAlpha, IMAGE_DATA_GRAY_ALPHA, w, h), pairFile));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Index of the pixel in the untiled, row-major source.
            const std::size_t p = y * w + x;
            ASSERT_EQ(grayFile[kDDSHeaderBytes + TiledElementOffset(x, y, w, 1)], gray[p]) << x << "," << y;
            const std::size_t at = kDDSHeaderBytes + TiledElementOffset(x, y, w, 2);
            // The source's second byte of the pair is stored first, and its first byte second.
            ASSERT_EQ(pairFile[at], grayAlpha[2 * p + 1]) << x << "," << y;
            ASSERT_EQ(pairFile[at + 1], grayAlpha[2 * p]) << x << "," << y;
        }
}

// ---------------------------------------------------------------- refusals

TEST(DdsWriter, RefusesWhatItCannotStoreAndLeavesTheOutputAlone) {
    // Each picture below must be refused: zero or too-large sizes, tiled or invalid input types,
    // and pixel buffers one byte (or one block) short.
    const struct {
        const char* what;
        ImageData picture;
    } cases[] = {
        {"0 x 0", ImageData(Bytes{}, IMAGE_DATA_GRAY, 0, 0)},
        {"no pixels", ImageData(Bytes{}, IMAGE_DATA_RGBA, 4, 4)},
        {"8193 wide", ImageData(Bytes(8193), IMAGE_DATA_GRAY, 8193, 1)},
        {"8193 high", ImageData(Bytes(8193 * 2), IMAGE_DATA_GRAY_ALPHA, 1, 8193)},
        {"gray tiled", ImageData(Bytes(16), IMAGE_DATA_GRAY_TILED, 4, 4)},
        {"gray-alpha tiled", ImageData(Bytes(32), IMAGE_DATA_GRAY_ALPHA_TILED, 4, 4)},
        {"RGBA tiled", ImageData(Bytes(64), IMAGE_DATA_RGBA_TILED, 4, 4)},
        {"invalid", ImageData(Bytes(64), IMAGE_DATA_INVALID, 4, 4)},
        {"gray-alpha short of its pixels", ImageData(Bytes(31), IMAGE_DATA_GRAY_ALPHA, 4, 4)},
        {"RGB short of its pixels", ImageData(Bytes(47), IMAGE_DATA_RGB, 4, 4)},
        {"DXT5 short of its blocks", ImageData(Bytes(15), IMAGE_DATA_DXT5, 4, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A sentinel value catches a writer that clears or appends to `out` before giving up.
        Bytes out = {1, 2, 3};
        EXPECT_FALSE(Write(c.picture, out));
        EXPECT_EQ(out, (Bytes{1, 2, 3}));
    }
    // 8192 on a side is the largest the header holds.
    Bytes out;
    // The passing edge of the size limit, so a limit that is off by one shows up here or in "8193
    // wide".
    EXPECT_TRUE(Write(ImageData(Bytes(8192), IMAGE_DATA_GRAY, 8192, 1), out));
}

// A conversion that cannot take its buffers: nothing written, nothing kept.
TEST(DdsWriter, AFailedConversionWritesNothing) {
    // Leak check against the count before the test, not against zero, so buffers held elsewhere do
    // not matter.
    const std::int64_t before = ConversionAllocOutstanding();
    // Turned back to 0 right after the write so that later tests convert normally.
    SetConversionAllocFailure(1);
    Bytes out = {9};
    EXPECT_FALSE(Write(ImageData(Pattern(64, 4), IMAGE_DATA_GRAY_ALPHA, 8, 4), out));
    SetConversionAllocFailure(0);
    EXPECT_EQ(out, Bytes{9});
    EXPECT_EQ(ConversionAllocOutstanding(), before);
}

// Pictures already in blocks keep today's file: an ordinary DXT file with a
// four-character code, read back as the tiled-free type of that code.
TEST(DdsWriter, BlockPicturesAreWrittenAsOrdinaryDxtFiles) {
    const struct {
        ImageDataType type;
        std::uint32_t fourCC;
        std::size_t blockBytes;
        ImageDataType readAs;
    } cases[] = {
        {IMAGE_DATA_DXT1, kFourCCDXT1, 8, IMAGE_DATA_DXT1_TILED},
        {IMAGE_DATA_DXT3_TILED, kFourCCDXT3, 16, IMAGE_DATA_DXT3_TILED},
        {IMAGE_DATA_DXT5, kFourCCDXT5, 16, IMAGE_DATA_DXT5_TILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // 8 x 5 pixels: 2 x 2 blocks, and a trailing block the file leaves out.
        const Bytes blocks = Pattern(c.blockBytes * 5, 5);
        Bytes file;
        ASSERT_TRUE(Write(ImageData(blocks, c.type, 8, 5), file));
        const DDSHeader h = HeaderOf(file);
        EXPECT_EQ(h.pfFourCC, c.fourCC);
        EXPECT_EQ(h.flags & (kDDSFlagLinearSize | kDDSFlagPitch), kDDSFlagLinearSize);
        // Four blocks: 32 bytes for DXT1 and 64 for DXT3 and DXT5.
        EXPECT_EQ(h.pitchOrLinearSize, c.blockBytes * 4);
        const ReadBack back = Read(file);
        ASSERT_TRUE(back.ok) << back.error;
        EXPECT_EQ(back.image.GetDataType(), c.readAs);
        // Only the first four blocks come back; the fifth supplied block is not in the file.
        EXPECT_EQ(back.image.GetPixels(), Bytes(blocks.begin(), blocks.begin() + c.blockBytes * 4));
    }
}

// ---------------------------------------------------------------- round trips

TEST(DdsWriter, GrayAndGrayAlphaReadBackExactlyAtAnySize) {
    // Sizes cover a single pixel, less than one tile, just off the 64 x 32 padding, exactly 64 x
    // 32, several groups, and a narrow tall picture.
    const std::pair<std::uint16_t, std::uint16_t> sizes[] = {{1, 1}, {3, 2}, {33, 31}, {64, 32}, {100, 70}, {7, 300}};
    for (const auto& [w, h] : sizes)
        for (const ImageDataType type : {IMAGE_DATA_GRAY, IMAGE_DATA_GRAY_ALPHA}) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " type " << type);
            // Seeding with w + h gives each size its own content.
            const Bytes pixels = Pattern(std::size_t{w} * h * BytesPerPixelOf(type), w + h);
            Bytes file;
            ASSERT_TRUE(Write(ImageData(pixels, type, w, h), file));
            const ReadBack back = Read(file);
            ASSERT_TRUE(back.ok) << back.error;
            EXPECT_EQ(back.image.GetWidth(), w);
            EXPECT_EQ(back.image.GetHeight(), h);
            ASSERT_EQ(back.image.GetPixels(), pixels);
        }
}

// A smooth picture: slow ramps with a little noise, alpha as asked.
Bytes SmoothRgba(std::uint32_t w, std::uint32_t h, int alphaKind) {
    Bytes b(std::size_t{w} * h * 4);
    const Bytes noise = Pattern(b.size(), 11);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &b[(y * w + x) * 4];
            const std::uint8_t* n = &noise[(y * w + x) * 4];
            // x * 255 / w reaches at most 254 and the noise adds up to 4, so the clamp to 255 is
            // needed.
            p[0] = static_cast<std::uint8_t>(std::min(255u, x * 255 / w + n[0] % 5));
            p[1] = static_cast<std::uint8_t>(std::min(255u, y * 255 / h + n[1] % 5));
            p[2] = static_cast<std::uint8_t>(std::min(255u, (x + y) * 127 / (w + h) + 60 + n[2] % 5));
            // Cut-out alpha is a checkerboard of 4 x 4 cells aligned with the DXT blocks, so every
            // block is wholly 0 or 255 and one-bit DXT1 alpha can store it exactly.
            p[3] = alphaKind == 0 ? 255 : alphaKind == 1 ? ((x / 4 + y / 4) % 2 ? 255 : 0)
                                                         : static_cast<std::uint8_t>(x * 255 / w);
        }
    return b;
}

// Mean difference of one channel over the pixels `original` shows (alpha
// at least 128; every pixel for the alpha channel itself): a transparent
// DXT1 texel has no colour.
double MeanDifference(const Bytes& drawn, const Bytes& original, int channel) {
    double sum = 0;
    std::size_t n = 0;
    // Bounded by both buffers, so a short decode cannot be read past its end.
    for (std::size_t p = 0; p + 3 < original.size() && p + 3 < drawn.size(); p += 4) {
        if (channel != 3 && original[p + 3] < 128) continue;
        // The uint8_t operands promote to int, so the difference can be negative before std::abs.
        sum += std::abs(drawn[p + channel] - original[p + channel]);
        ++n;
    }
    // Returns 0 when no pixel qualifies, such as a colour channel in a fully transparent picture.
    return n ? sum / n : 0;
}

TEST(DdsWriter, ColourPicturesReadBackAsDxtWithinSixCodes) {
    const struct {
        const char* what;
        ImageDataType type;
        int alphaKind;  // 0 opaque, 1 cut-out, 2 ramp
        std::uint32_t code;
        ImageDataType readAs;
    } cases[] = {
        {"RGB", IMAGE_DATA_RGB, 0, 0x1A200152, IMAGE_DATA_DXT1_TILED},
        {"RGBA, cut-out alpha", IMAGE_DATA_RGBA, 1, 0x1A200152, IMAGE_DATA_DXT1_TILED},
        {"RGBA, ramp alpha", IMAGE_DATA_RGBA, 2, 0x1A200153, IMAGE_DATA_DXT3_TILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither side is a multiple of 4: 70 rounds up to 18 blocks across and 37 to 10 blocks
        // down.
        const std::uint16_t w = 70, h = 37;
        const Bytes rgba = SmoothRgba(w, h, c.alphaKind);
        Bytes pixels = rgba;
        if (c.type == IMAGE_DATA_RGB) {
            pixels.clear();
            // Copies bytes i to i + 2 of each pixel, dropping alpha to form RGB.
            for (std::size_t i = 0; i < rgba.size(); i += 4) pixels.insert(pixels.end(), &rgba[i], &rgba[i + 3]);
        }
        Bytes file;
        ASSERT_TRUE(Write(ImageData(pixels, c.type, w, h), file));
        const DDSHeader header = HeaderOf(file);
        EXPECT_EQ(header.pfFourCC, c.code);
        EXPECT_EQ(header.flags & (kDDSFlagLinearSize | kDDSFlagPitch), kDDSFlagLinearSize);
        // In these files the linear size covers every byte after the header.
        EXPECT_EQ(header.pitchOrLinearSize, file.size() - kDDSHeaderBytes);
        const ReadBack back = Read(file);
        ASSERT_TRUE(back.ok) << back.error;
        ASSERT_EQ(back.image.GetDataType(), c.readAs);
        // 180 blocks: 1440 bytes at DXT1's 8 bytes per block and 2880 at DXT3's 16.
        ASSERT_EQ(back.image.GetByteCount(), std::size_t{BlockBytes(c.readAs)} * 18 * 10);
        const Bytes drawn = DecodeDxt(back.image.GetPixels().data(), back.image.GetByteCount(), c.readAs, w, h);
        ASSERT_EQ(drawn.size(), rgba.size());
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_LE(MeanDifference(drawn, rgba, channel), 6.0) << "channel " << channel;
        if (c.alphaKind == 1) {
            // Cut-out alpha must survive exactly, not just within the mean bound above.
            for (std::size_t i = 3; i < rgba.size(); i += 4) ASSERT_EQ(drawn[i], rgba[i]) << "pixel " << i / 4;
        }
    }
}

// ---------------------------------------------------------------- reading damaged tiled files

TEST(DdsTiledReading, ShortOrOversizedTiledFilesAreRefusedWithTheirReason) {
    Bytes file;
    // A 50 x 40 gray-alpha file; each case below damages a copy of it.
    ASSERT_TRUE(Write(ImageData(Pattern(50 * 40 * 2, 6), IMAGE_DATA_GRAY_ALPHA, 50, 40), file));
    const struct {
        const char* what;
        std::size_t keep;             // bytes of the file kept (0: all)
        std::uint32_t width, height;  // 0: as written
        const char* reason;
    } cases[] = {
        {"one byte short", file.size() - 1, 0, 0, "shorter than its picture"},
        {"header only", kDDSHeaderBytes, 0, 0, "shorter than its picture"},
        {"taller than it holds", 0, 0, 200, "shorter than its picture"},
        {"8193 wide", 0, 8193, 0, "invalid size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps the first `keep` bytes, or the whole file when `keep` is 0.
        Bytes damaged(file.begin(), c.keep ? file.begin() + static_cast<std::ptrdiff_t>(c.keep) : file.end());
        DDSHeader h = HeaderOf(file);
        if (c.width) h.width = c.width;
        if (c.height) h.height = c.height;
        Bytes head;
        // The header is rewritten with the altered width or height and copied over the front of
        // the copy. Every case keeps at least kDDSHeaderBytes, so it fits.
        WriteDDSHeader(head, h);
        std::copy(head.begin(), head.end(), damaged.begin());
        const ReadBack r = Read(damaged);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
    // Bytes after the level are ignored.
    Bytes longer = file;
    // Appends 100 bytes of 0xEE after the tiled level; the pixels must still match the source.
    longer.resize(file.size() + 100, 0xEE);
    const ReadBack r = Read(longer);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.image.GetPixels(), Pattern(50 * 40 * 2, 6));
}

// Ordinary DXT files are not tiled files: their four-character codes lack
// the tiled bit, so their blocks stay as stored.
TEST(DdsTiledReading, OnlyCodesWithTheTiledBitAreUntiled) {
    // The plain DXT four-character codes must not count as tiled, or their blocks would be
    // rearranged on reading.
    for (std::uint32_t fourCC : {kFourCCDXT1, kFourCCDXT3, kFourCCDXT5}) EXPECT_FALSE(IsTiledFormatField(fourCC));
    for (std::uint32_t code : {0x28000102u, 0x0800014Au, 0x1A200152u, 0x1A200153u, 0x1A200154u, 0x1A200186u})
        EXPECT_TRUE(IsTiledFormatField(code)) << std::hex << code;
}

}  // namespace
}  // namespace tesk
