// Pixel records and pictures: reading pixels, the alpha test, flipping,
// channel order, alpha channels and loading a picture with its alpha
// picture by name.
#include <gtest/gtest.h>

#include "engine/core/TeskException.h"
#include "engine/image/Image.h"
#include "engine/image/ImageCodec.h"
#include "engine/image/tests/ImageTestSupport.h"

namespace tesk {
namespace {

using imagetests::Bytes;

// Tests ImageData's pixel reads, empty allocation, alpha test, flipping and channel reordering;
// Image's alpha channel handling and its loading of a picture together with an alpha picture found
// by name; case-blind codec names; and path extension helpers. Each test builds tiny pictures in
// memory or in a TestFileSystem and checks exact bytes or colours. This first test reads pixel (1,
// 0) of a 2x1 picture in each byte format. Any coordinate outside the picture must give
// transparent black. Block-compressed or empty data must throw.
TEST(ImageData, PixelColoursByFormatAndOutsideThePicture) {
    const struct {
        ImageDataType type;
        Bytes pixels;
        Rgba expected;
    } cases[] = {
        {IMAGE_DATA_GRAY, {7, 9}, Rgba(9, 9, 9, 255)},
        {IMAGE_DATA_GRAY_ALPHA, {7, 1, 9, 3}, Rgba(9, 9, 9, 3)},
        {IMAGE_DATA_RGB, {1, 2, 3, 4, 5, 6}, Rgba(4, 5, 6, 255)},
        {IMAGE_DATA_RGBA, {1, 2, 3, 4, 5, 6, 7, 8}, Rgba(5, 6, 7, 8)},
    };
    for (const auto& c : cases) {
        // In a 2x1 picture, pixel (1, 0) is the second pixel: for RGB that is bytes 3 to 5, giving
        // (4, 5, 6) with alpha 255 filled in; gray {7, 9} gives 9 in all three colour channels.
        ImageData image(c.pixels, c.type, 2, 1);
        EXPECT_EQ(image.GetPixelColor(1, 0), c.expected) << c.type;
        // Points just past each edge, negative points and one far out at 1 << 20 must all read as
        // transparent black rather than index past the bytes.
        for (auto [x, y] : {std::pair{2, 0}, {-1, 0}, {0, 1}, {0, -1}, {1 << 20, 0}})
            EXPECT_EQ(image.GetPixelColor(x, y), Rgba(0, 0, 0, 0)) << c.type << " at " << x << "," << y;
    }
    // DXT1 data is stored in compressed blocks, so GetPixelColor cannot read single pixels from
    // it.
    ImageData blocks(Bytes(8), IMAGE_DATA_DXT1, 4, 4);
    EXPECT_THROW(blocks.GetPixelColor(0, 0), TeskException);
    EXPECT_THROW(ImageData().GetPixelColor(0, 0), TeskException);
}

TEST(ImageData, ZeroSizedAllocationGivesAnEmptyPicture) {
    ImageData image(Bytes(16, 1), IMAGE_DATA_RGBA, 2, 2);
    // A zero byte count returns null and empties the picture even with a height of 5, so later
    // reads give transparent black and FlipVertical and SwizzleChannels must not throw.
    EXPECT_EQ(image.Allocate(0, IMAGE_DATA_RGB, 0, 5), nullptr);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetBytesPerPixel(), 0);
    EXPECT_EQ(image.GetPixelColor(0, 0), Rgba(0, 0, 0, 0));
    image.FlipVertical();
    image.SwizzleChannels("bgr", "rgb");
    // A byte count one past kMaxImageDataBytes is refused with an exception.
    EXPECT_THROW(image.Allocate(kMaxImageDataBytes + 1, IMAGE_DATA_RGBA, 65535, 65535), TeskException);
    // Growing keeps what was there and zeroes the rest.
    ImageData grow(Bytes{1, 2}, IMAGE_DATA_GRAY, 2, 1);
    // Growing a 2x1 gray picture to 2x2 keeps its two bytes and adds two zero bytes.
    grow.Allocate(4, IMAGE_DATA_GRAY, 2, 2);
    EXPECT_EQ(grow.GetPixels(), (Bytes{1, 2, 0, 0}));
}

// IsAlphaNearlyBinary(5, 250) holds when every alpha is at most 5 or at least 250: alphas 0, 5,
// 250 and 255 pass, while a single 6 or 249 fails; an RGB picture has no alpha, and that case
// expects false.
TEST(ImageData, AlphaNearlyBinary) {
    const struct {
        ImageDataType type;
        Bytes pixels;
        bool binary;
    } cases[] = {
        {IMAGE_DATA_GRAY_ALPHA, {1, 0, 1, 5, 1, 250, 1, 255}, true},
        {IMAGE_DATA_GRAY_ALPHA, {1, 0, 1, 6, 1, 250, 1, 255}, false},
        {IMAGE_DATA_RGBA, {9, 9, 9, 249, 9, 9, 9, 0, 9, 9, 9, 0, 9, 9, 9, 0}, false},
        {IMAGE_DATA_RGBA, {100, 100, 100, 0, 100, 100, 100, 255, 9, 9, 9, 5, 9, 9, 9, 250}, true},
        {IMAGE_DATA_RGB, {100, 100, 100, 0, 0, 0, 1, 1, 1, 2, 2, 2}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageData(c.pixels, c.type, 2, 2).IsAlphaNearlyBinary(5, 250), c.binary) << c.type;
}

TEST(ImageData, FlipAndSwizzle) {
    // A 1x3 gray-alpha picture has one 2-byte pixel per row, so flipping swaps rows 0 and 2 whole
    // and leaves row 1 in place.
    ImageData image(Bytes{1, 2, 3, 4, 5, 6}, IMAGE_DATA_GRAY_ALPHA, 1, 3);
    image.FlipVertical();
    EXPECT_EQ(image.GetPixels(), (Bytes{5, 6, 3, 4, 1, 2}));
    ImageData rgba(Bytes{1, 2, 3, 4, 5, 6, 7, 8}, IMAGE_DATA_RGBA, 2, 1);
    // Going from "bgra" to "rgba" swaps the first and third byte of every pixel, here (1, 2, 3, 4)
    // to (3, 2, 1, 4); alpha stays put.
    rgba.SwizzleChannels("bgra", "rgba");
    EXPECT_EQ(rgba.GetPixels(), (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));
    ImageData rgb(Bytes{1, 2, 3}, IMAGE_DATA_RGB, 1, 1);
    rgb.SwizzleChannels("rgb", "bgr");
    EXPECT_EQ(rgb.GetPixels(), (Bytes{3, 2, 1}));
}

// AddAlphaChannel appends 255 to every pixel and leaves a picture that already has alpha
// unchanged; SetAlphaFromImage copies a gray picture of the same size into the alpha bytes.
TEST(Image, AddAlphaChannelAndReplaceIt) {
    Image rgb(ImageData(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, IMAGE_DATA_RGB, 2, 2));
    rgb.AddAlphaChannel();
    EXPECT_EQ(rgb.GetPixelFormat(), IMAGE_DATA_RGBA);
    EXPECT_EQ(rgb.GetPixels(), (Bytes{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));
    const Bytes before = rgb.GetPixels();
    rgb.AddAlphaChannel();
    EXPECT_EQ(rgb.GetPixels(), before);

    // Pixel (1, 1) is the fourth gray byte, 40, which becomes the alpha of colour (10, 11, 12).
    EXPECT_TRUE(rgb.SetAlphaFromImage(ImageData(Bytes{10, 20, 30, 40}, IMAGE_DATA_GRAY, 2, 2), TeskPath()));
    EXPECT_EQ(rgb.GetPixelColor(1, 1), Rgba(10, 11, 12, 40));

    // An alpha picture of another size is ignored, whatever its byte count.
    EXPECT_FALSE(rgb.SetAlphaFromImage(ImageData(Bytes(9, 0), IMAGE_DATA_GRAY, 3, 3), TeskPath()));
    // The refused alpha picture leaves the earlier alpha of 40 in place.
    EXPECT_EQ(rgb.GetPixelColor(1, 1).a, 40);

    Image gray(ImageData(Bytes{5}, IMAGE_DATA_GRAY, 1, 1));
    gray.AddAlphaChannel();
    EXPECT_EQ(gray.GetPixels(), (Bytes{5, 255}));

    // The DDS writer's gray files read back as gray tiled (already untiled): an alpha picture like plain gray.
    EXPECT_TRUE(rgb.SetAlphaFromImage(ImageData(Bytes{1, 2, 3, 4}, IMAGE_DATA_GRAY_TILED, 2, 2), TeskPath()));
    // The fourth tiled gray byte, 4, becomes the alpha of pixel (1, 1).
    EXPECT_EQ(rgb.GetPixelColor(1, 1), Rgba(10, 11, 12, 4));

    // A gray-alpha source, an RGB target with no alpha, and a DXT1 picture are each refused by
    // throwing rather than by returning false.
    EXPECT_THROW(rgb.SetAlphaFromImage(ImageData(Bytes(8, 0), IMAGE_DATA_GRAY_ALPHA, 2, 2), TeskPath()), TeskException);
    Image noAlpha(ImageData(Bytes{1, 2, 3}, IMAGE_DATA_RGB, 1, 1));
    EXPECT_THROW(noAlpha.SetAlphaFromImage(ImageData(Bytes{1}, IMAGE_DATA_GRAY, 1, 1), TeskPath()), TeskException);
    Image blocks(ImageData(Bytes(8), IMAGE_DATA_DXT1, 4, 4));
    EXPECT_THROW(blocks.AddAlphaChannel(), TeskException);
}

// Image(path, alphaPath) loads the file found for an extensionless path. With an empty alpha path
// it uses "<name>_alpha" beside the file when one exists; a named alpha path is used instead of
// that.
TEST(Image, LoadsWithItsAlphaPictureByName) {
    imagetests::TestFileSystem fs;
    fs.Put("gfx/a.png", imagetests::RgbPng(2, 2, 10, 20, 30));
    fs.Put("gfx/a_alpha.png", imagetests::GrayPng(2, 2, 77));
    fs.Put("gfx/plain.png", imagetests::RgbPng(2, 2, 1, 2, 3));
    // A 1x1 TGA header followed by one pixel byte 42, which must read back as gray (42, 42, 42,
    // 255).
    fs.Put("gfx/other.tga", imagetests::Concat(imagetests::TgaHeader(3, 1, 1, 8, 0x20), Bytes{42}));
    fs.Put("gfx/m.png", imagetests::GrayPng(2, 2, 99));

    // No alpha path is given, so a_alpha.png's gray 77 becomes the alpha and the format turns
    // RGBA.
    Image a(TeskPath("GameDataPath", "gfx/a"), TeskPath());
    EXPECT_EQ(a.GetPixelFormat(), IMAGE_DATA_RGBA);
    EXPECT_EQ(a.GetPixelColor(1, 1), Rgba(10, 20, 30, 77));

    Image named(TeskPath("GameDataPath", "gfx/a"), TeskPath("GameDataPath", "gfx/m"));
    EXPECT_EQ(named.GetPixelColor(0, 0), Rgba(10, 20, 30, 99));

    Image plain(TeskPath("GameDataPath", "gfx/plain"), TeskPath());
    EXPECT_EQ(plain.GetPixelFormat(), IMAGE_DATA_RGB);

    Image tga(TeskPath("GameDataPath", "gfx/other"), TeskPath());
    EXPECT_EQ(tga.GetPixelColor(0, 0), Rgba(42, 42, 42, 255));

    // A name with no file gives an empty picture of invalid format rather than an exception.
    Image missing(TeskPath("GameDataPath", "gfx/none"), TeskPath());
    EXPECT_EQ(missing.GetPixelFormat(), IMAGE_DATA_INVALID);
    EXPECT_EQ(missing.GetWidth(), 0);
}

// Codec names match regardless of case; "jpeg" and the prefix "pn" are not registered names.
TEST(ImageCodecRegistry, NamesIgnoreCase) {
    for (const char* name : {"png", "PNG", "Jpg", "tga", "DDS"}) {
        EXPECT_TRUE(Factory<ImageDataLoadSave>::IsValidName(name)) << name;
        EXPECT_NE(Factory<ImageDataLoadSave>::Create(name), nullptr) << name;
    }
    for (const char* name : {"bmp", "", "jpeg", "pn"}) {
        EXPECT_FALSE(Factory<ImageDataLoadSave>::IsValidName(name)) << name;
        EXPECT_EQ(Factory<ImageDataLoadSave>::Create(name), nullptr) << name;
    }
}

// An extension is the text after the last dot only when that dot is in the final path part and has
// text after it; RemovePathExtension drops the dot along with the extension.
TEST(ImagePaths, Extensions) {
    const struct {
        const char* name;
        const char* extension;
        const char* stripped;
    } cases[] = {
        {"gfx/a.png", "png", "gfx/a"}, {"gfx/a.b/c", "", "gfx/a.b/c"}, {"gfx/a.", "", "gfx/a."},
        {"a", "", "a"},                 {"gfx/a.PNG", "PNG", "gfx/a"},   {"x.tar.gz", "gz", "x.tar"},
    };
    for (const auto& c : cases) {
        const TeskPath path("GameDataPath", c.name);
        EXPECT_EQ(GetPathExtension(path), c.extension) << c.name;
        EXPECT_EQ(RemovePathExtension(path).GetRelativePath(), c.stripped) << c.name;
    }
}

}  // namespace
}  // namespace tesk
