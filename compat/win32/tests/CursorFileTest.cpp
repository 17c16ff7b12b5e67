// ".cur" files: the pictures that decode, and the damaged files that never do.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compat/win32/CursorFile.h"

namespace tesk {
namespace {

void Put16(std::string& b, std::uint32_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A cursor file of one bitmap picture: `pixels` holds the colour rows
// (bottom first, padded), then the palette goes before them and the mask after.
std::string CursorFile(int w, int h, int bits, const std::string& palette, const std::string& pixels,
                       const std::string& mask, int hotX, int hotY) {
    std::string image;
    Put32(image, 40);
    Put32(image, static_cast<std::uint32_t>(w));
    Put32(image, static_cast<std::uint32_t>(2 * h));
    Put16(image, 1);
    Put16(image, static_cast<std::uint32_t>(bits));
    Put32(image, 0);
    Put32(image, 0);
    Put32(image, 0);
    Put32(image, 0);
    Put32(image, static_cast<std::uint32_t>(palette.size() / 4));
    Put32(image, 0);
    image += palette + pixels + mask;
    std::string file;
    Put16(file, 0);
    Put16(file, 2);
    Put16(file, 1);
    file += static_cast<char>(w);
    file += static_cast<char>(h);
    file += '\0';
    file += '\0';
    Put16(file, static_cast<std::uint32_t>(hotX));
    Put16(file, static_cast<std::uint32_t>(hotY));
    Put32(file, static_cast<std::uint32_t>(image.size()));
    Put32(file, 22);
    return file + image;
}

// 2 x 2, 32 bits: bottom row blue then green, top row red then half-clear white.
std::string ThirtyTwoBit() {
    const std::string pixels = std::string("\xFF\x00\x00\xFF" "\x00\xFF\x00\xFF", 8) +
                               std::string("\x00\x00\xFF\xFF" "\xFF\xFF\xFF\x80", 8);
    return CursorFile(2, 2, 32, "", pixels, std::string(8, '\0'), 1, 0);
}

// 2 x 2, 1 bit: palette black and white; mask clears the bottom-left pixel.
std::string OneBit() {
    const std::string palette("\x00\x00\x00\x00" "\xFF\xFF\xFF\x00", 8);
    const std::string pixels = std::string("\x40\0\0\0", 4) + std::string("\x80\0\0\0", 4);   // bottom: 0 1, top: 1 0
    const std::string mask = std::string("\x80\0\0\0", 4) + std::string("\x00\0\0\0", 4);
    return CursorFile(2, 2, 1, palette, pixels, mask, 9, 9);
}

TEST(CursorFile, PicturesDecodeTopRowFirstWithTheirHotSpot) {
    CursorPicture p;
    ASSERT_TRUE(DecodeCursorFile(ThirtyTwoBit(), p));
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.hotspotX, 1);
    EXPECT_EQ(p.rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 255, 255, 128,     // top: red, white
                                                 0, 0, 255, 255, 0, 255, 0, 255}));       // bottom: blue, green
    ASSERT_TRUE(DecodeCursorFile(OneBit(), p));
    EXPECT_EQ(p.rgba, (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 0, 255,        // top: white, black
                                                 0, 0, 0, 0, 255, 255, 255, 255}));       // bottom: cleared, white
    EXPECT_EQ(p.hotspotX, 1);   // kept inside the picture
    EXPECT_EQ(p.hotspotY, 1);
}

TEST(CursorFile, DamagedFilesAreRefused) {
    std::string good = ThirtyTwoBit();
    auto with = [&](std::size_t at, std::uint32_t value, int width) {
        std::string b = good;
        for (int k = 0; k < width; ++k) b[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
        return b;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"an icon, not a cursor", with(2, 1, 2)},
        {"no pictures", with(4, 0, 2)},
        {"more entries than bytes", with(4, 500, 2)},
        {"picture beyond the end", with(18, 0xFFFFFF00u, 4)},
        {"picture larger than the file", with(14, 0x7FFFFFFFu, 4)},
        {"too wide", with(22 + 4, 4096, 4)},
        {"odd height", with(22 + 8, 3, 4)},
        {"negative width", with(22 + 4, 0xFFFFFFFEu, 4)},
        {"bad bit count", with(22 + 14, 7, 2)},
        {"compressed", with(22 + 16, 1, 4)},
        {"header size beyond the picture", with(22, 4000, 4)},
        {"PNG inside", good.substr(0, 22) + "\x89PNG\r\n\x1a\n" + std::string(60, '\0')},
    };
    for (const auto& c : cases) {
        CursorPicture p;
        std::string why;
        EXPECT_FALSE(DecodeCursorFile(c.bytes, p, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // Every cut-off copy of a good file is refused, never read past its end.
    for (const std::string& file : {ThirtyTwoBit(), OneBit()})
        for (std::size_t n = 0; n < file.size(); ++n) {
            CursorPicture p;
            EXPECT_FALSE(DecodeCursorFile(file.substr(0, n), p)) << n;
        }
}

TEST(CursorFile, ALaterPictureServesWhenTheFirstCannot) {
    // Two entries: the first points past the end, the second at the picture.
    std::string file = ThirtyTwoBit();
    std::string entries = file.substr(6, 16);
    std::string broken = entries;
    broken[12] = '\x7F';
    std::string two = file.substr(0, 4);
    Put16(two, 2);
    two += broken + entries;
    // The picture moved 16 bytes further.
    std::string image = file.substr(22);
    const std::uint32_t offset = 38;
    two[6 + 16 + 12] = static_cast<char>(offset);
    two += image;
    CursorPicture p;
    ASSERT_TRUE(DecodeCursorFile(two, p));
    EXPECT_EQ(p.width, 2);
}

}  // namespace
}  // namespace tesk
