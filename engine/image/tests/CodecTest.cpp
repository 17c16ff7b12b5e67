// The four codecs on pictures made here: the PNG colour types and
// transformations, JPEG kinds, the TGA layouts and packets, the DDS header
// checks, and the writers' round trips and results.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/TeskException.h"
#include "engine/files/TeskFile.h"
#include "engine/image/DDSHeader.h"
#include "engine/image/ImageCodecs.h"
#include "engine/image/tests/ImageTestSupport.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using imagetests::Bytes;
using imagetests::Concat;
using imagetests::TgaHeader;

// Decodes with the codec of `extension`; the assertion's text when it throws.
struct Result {
    // True only when Decode returned true; it stays false both when the codec refuses quietly and
    // when it throws.
    bool ok = false;
    // The thrown TeskException's text; it is empty when the codec returned false without throwing,
    // which lets tests tell the two kinds of refusal apart.
    std::string error;
    ImageData image;
};

// The codec is picked by extension through the factory, and the name passed along is
// test.<extension>, which is why expected messages begin with test.png. Only TeskException is
// caught; anything else escapes and fails the test.
Result Decode(const std::string& extension, const Bytes& bytes) {
    Result r;
    try {
        r.ok = Factory<ImageDataLoadSave>::Create(extension)->Decode(bytes.data(), bytes.size(), "test." + extension,
                                                                    r.image);
    } catch (const TeskException& e) {
        r.error = e.what();
    }
    return r;
}

// A substring match, so tests pin the key words of a message rather than its whole text.
bool Mentions(const Result& r, const std::string& text) { return r.error.find(text) != std::string::npos; }

// ---------------------------------------------------------------- PNG

TEST(PngCodec, ColourTypesBecomeTheirFormats) {
    imagetests::PngLayout palette;
    palette.width = 2, palette.height = 1, palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 0, 255}};
    // Transparency is given per palette index: index 1 gets alpha 64, so a palette with
    // transparency decodes to RGBA.
    palette.transparency = {255, 64};
    palette.rows = {Bytes{0, 1}};
    Result p = Decode("png", imagetests::WritePng(palette));
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.image.GetDataType(), IMAGE_DATA_RGBA);
    EXPECT_EQ(p.image.GetPixelColor(0, 0), Rgba(255, 0, 0, 255));
    EXPECT_EQ(p.image.GetPixelColor(1, 0), Rgba(0, 0, 255, 64));

    imagetests::PngLayout gray16;
    gray16.width = 2, gray16.height = 1, gray16.bitDepth = 16, gray16.colourType = PNG_COLOR_TYPE_GRAY;
    // Two 16-bit samples, 0xABCD and 0x1234, stored big-endian as PNG stores them.
    gray16.rows = {Bytes{0xAB, 0xCD, 0x12, 0x34}};
    Result g = Decode("png", imagetests::WritePng(gray16));
    ASSERT_TRUE(g.ok) << g.error;
    EXPECT_EQ(g.image.GetDataType(), IMAGE_DATA_GRAY);
    // Only the high byte of each 16-bit sample is kept: 0xAB and 0x12.
    EXPECT_EQ(g.image.GetPixels(), (Bytes{0xAB, 0x12}));

    imagetests::PngLayout gray1;
    gray1.width = 8, gray1.height = 1, gray1.bitDepth = 1, gray1.colourType = PNG_COLOR_TYPE_GRAY;
    // 0xA0 is 1010 0000, eight 1-bit pixels in one byte.
    gray1.rows = {Bytes{0xA0}};
    Result bits = Decode("png", imagetests::WritePng(gray1));
    ASSERT_TRUE(bits.ok) << bits.error;
    // Each bit widens to a full byte: 1 becomes 255 and 0 stays 0.
    EXPECT_EQ(bits.image.GetPixels(), (Bytes{255, 0, 255, 0, 0, 0, 0, 0}));

    imagetests::PngLayout grayAlpha;
    grayAlpha.width = 1, grayAlpha.height = 1, grayAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    grayAlpha.rows = {Bytes{9, 99}};
    Result ga = Decode("png", imagetests::WritePng(grayAlpha));
    EXPECT_EQ(ga.image.GetDataType(), IMAGE_DATA_GRAY_ALPHA);
    // Grey 9 is copied to red, green and blue, with the second byte, 99, as alpha.
    EXPECT_EQ(ga.image.GetPixelColor(0, 0), Rgba(9, 9, 9, 99));
}

TEST(PngCodec, InterlacedReadsLikePlain) {
    // The same 7x5 generated picture, once plain and once interlaced.
    Result plain = Decode("png", imagetests::RgbaPng(7, 5, false));
    Result interlaced = Decode("png", imagetests::RgbaPng(7, 5, true));
    ASSERT_TRUE(plain.ok && interlaced.ok) << interlaced.error;
    EXPECT_EQ(interlaced.image.GetPixels(), plain.image.GetPixels());
    // Pins the bottom-right pixel, so the two decodes are checked against a known value and not
    // only against each other.
    EXPECT_EQ(plain.image.GetPixelColor(6, 4), Rgba(240, 160, 100, 249));
}

TEST(PngCodec, RefusesTooLargeAndForeignData) {
    imagetests::PngLayout wide;
    wide.width = 70000, wide.height = 1, wide.colourType = PNG_COLOR_TYPE_GRAY;
    wide.rows = {Bytes(70000, 3)};
    // The rows are complete, so the refusal comes from the size alone, which the message reports
    // as 70000 by 1.
    Result w = Decode("png", imagetests::WritePng(wide));
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(Mentions(w, "test.png is too large (70000 by 1 pixels)")) << w.error;

    // Ten bytes without the PNG signature.
    Result header = Decode("png", Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g', '!', 0, 0});
    EXPECT_TRUE(Mentions(header, "test.png has an invalid PNG header")) << header.error;
    // Empty input is reported the same way as a wrong signature.
    Result empty = Decode("png", Bytes{});
    EXPECT_TRUE(Mentions(empty, "invalid PNG header")) << empty.error;
}

TEST(PngCodec, WarningsAreLoggedNotFatal) {
    // An ancillary chunk with a broken check sum: libpng warns and skips it.
    Bytes png = imagetests::RgbaPng(2, 2);
    // A tEXt chunk of length 4 whose CRC does not match its bytes.
    const Bytes chunk{0, 0, 0, 4, 't', 'E', 'X', 't', 'a', 0, 'b', 'c', 0xDE, 0xAD, 0xBE, 0xEF};
    // Offset 33 is the 8-byte signature plus IHDR's 25 bytes: 4 for the length, 4 for the type, 13
    // of data and 4 for the CRC.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());   // after the signature and IHDR
    // Collects log lines while it is in scope, so the warning can be searched for after decoding.
    testing::LogCapture log;
    Result r = Decode("png", png);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.image.GetWidth(), 2);
    bool warned = false;
    // Any captured line with the warning text counts, while the decode itself must still succeed.
    for (const std::string& line : log.Texts()) warned |= line.find("Encountered libpng warning") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST(PngCodec, WritesAndReadsBackEveryFormat) {
    // One picture per data type the PNG writer accepts; decoding must give back the same type and
    // the same bytes.
    const ImageData pictures[] = {
        ImageData(Bytes{1, 2, 3, 4}, IMAGE_DATA_GRAY, 2, 2),
        ImageData(Bytes{1, 2, 3, 4, 5, 6, 7, 8}, IMAGE_DATA_GRAY_ALPHA, 2, 2),
        ImageData(Bytes{1, 2, 3, 4, 5, 6}, IMAGE_DATA_RGB, 1, 2),
        ImageData(Bytes{1, 2, 3, 4, 5, 6, 7, 8}, IMAGE_DATA_RGBA, 2, 1),
    };
    ImageDataLoadSavePNG codec;
    for (const ImageData& picture : pictures) {
        Bytes bytes;
        ASSERT_TRUE(codec.Encode(picture, "p", bytes));
        Result back = Decode("png", bytes);
        ASSERT_TRUE(back.ok) << back.error;
        EXPECT_EQ(back.image.GetDataType(), picture.GetDataType());
        EXPECT_EQ(back.image.GetPixels(), picture.GetPixels());
    }
    Bytes bytes;
    // A DXT1 picture (8 bytes for one 4x4 block) has no PNG form, so Encode returns false.
    EXPECT_FALSE(codec.Encode(ImageData(Bytes(8), IMAGE_DATA_DXT1, 4, 4), "p", bytes));
}

// ---------------------------------------------------------------- JPEG

TEST(JpegCodec, ReadsGrayColourAndProgressiveFiles) {
    // Each case writes a 16x8 picture in a single colour, then checks the type, the size and one
    // pixel.
    const struct {
        int components;
        J_COLOR_SPACE space;
        bool progressive;
        ImageDataType type;
    } cases[] = {
        {3, JCS_RGB, false, IMAGE_DATA_RGB},
        {3, JCS_RGB, true, IMAGE_DATA_RGB},
        {1, JCS_GRAYSCALE, false, IMAGE_DATA_GRAY},
    };
    for (const auto& c : cases) {
        const Bytes pixel = c.components == 3 ? Bytes{200, 60, 30} : Bytes{120};
        Result r = Decode("jpg", imagetests::WriteJpeg(16, 8, c.components, c.space, c.progressive, pixel));
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.image.GetDataType(), c.type);
        EXPECT_EQ(r.image.GetWidth(), 16);
        EXPECT_EQ(r.image.GetHeight(), 8);
        // Pixel (9, 5) lies in the second 8x8 block; JPEG is lossy, so each channel may be off by
        // up to 4.
        const Rgba got = r.image.GetPixelColor(9, 5);
        const Rgba want = c.components == 3 ? Rgba(200, 60, 30) : Rgba(120, 120, 120);
        EXPECT_NEAR(got.r, want.r, 4);
        EXPECT_NEAR(got.g, want.g, 4);
        EXPECT_NEAR(got.b, want.b, 4);
    }
}

TEST(JpegCodec, RefusesCmykAndDamageWithoutEndingTheProcess) {
    // Four CMYK components are refused with the component count in the message.
    Result cmyk = Decode("jpg", imagetests::WriteJpeg(8, 8, 4, JCS_CMYK, false, {10, 20, 30, 40}));
    EXPECT_FALSE(cmyk.ok);
    EXPECT_TRUE(Mentions(cmyk, "ImageDataLoadSaveJPG : Invalid output component count 4")) << cmyk.error;

    // Start-of-image followed by an invalid marker: the libjpeg error comes back as a
    // TeskException the test can catch.
    Result garbage = Decode("jpg", Bytes{0xFF, 0xD8, 0xFF, 0x01, 0x02, 0x03});
    EXPECT_FALSE(garbage.ok);
    EXPECT_TRUE(Mentions(garbage, "Encountered libjpeg error")) << garbage.error;

    // Cut after the header: decoding ends as if the picture ended there.
    const Bytes whole = imagetests::WriteJpeg(64, 64, 3, JCS_RGB, false, {10, 200, 10});
    // Keeps two thirds of the bytes; the cast makes the iterator offset signed.
    Result cut = Decode("jpg", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 2 / 3)));
    // Either outcome is accepted, but a refusal must carry a message and a success must keep the
    // header's full height of 64.
    EXPECT_TRUE(cut.ok || !cut.error.empty());
    if (cut.ok) {
        EXPECT_EQ(cut.image.GetHeight(), 64);
    }
}

TEST(JpegCodec, WritesGrayAndColour) {
    ImageDataLoadSaveJPG codec(95);
    Bytes bytes;
    // A flat RGB picture at 150; after the lossy round trip green must be within 3.
    ASSERT_TRUE(codec.Encode(ImageData(Bytes(8 * 8 * 3, 150), IMAGE_DATA_RGB, 8, 8), "c", bytes));
    Result back = Decode("jpg", bytes);
    ASSERT_TRUE(back.ok);
    EXPECT_NEAR(back.image.GetPixelColor(3, 3).g, 150, 3);
    EXPECT_TRUE(codec.Encode(ImageData(Bytes(4 * 4, 9), IMAGE_DATA_GRAY, 4, 4), "g", bytes));
    // Grey is accepted, but RGBA has no JPEG form here, so Encode returns false.
    EXPECT_FALSE(codec.Encode(ImageData(Bytes(4 * 4 * 4, 9), IMAGE_DATA_RGBA, 4, 4), "a", bytes));
}

TEST(Writers, AnswerTheRealResultOfTheWrite) {
    // A test file system holding out.bin, so it can be opened for reading under the GameDataPath
    // root.
    imagetests::TestFileSystem fs;
    fs.Put("out.bin", Bytes{1});
    const ImageData rgb(Bytes(4 * 4 * 3, 7), IMAGE_DATA_RGB, 4, 4);
    ImageDataLoadSaveJPG jpg;
    ImageDataLoadSaveTGA tga;
    ImageDataLoadSavePNG png;
    for (ImageDataLoadSave* codec : {static_cast<ImageDataLoadSave*>(&jpg), static_cast<ImageDataLoadSave*>(&tga),
                                     static_cast<ImageDataLoadSave*>(&png)}) {
        TeskFileBinary readOnly(TeskPath("GameDataPath", "out.bin"), kOpenRead);
        ASSERT_TRUE(readOnly.IsOpen());
        // Saving to a file opened only for reading must report false rather than claim success.
        EXPECT_FALSE(codec->Save(readOnly, rgb)) << "a file opened for reading cannot take the picture";
        // Opening with truncation keeps each codec's pass independent of the one before.
        TeskFileBinary out(TeskPath("GameDataPath", "written.bin"), kOpenWrite | kOpenTruncate);
        ASSERT_TRUE(out.IsOpen());
        EXPECT_TRUE(codec->Save(out, rgb));
    }
}

// ---------------------------------------------------------------- TGA

TEST(TgaCodec, RunLengthPackets) {
    // 0x83: one pixel four times; 0x03: four pixels as they are.
    const Bytes data = Concat(TgaHeader(10, 4, 2, 24, 0x20),
                              Bytes{0x83, 1, 2, 3, 0x03, 10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42});
    // Type 10 is run-length true colour; 24-bit pixels are stored blue, green, red and come out
    // red, green, blue.
    Result r = Decode("tga", data);
    ASSERT_TRUE(r.ok) << r.error;
    // Four copies of the run's 3,2,1, then the four raw pixels, each with its bytes reversed.
    EXPECT_EQ(r.image.GetPixels(), (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 12, 11, 10, 22, 21, 20, 32, 31, 30, 42,
                                          41, 40}));
    // A packet that runs past the picture is cut at its end.
    Result over = Decode("tga", Concat(TgaHeader(11, 2, 1, 8, 0x20), Bytes{0xFF, 7, 0x7F, 1, 2, 3}));
    ASSERT_TRUE(over.ok) << over.error;
    EXPECT_EQ(over.image.GetPixels(), (Bytes{7, 7}));
    // Packets that end before the picture is full: the file is too short.
    for (const Bytes& packets : {Bytes{0x03, 5, 6}, Bytes{0x81, 5}, Bytes{0x81}, Bytes{}}) {
        Result early = Decode("tga", Concat(TgaHeader(11, 4, 1, 8, 0x20), packets));
        EXPECT_FALSE(early.ok);
        // Short data is refused without an exception, so error stays empty.
        EXPECT_TRUE(early.error.empty()) << early.error;
    }
    // A tiny file claiming a huge run-length picture is refused before anything is allocated.
    Result huge = Decode("tga", Concat(TgaHeader(10, 4000, 4000, 32, 0x20), Bytes{0xFF, 1, 2, 3, 4}));
    EXPECT_FALSE(huge.ok);
}

TEST(TgaCodec, BottomUpFilesFlipAndColoursTurnToRgb) {
    const Bytes rows = {1, 2, 3, 4, 5, 6};   // two one-pixel rows, stored blue, green, red
    Result bottomUp = Decode("tga", Concat(TgaHeader(2, 1, 2, 24, 0x00), rows));
    ASSERT_TRUE(bottomUp.ok);
    // Descriptor 0x00 is bottom-up, so the second stored row, 4,5,6, becomes row 0.
    EXPECT_EQ(bottomUp.image.GetPixelColor(0, 0), Rgba(6, 5, 4));
    EXPECT_EQ(bottomUp.image.GetPixelColor(0, 1), Rgba(3, 2, 1));
    Result topDown = Decode("tga", Concat(TgaHeader(2, 1, 2, 24, 0x20), rows));
    EXPECT_EQ(topDown.image.GetPixelColor(0, 0), Rgba(3, 2, 1));
    // 0x28 is top-down with 8 alpha bits; stored B, G, R, A as 1,2,3,4 gives Rgba(3,2,1,4).
    Result rgba = Decode("tga", Concat(TgaHeader(2, 1, 1, 32, 0x28), Bytes{1, 2, 3, 4}));
    EXPECT_EQ(rgba.image.GetPixelColor(0, 0), Rgba(3, 2, 1, 4));
    // 16-bit pixels decode as grey with alpha.
    Result sixteen = Decode("tga", Concat(TgaHeader(2, 1, 1, 16, 0x20), Bytes{9, 8}));
    EXPECT_EQ(sixteen.image.GetDataType(), IMAGE_DATA_GRAY_ALPHA);
    // An ID and a colour map before the pixels are skipped.
    Result skipped = Decode("tga", Concat(TgaHeader(3, 1, 1, 8, 0x20, 2, 1, 3, 24), Bytes{'i', 'd', 0, 0, 0, 1, 1, 1,
                                                                                         2, 2, 2, 77}));
    // Two ID bytes and three 24-bit colour map entries (nine bytes) come before the one pixel, 77.
    ASSERT_TRUE(skipped.ok);
    EXPECT_EQ(skipped.image.GetPixels(), (Bytes{77}));
}

TEST(TgaCodec, RefusesWhatItCannotRead) {
    const struct {
        Bytes data;
        bool throws;
        const char* text;
    } cases[] = {
        {Concat(TgaHeader(1, 1, 1, 8, 0x20), Bytes{0}), true, "Probably because it is RLE compressed"},
        {Concat(TgaHeader(9, 1, 1, 8, 0x20), Bytes{0}), true, "Probably because it is RLE compressed"},
        {Concat(TgaHeader(2, 0, 5, 24, 0x20), Bytes{}), true, "unsupported size or depth"},
        {Concat(TgaHeader(2, 5, 0, 24, 0x20), Bytes{}), true, "unsupported size or depth"},
        {Concat(TgaHeader(2, 1, 1, 12, 0x20), Bytes{0, 0}), true, "unsupported size or depth"},
        {Concat(TgaHeader(2, 1, 1, 40, 0x20), Bytes(5)), true, "unsupported size or depth"},
        {Bytes{0, 0, 2, 0, 0}, false, ""},
        {Concat(TgaHeader(2, 2, 2, 32, 0x20), Bytes(15)), false, ""},
        {Concat(TgaHeader(2, 1, 1, 8, 0x20, 200), Bytes(5)), false, ""},
    };
    // There are two kinds of refusal: an exception with a message for unsupported types, sizes and
    // depths, and a plain false for data that ends too soon, such as a five-byte file, 15 of the
    // 16 bytes a 2x2 32-bit picture needs, or an ID of 200 bytes in front of only five.
    for (const auto& c : cases) {
        Result r = Decode("tga", c.data);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(!r.error.empty(), c.throws) << r.error;
        if (c.throws) {
            EXPECT_TRUE(Mentions(r, c.text)) << r.error;
        }
    }
}

TEST(TgaCodec, WritesHeadersAndRoundTrips) {
    ImageDataLoadSaveTGA plain;
    Bytes bytes;
    ASSERT_TRUE(plain.Encode(ImageData(Bytes{1, 2, 3, 4}, IMAGE_DATA_GRAY_ALPHA, 2, 1), "ga", bytes));
    // Bytes 2, 16 and 17 of the 18-byte header are the image type, the pixel depth and the
    // descriptor: grey with alpha writes type 3, 16 bits, and 0x28 for top-down with 8 alpha bits.
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[16], 16);
    EXPECT_EQ(bytes[17], 0x28);
    const ImageData rgb(Bytes{1, 2, 3, 1, 2, 3, 1, 2, 3, 9, 9, 9}, IMAGE_DATA_RGB, 2, 2);
    ImageDataLoadSaveTGA rle(true);
    // The codec built with true writes type 10, the plain one type 2; both must decode back to the
    // same pixels.
    for (ImageDataLoadSaveTGA* codec : {&plain, &rle}) {
        ASSERT_TRUE(codec->Encode(rgb, "rgb", bytes));
        EXPECT_EQ(bytes[2], codec == &rle ? 10 : 2);
        // RGB has no alpha bits, so the descriptor is just the top-down bit 0x20.
        EXPECT_EQ(bytes[17], 0x20);
        Result back = Decode("tga", bytes);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.image.GetPixels(), rgb.GetPixels());
    }
}

// ---------------------------------------------------------------- DDS

Bytes Blocks(std::size_t n, std::uint8_t fill = 0x5A) { return Bytes(n, fill); }

TEST(DdsCodec, BlockFilesKeepTheirBlocks) {
    // DXT5 with a linear size: exactly that many bytes, as type 12.
    Bytes dxt5 = imagetests::DxtDds(kFourCCDXT5, 8, 8, Blocks(64), true);
    dxt5.insert(dxt5.end(), 16, 0xEE);   // a mip level after level 0
    Result r5 = Decode("dds", dxt5);
    ASSERT_TRUE(r5.ok) << r5.error;
    EXPECT_EQ(r5.image.GetDataType(), IMAGE_DATA_DXT5_TILED);
    // The trailing 16 bytes are left out, because the linear size limits the picture to 64.
    EXPECT_EQ(r5.image.GetByteCount(), 64u);
    // DXT1 with a linear size: exactly that many bytes, as type 10.
    Bytes dxt1 = imagetests::DxtDds(kFourCCDXT1, 8, 4, Blocks(16), true);
    dxt1.insert(dxt1.end(), 8, 0xEE);
    Result r1l = Decode("dds", dxt1);
    ASSERT_TRUE(r1l.ok) << r1l.error;
    EXPECT_EQ(r1l.image.GetDataType(), IMAGE_DATA_DXT1_TILED);
    EXPECT_EQ(r1l.image.GetByteCount(), 16u);
    // DXT1 without pitch or linear size: the whole rest of the file.
    Result r1 = Decode("dds", imagetests::DxtDds(kFourCCDXT1, 4, 4, Blocks(8 + 8), false));
    ASSERT_TRUE(r1.ok) << r1.error;
    EXPECT_EQ(r1.image.GetDataType(), IMAGE_DATA_DXT1_TILED);
    EXPECT_EQ(r1.image.GetByteCount(), 16u);
    // A texture format code in the four-character field.
    Result code = Decode("dds", imagetests::DxtDds(0x1A200053, 4, 4, Blocks(16), true));
    ASSERT_TRUE(code.ok) << code.error;
    EXPECT_EQ(code.image.GetDataType(), IMAGE_DATA_DXT3);
    // DXT3 and a picture whose size is no multiple of 4.
    Result odd = Decode("dds", imagetests::DxtDds(kFourCCDXT3, 5, 3, Blocks(32), true));
    ASSERT_TRUE(odd.ok) << odd.error;
    // The picture keeps its pixel width of 5, not the block-rounded 8.
    EXPECT_EQ(odd.image.GetWidth(), 5);
}

// Builds a header for uncompressed pixels with pitch w * bits / 8 and masks that put red in bits
// 16 to 23, so each pixel is stored as blue, green, red, then alpha.
Bytes UncompressedDds(std::uint32_t bits, std::uint32_t pfFlags, std::uint32_t alphaMask, const Bytes& pixels,
                      std::uint32_t w, std::uint32_t h) {
    DDSHeader header;
    header.SetWidth(w);
    header.SetHeight(h);
    header.SetPitch(w * bits / 8);
    header.pfFlags = pfFlags;
    header.pfBitsPerPixel = bits;
    header.pfRedMask = 0x00FF0000;
    header.pfGreenMask = 0x0000FF00;
    header.pfBlueMask = 0x000000FF;
    header.pfAlphaMask = alphaMask;
    Bytes out;
    WriteDDSHeader(out, header);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

TEST(DdsCodec, UncompressedFilesBecomeRgbaAndRgb) {
    // Bytes 1,2,3,4 come back as red 3, green 2, blue 1 and alpha 4, as the masks place them.
    Result rgba = Decode("dds", UncompressedDds(32, kDDPFRGB | kDDPFAlphaPixels, 0xFF000000, Bytes{1, 2, 3, 4, 5, 6, 7, 8}, 2, 1));
    ASSERT_TRUE(rgba.ok) << rgba.error;
    EXPECT_EQ(rgba.image.GetDataType(), IMAGE_DATA_RGBA);
    EXPECT_EQ(rgba.image.GetPixelColor(0, 0), Rgba(3, 2, 1, 4));
    EXPECT_EQ(rgba.image.GetPixelColor(1, 0), Rgba(7, 6, 5, 8));
    // Without the alpha-pixels flag a 32-bit pixel decodes opaque, and its fourth byte is not
    // used.
    Result opaque = Decode("dds", UncompressedDds(32, kDDPFRGB, 0, Bytes{1, 2, 3, 4}, 1, 1));
    ASSERT_TRUE(opaque.ok) << opaque.error;
    EXPECT_EQ(opaque.image.GetPixelColor(0, 0), Rgba(3, 2, 1, 255));
    // 24 bits with the same masks gives an RGB picture.
    Result rgb = Decode("dds", UncompressedDds(24, kDDPFRGB, 0, Bytes{1, 2, 3}, 1, 1));
    ASSERT_TRUE(rgb.ok) << rgb.error;
    EXPECT_EQ(rgb.image.GetDataType(), IMAGE_DATA_RGB);
    EXPECT_EQ(rgb.image.GetPixelColor(0, 0), Rgba(3, 2, 1));
}

TEST(DdsCodec, RefusesBrokenHeadersAndShortData) {
    Bytes badMagic = imagetests::DxtDds(kFourCCDXT1, 4, 4, Blocks(8), true);
    // Breaks the four-byte DDS magic.
    badMagic[0] = 'X';
    Bytes badSize = imagetests::DxtDds(kFourCCDXT1, 4, 4, Blocks(8), true);
    // Byte 4 starts the header's size field, which DDS fixes at 124.
    badSize[4] = 100;
    DDSHeader alphaOnly;
    alphaOnly.SetWidth(1), alphaOnly.SetHeight(1);
    // 8-bit alpha-only pixels are not a supported layout, so this file is refused with the
    // compressed-formats message.
    alphaOnly.pfFlags = kDDPFAlphaPixels, alphaOnly.pfBitsPerPixel = 8;
    Bytes alphaFile;
    WriteDDSHeader(alphaFile, alphaOnly);
    alphaFile.push_back(0);
    // Covers a magic with no header after it, a bad magic or header size, a width of 0, a height
    // of 70000, an 8192x4096 picture over the size limit, and data shorter than the header's
    // sizes: 32 of 64 DXT5 bytes, 3 of 4 for one 32-bit pixel, 8 of 36 for 3x3.
    const struct {
        Bytes data;
        const char* text;
    } cases[] = {
        {Bytes{'D', 'D', 'S', ' '}, "with invalid file format"},
        {badMagic, "with invalid file format"},
        {badSize, "with invalid file format"},
        {alphaFile, "Tesk only supports DXT1, DXT3, and DXT5 compressed formats."},
        {imagetests::DxtDds(kFourCCDXT1, 0, 4, Blocks(8), true), "invalid size"},
        {imagetests::DxtDds(kFourCCDXT1, 4, 70000, Blocks(8), true), "invalid size"},
        {imagetests::DxtDds(kFourCCDXT1, 8192, 4096, Blocks(8), true), "too large (8192 by 4096 pixels)"},
        {imagetests::DxtDds(kFourCCDXT5, 8, 8, Blocks(32), true), "shorter than its picture"},    // 64 needed
        {imagetests::DxtDds(kFourCCDXT5, 8, 8, Blocks(32), false), "shorter than its picture"},
        {UncompressedDds(32, kDDPFRGB, 0, Bytes{1, 2, 3}, 1, 1), "shorter than its picture"},
        {UncompressedDds(32, kDDPFRGB, 0, Bytes(8), 3, 3), "shorter than its picture"},
    };
    for (const auto& c : cases) {
        Result r = Decode("dds", c.data);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(Mentions(r, c.text)) << c.text << " / " << r.error;
    }
    // A linear size larger than the file.
    Bytes longer = imagetests::DxtDds(kFourCCDXT1, 4, 4, Blocks(8), true);
    // Offset 20 holds the pitch or linear size; the stored 8 becomes 0xFFFF = 65535, far beyond
    // the 8 bytes present.
    longer[20] = 0xFF, longer[21] = 0xFF;
    EXPECT_TRUE(Mentions(Decode("dds", longer), "shorter than its picture"));
}

// Files whose four-character field holds the format code of an uncompressed
// type: the rows the pitch gives must hold every pixel at that type's size
// (grey 1 byte, grey and alpha 2, RGBA 4).
TEST(DdsCodec, UncompressedFormatCodesNeedRowsAsWideAsTheirPixels) {
    // Each code is paired with pitches below and at the packed row size: 4 grey-and-alpha pixels
    // at 2 bytes need 8, 2 RGBA pixels at 4 bytes need 8, and 4 grey pixels at 1 byte need 4.
    const struct {
        std::uint32_t code;
        std::uint32_t w, h, pitch;
        ImageDataType type;  // IMAGE_DATA_INVALID: refused
    } cases[] = {
        {0x0800004A, 4, 4, 4, IMAGE_DATA_INVALID},  // grey and alpha counted at one byte a pixel
        {0x0800004A, 4, 4, 7, IMAGE_DATA_INVALID},
        {0x0800004A, 4, 4, 8, IMAGE_DATA_GRAY_ALPHA},
        {0x1A200086, 2, 2, 4, IMAGE_DATA_INVALID},
        {0x1A200086, 2, 2, 8, IMAGE_DATA_RGBA},
        {0x28000002, 4, 1, 3, IMAGE_DATA_INVALID},
        {0x28000002, 4, 1, 4, IMAGE_DATA_GRAY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.code << std::dec << " " << c.w << "x" << c.h << " pitch "
                                        << c.pitch);
        DDSHeader header;
        header.SetWidth(c.w);
        header.SetHeight(c.h);
        header.SetFourCC(c.code);
        header.SetPitch(c.pitch);
        Bytes file;
        WriteDDSHeader(file, header);
        // Enough bytes behind the header for whatever the pitch says.
        file.insert(file.end(), std::size_t{c.pitch} * c.h + 64, 0x7E);
        Result r = Decode("dds", file);
        if (c.type == IMAGE_DATA_INVALID) {
            EXPECT_FALSE(r.ok);
            // A pitch narrower than the pixels is refused even though the file holds enough bytes,
            // so the check is against the row size and not the file size.
            EXPECT_TRUE(Mentions(r, "too short for")) << r.error;
            continue;
        }
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.image.GetDataType(), c.type);
        // The pitch equals the packed row here, so the picture holds pitch * h bytes.
        EXPECT_EQ(r.image.GetByteCount(), std::size_t{c.pitch} * c.h);
    }
    // Rows padded beyond their pixels keep only the pixels.
    DDSHeader header;
    header.SetWidth(3);
    header.SetHeight(2);
    header.SetFourCC(0x0800004A);
    // Pitch 8 for 3 grey-and-alpha pixels of 2 bytes: 6 pixel bytes and 2 padding bytes per row.
    header.SetPitch(8);
    Bytes padded;
    WriteDDSHeader(padded, header);
    const Bytes rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    padded.insert(padded.end(), rows.begin(), rows.end());
    Result r = Decode("dds", padded);
    ASSERT_TRUE(r.ok) << r.error;
    // The padding zeros are dropped, leaving 12 bytes.
    EXPECT_EQ(r.image.GetPixels(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // First pixel of the second row: grey 7 spread to red, green and blue, with alpha 8.
    EXPECT_EQ(r.image.GetPixelColor(0, 1), Rgba(7, 7, 7, 8));
}

TEST(DdsCodec, WritesBlockPicturesAsTheyAre) {
    ImageDataLoadSaveDDS codec;
    Bytes bytes;
    // 8x4 DXT5 is two 16-byte blocks, 32 bytes written as they are.
    ASSERT_TRUE(codec.Encode(ImageData(Blocks(32), IMAGE_DATA_DXT5, 8, 4), "d", bytes));
    Result back = Decode("dds", bytes);
    ASSERT_TRUE(back.ok);
    // Written as plain DXT5, it reads back as the tiled DXT5 type, like the DXT5 file in the first
    // DDS test.
    EXPECT_EQ(back.image.GetDataType(), IMAGE_DATA_DXT5_TILED);
    EXPECT_EQ(back.image.GetPixels(), Blocks(32));
}

}  // namespace
}  // namespace tesk
