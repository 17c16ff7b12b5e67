// The per-format pixel codecs: reading known words, writing known codes, the
// bits a layout leaves unused, and a round trip through every format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/image/convert/HalfFloat.h"
#include "engine/image/convert/PixelCodec.h"
#include "engine/image/convert/tests/CodecTestSupport.h"

namespace tesk {
namespace {

using codectests::TestSurface;

// Each case stores one raw word in a 1x1 surface, reads one pixel back and compares all four
// components. Components a layout leaves out read as constants, e.g. z and w read 1 in the signed
// 8 cases. With a 2-bit alpha, code 1 of max 3 reads 1/3.
TEST(PackedPixelCodec, ReadsKnownWords) {
    const struct {
        const char* what;
        std::uint32_t format, bytes;
        std::uint64_t word;
        FloatPixel expected;
    } cases[] = {
        {"5:6:5 all ones", 0x28280044, 2, 0xFFFF, {1, 1, 1, 1}},
        {"1:5:5:5 alpha bit only", 0x18280043, 2, 0x8000, {0, 0, 0, 1}},
        {"signed 8: 0x80 and 0x81 both -1", 0x2D20AA4A, 2, 0x8180, {-1, -1, 1, 1}},
        {"signed 8: +127 and 0", 0x2D20AA4A, 2, 0x007F, {1, 0, 1, 1}},
        {"signed 16: both extremes -1", 0x2D20AA99, 4, 0x80018000, {-1, -1, 1, 1}},
        {"signed 5 with 6-bit luminance in w", 0x2A200A45, 2, (63u << 10) | (16u << 5) | 15u, {1, -1, 1, 1}},
        {"10:10:10:2 alpha code 1", 0x1A2000B6, 4, 0x40000000u | 1023u, {1, 0, 0, 1.0f / 3.0f}},
        {"alpha only", 0x04900002, 1, 0xFF, {0, 0, 0, 1}},
        {"luminance with alpha", 0x0800004A, 2, 0x80FF, {1, 1, 1, 128 / 255.0f}},
        {"half 1.0", 0x2DA2AA5E, 2, 0x3C00, {1, 1, 1, 1}},
        {"two halves -2 and 0.5", 0x2D22AA9F, 4, 0x3800C000, {-2, 0.5f, 1, 1}},
    };
    for (const auto& c : cases) {
        // A single pixel wide and high, so the word set at (0, 0) is the whole surface and ReadRow
        // fills exactly one FloatPixel.
        TestSurface s(c.format, c.bytes, 1, 1);
        s.SetWord(0, 0, c.word);
        auto codec = s.Codec();
        // ASSERT rather than EXPECT: a missing codec or failed read ends the whole test at that
        // case, since later steps would dereference null or compare garbage.
        ASSERT_NE(codec, nullptr) << c.what;
        FloatPixel p;
        ASSERT_EQ(codec->ReadRow(0, 0, &p), CONVERT_OK) << c.what;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(Component(p, i), Component(c.expected, i), 1e-6) << c.what << " component " << i;
    }
}

// Each case writes one pixel into a fresh 1x1 surface and compares the stored word exactly. For
// luminance of red, 0.2125 * 255 = 54.19 stores 54. For alpha-only, 0.2 * 255 stores 51, and
// colour is ignored.
TEST(PackedPixelCodec, WritesKnownCodes) {
    const struct {
        const char* what;
        std::uint32_t format, bytes;
        FloatPixel in;
        std::uint64_t word;
    } cases[] = {
        {"signed 8: -1 stores 0x81, never 0x80", 0x2D20AA4A, 2, {-1, -1, 0, 0}, 0x8181},
        {"signed 8: +1 and a half code", 0x2D20AA4A, 2, {1, 0.5f / 127, 0, 0}, 0x017F},
        {"signed 8 everywhere: -1 and 0", 0x1A20AA86, 4, {-1, 0, 1, -1}, 0x817F0081},
        {"8-bit luminance of red", 0x28000002, 1, {1, 0, 0, 1}, 54},
        {"16-bit luminance of white", 0x28000058, 2, {1, 1, 1, 1}, 0xFFFF},
        {"half float 1.0", 0x2DA2AA5E, 2, {1, 0, 0, 0}, 0x3C00},
        {"out-of-range values clamp to the codes", 0x1A200086, 4, {2, -1, 0.5f, 1e9f}, 0xFF8000FF},
        {"1-bit alpha rounds at one half", 0x18280043, 2, {0, 0, 0, 0.5f}, 0x8000},
        {"2-bit alpha", 0x1A2000B6, 4, {0, 0, 0, 2.0f / 3.0f}, 0x80000000},
        {"alpha only ignores colour", 0x04900002, 1, {1, 1, 1, 0.2f}, 51},
    };
    for (const auto& c : cases) {
        TestSurface s(c.format, c.bytes, 1, 1);
        auto codec = s.Codec();
        ASSERT_NE(codec, nullptr) << c.what;
        // WriteRow takes a non-const row, so the case's input is copied rather than handed over
        // from the const table.
        FloatPixel p = c.in;
        ASSERT_EQ(codec->WriteRow(0, 0, &p), CONVERT_OK) << c.what;
        // The hex manipulator only affects the printed failure message, so a mismatch shows the
        // stored word in the same base as the expected code.
        EXPECT_EQ(s.Word(0), c.word) << c.what << std::hex << " got 0x" << s.Word(0);
    }
}

// The surface is 3 pixels wide and prefilled with 0xFF bytes, so each bit the layout does not use
// still holds a 1 unless the write clears it. Each case's mask names those bits.
TEST(PackedPixelCodec, UnusedBitsAreWrittenAsZero) {
    const struct {
        std::uint32_t format, bytes;
        std::uint64_t unused;
    } cases[] = {
        {0x28280086, 4, 0xFF000000}, {0x28280043, 2, 0x8000},     {0x2828004F, 2, 0xF000},
        {0x2A200086, 4, 0xFF000000}, {0x2A200A86, 4, 0xFF000000},
    };
    for (const auto& c : cases) {
        TestSurface s(c.format, c.bytes, 3, 1, 1, 0xFF);
        auto codec = s.Codec();
        ASSERT_NE(codec, nullptr);
        FloatPixel row[3] = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0}};
        ASSERT_EQ(codec->WriteRow(0, 0, row), CONVERT_OK);
        for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(s.Word(x) & c.unused, 0u) << std::hex << c.format << " pixel " << x;
        // Pixel 0 is white, so a word of all zeros means nothing was stored. Such a word would
        // pass the mask check without testing anything.
        EXPECT_NE(s.Word(0), 0u);
    }
}

// Every format: a row written and read back comes back within half a code of
// each stored component (luminance formats: of the luminance; floats: their
// precision); components a format does not store read as its constant; and
// writing what was read stores the same bytes again.
TEST(PackedPixelCodec, EveryFormatReadsBackTheRowItWroteQuantised) {
    // Negative markers keep half and float apart from positive integer bit counts and from 0,
    // which marks a constant component.
    constexpr int H = -16;  // half float
    constexpr int F = -32;  // float
    struct Case {
        std::uint32_t format, bytes;
        int kind;      // range kind: 1 unsigned, 2 signed xyz, 3 signed, 4 float
        bool luminance;
        int bits[4];   // per component: integer bits, H, F, or 0 for a constant
        float constant;
    };
    const Case cases[] = {
        {0x18280086, 4, 1, false, {8, 8, 8, 8}, 0},    {0x28280086, 4, 1, false, {8, 8, 8, 0}, 1},
        {0x28280044, 2, 1, false, {5, 6, 5, 0}, 1},    {0x28280043, 2, 1, false, {5, 5, 5, 0}, 1},
        {0x18280043, 2, 1, false, {5, 5, 5, 1}, 0},    {0x1828004F, 2, 1, false, {4, 4, 4, 4}, 0},
        {0x04900002, 1, 1, false, {0, 0, 0, 8}, 0},    {0x2828004F, 2, 1, false, {4, 4, 4, 0}, 1},
        {0x1A2000B6, 4, 1, false, {10, 10, 10, 2}, 0}, {0x1A200086, 4, 1, false, {8, 8, 8, 8}, 0},
        {0x2A200086, 4, 1, false, {8, 8, 8, 0}, 1},    {0x2D200099, 4, 1, false, {16, 16, 0, 0}, 1},
        {0x182800B6, 4, 1, false, {10, 10, 10, 2}, 0}, {0x1A20005A, 8, 1, false, {16, 16, 16, 16}, 0},
        {0x28000002, 1, 1, true, {8, 0, 0, 0}, 1},     {0x0800004A, 2, 1, true, {8, 0, 0, 8}, 0},
        {0x28000058, 2, 1, true, {16, 0, 0, 0}, 1},    {0x1A220058, 2, 1, true, {16, 0, 0, 0}, 1},
        {0x2D20AA4A, 2, 2, false, {8, 8, 0, 0}, 1},    {0x2A200A45, 2, 2, false, {5, 5, 0, 6}, 1},
        {0x2A200A86, 4, 2, false, {8, 8, 0, 8}, 1},    {0x1A20AA86, 4, 3, false, {8, 8, 8, 8}, 0},
        {0x2D20AA99, 4, 2, false, {16, 16, 0, 0}, 1},  {0x1A202AB6, 4, 2, false, {10, 10, 10, 2}, 0},
        {0x1A20AA5A, 8, 3, false, {16, 16, 16, 16}, 0}, {0x2DA2AA5E, 2, 4, false, {H, 0, 0, 0}, 1},
        {0x2D22AA9F, 4, 4, false, {H, H, 0, 0}, 1},    {0x1A22AA60, 8, 4, false, {H, H, H, H}, 0},
        {0x2DA2AAA4, 4, 4, false, {F, 0, 0, 0}, 1},    {0x2D22AAA5, 8, 4, false, {F, F, 0, 0}, 1},
        {0x1A22AAA6, 16, 4, false, {F, F, F, F}, 0},
    };
    std::uint32_t seed = 12345;
    // A fixed-seed linear congruential generator gives the same inputs on every run. Bits 8-23 of
    // the state scale to [0, 1]. The seed carries on across cases, so each format sees different
    // values.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    constexpr std::uint32_t kWidth = 9;
    for (const Case& c : cases) {
        // Each format runs twice, plain and with the 0x100 bit set, and both must give the same
        // round trip.
        for (std::uint32_t tiled : {0u, 0x100u}) {
            SCOPED_TRACE(::testing::Message() << std::hex << "format 0x" << (c.format | tiled));
            // Two rows: row 0 takes the random pixels, and row 1 is written later from what row 0
            // read back.
            TestSurface s(c.format | tiled, c.bytes, kWidth, 2);
            auto codec = s.Codec();
            ASSERT_NE(codec, nullptr);
            std::vector<FloatPixel> in(kWidth);
            for (auto& p : in) {
                for (int i = 0; i < 4; ++i) {
                    const bool isSigned = c.kind == 3 || (c.kind == 2 && i < 3);
                    // Float formats get values in [-4, 4), signed components [-1, 1] and unsigned
                    // ones [0, 1]. Kind 2 signs only x, y and z.
                    Component(p, i) = c.kind == 4 ? (next() - 0.5f) * 8.0f : isSigned ? next() * 2.0f - 1.0f : next();
                }
            }
            // Pixel 0 pins the extremes: 1 for integer formats, to reach the top code exactly, and
            // 0 for floats.
            in[0] = c.kind == 4 ? FloatPixel{0, 0, 0, 0} : FloatPixel{1, 1, 1, 1};
            std::vector<FloatPixel> written = in;  // WriteRow may change its row
            ASSERT_EQ(codec->WriteRow(0, 0, written.data()), CONVERT_OK);
            std::vector<FloatPixel> back(kWidth);
            ASSERT_EQ(codec->ReadRow(0, 0, back.data()), CONVERT_OK);
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                for (int i = 0; i < 4; ++i) {
                    const bool isSigned = c.kind == 3 || (c.kind == 2 && i < 3);
                    int bits = c.bits[i];
                    float want = Component(in[x], i);
                    // A luminance format stores one value and reads it into x, y and z. The
                    // expected value is the weighted sum, with the weights summing to 1, at the
                    // luminance's bit count.
                    if (c.luminance && i < 3) {
                        bits = c.bits[0];
                        want = 0.2125f * in[x].x + 0.7154f * in[x].y + 0.0721f * in[x].z;
                    }
                    float tolerance = 0;
                    // A constant component must read back exactly, so its tolerance stays 0.
                    if (bits == 0) {
                        want = c.constant;
                    } else if (bits == H) {
                        // A half keeps 11 significant bits, so its rounding error is at most |v| /
                        // 2048. The small term covers values near zero.
                        tolerance = std::fabs(want) / 2048.0f + 1e-7f;
                    } else if (bits > 0) {
                        // Half a code of the largest code: 5-bit unsigned gives 0.5 / 31 ≈ 0.016,
                        // and 8-bit signed gives 0.5 / 127. Float components skip every branch and
                        // so must match exactly.
                        const float max = static_cast<float>((1 << (isSigned ? bits - 1 : bits)) - 1);
                        tolerance = 0.5f / max + 1e-6f;
                    }
                    EXPECT_NEAR(Component(back[x], i), want, tolerance) << "pixel " << x << " component " << i;
                }
            }
            // Quantised values are stable: writing them again stores the same bytes.
            const auto first = s.bytes;
            std::vector<FloatPixel> again = back;
            ASSERT_EQ(codec->WriteRow(1, 0, again.data()), CONVERT_OK);
            // Row 1, written from the values row 0 read back, must equal row 0 byte for byte over
            // one row pitch. This means quantising twice changes nothing.
            EXPECT_TRUE(std::equal(first.begin(), first.begin() + s.desc.rowPitch, s.bytes.begin() + s.desc.rowPitch))
                << "second row differs";
        }
    }
}

// The surface is 8 pixels wide, 3 rows high and 2 slices deep, filled with 0xAB. Only the 3x3 box
// in each slice is written.
TEST(PackedPixelCodec, RowsAndSlicesFollowThePitches) {
    // Pitches wider than the rows: padding bytes are never written.
    TestSurface s(0x28280044, 2, 8, 3, 2, 0xAB);
    // The box fields run left, top, right, bottom, front, back. This box covers columns 0-2, rows
    // 0-2 and both slices.
    s.desc.box = SurfaceBox{0, 0, 3, 3, 0, 2};
    auto codec = s.Codec();
    ASSERT_NE(codec, nullptr);
    for (std::uint32_t z = 0; z < 2; ++z)
        for (std::uint32_t y = 0; y < 3; ++y) {
            FloatPixel row[3] = {{1, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}};
            ASSERT_EQ(codec->WriteRow(y, z, row), CONVERT_OK);
        }
    for (std::uint32_t z = 0; z < 2; ++z)
        for (std::uint32_t y = 0; y < 3; ++y) {
            EXPECT_EQ(s.Word(0, y, z), 0xFFFFu);
            EXPECT_EQ(s.Word(1, y, z), 0x0000u);
            // Red fills the 5-bit top field: 31 << 11 = 0xF800.
            EXPECT_EQ(s.Word(2, y, z), 0xF800u);
            // Columns 3 to 7 lie outside the box and must keep the fill pattern in every row and
            // slice.
            for (std::uint32_t x = 3; x < 8; ++x) EXPECT_EQ(s.Word(x, y, z), 0xABABu);
        }
}

}  // namespace
}  // namespace tesk
