// The packed 4:2:2 codec: YUV and shared red-blue pairs read and written in
// one byte order, partners kept at odd edges, and the cached line written
// back when another line is touched or the codec goes.
#include <gtest/gtest.h>

#include "engine/image/convert/PixelCodec.h"
#include "engine/image/convert/tests/CodecTestSupport.h"

namespace tesk {
namespace {

using codectests::TestSurface;

constexpr std::uint32_t kRbLow = 0x1828004B;   // per-pixel green in the low byte
constexpr std::uint32_t kRbHigh = 0x1828004C;  // per-pixel green in the high byte
constexpr std::uint32_t kYuvLow = 0x1A20004B;  // luma in the low byte
constexpr std::uint32_t kYuvHigh = 0x1A20004C; // luma in the high byte

// A surface of pairs; `pixels` pixels wide (two bytes a pixel).
TestSurface Pairs(std::uint32_t format, std::uint32_t pixels, std::uint32_t rows = 1) {
    return TestSurface(format, 2, pixels, rows);
}

TEST(PairPixelCodec, YuvWhiteAndBlackRead) {
    const struct {
        std::uint32_t format;
        std::uint8_t bytes[4];
        float level;
    } cases[] = {
        {kYuvLow, {235, 128, 235, 128}, 1.0f},
        {kYuvHigh, {128, 235, 128, 235}, 1.0f},
        {kYuvLow, {16, 128, 16, 128}, 0.0f},
        {kYuvHigh, {128, 16, 128, 16}, 0.0f},
        {kYuvLow, {255, 128, 255, 128}, 1.0f},  // above studio white: clamped
    };
    for (const auto& c : cases) {
        auto s = Pairs(c.format, 2);
        std::copy(c.bytes, c.bytes + 4, s.bytes.begin());
        auto codec = s.Codec();
        ASSERT_NE(codec, nullptr);
        FloatPixel row[2];
        ASSERT_EQ(codec->ReadRow(0, 0, row), CONVERT_OK);
        for (const FloatPixel& p : row) {
            EXPECT_NEAR(p.x, c.level, 1e-5);
            EXPECT_NEAR(p.y, c.level, 1e-5);
            EXPECT_NEAR(p.z, c.level, 1e-5);
            EXPECT_EQ(p.w, 1.0f);
        }
    }
}

TEST(PairPixelCodec, WritesWhiteAsStudioWhiteInTheOrderItReads) {
    const struct {
        std::uint32_t format;
        std::uint8_t bytes[4];
    } cases[] = {
        {kYuvLow, {235, 128, 235, 128}},
        {kYuvHigh, {128, 235, 128, 235}},
        {kRbLow, {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        auto s = Pairs(c.format, 2);
        {
            auto codec = s.Codec();
            ASSERT_NE(codec, nullptr);
            FloatPixel row[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
            ASSERT_EQ(codec->WriteRow(0, 0, row), CONVERT_OK);
        }  // the line is written back when the codec goes
        EXPECT_EQ(std::vector<std::uint8_t>(c.bytes, c.bytes + 4), s.bytes) << std::hex << c.format;
    }
}

TEST(PairPixelCodec, WrittenLinesReadBack) {
    // Pairs share red and blue (or chroma) from their first pixel, so the
    // test row gives both pixels of a pair the same shared values.
    for (std::uint32_t format : {kRbLow, kRbHigh, kYuvLow, kYuvHigh, kRbLow | 0x100, kYuvHigh | 0x100}) {
        SCOPED_TRACE(::testing::Message() << std::hex << format);
        auto s = Pairs(format, 6, 2);
        const bool yuv = (format & 0xFFFFFEFF) == kYuvLow || (format & 0xFFFFFEFF) == kYuvHigh;
        // Shared red and blue: the pixels of a pair differ in green. Shared
        // chroma: they are equal, or greys of different levels.
        const FloatPixel rb[6] = {{0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.8f, 0.6f, 1}, {0.9f, 0.1f, 0.3f, 1},
                                  {0.9f, 0.3f, 0.3f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.0f, 0.5f, 1}};
        const FloatPixel yc[6] = {{0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}, {0.3f, 0.3f, 0.3f, 1},
                                  {0.7f, 0.7f, 0.7f, 1}, {0.9f, 0.1f, 0.3f, 1}, {0.9f, 0.1f, 0.3f, 1}};
        const FloatPixel* row = yuv ? yc : rb;
        {
            auto codec = s.Codec();
            ASSERT_NE(codec, nullptr);
            for (std::uint32_t y = 0; y < 2; ++y) {
                FloatPixel copy[6];
                std::copy(row, row + 6, copy);
                ASSERT_EQ(codec->WriteRow(y, 0, copy), CONVERT_OK);
            }
        }
        auto codec = s.Codec();
        ASSERT_NE(codec, nullptr);
        for (std::uint32_t y = 0; y < 2; ++y) {
            FloatPixel back[6];
            ASSERT_EQ(codec->ReadRow(y, 0, back), CONVERT_OK);
            for (int x = 0; x < 6; ++x)
                for (int i = 0; i < 4; ++i)
                    EXPECT_NEAR(Component(back[x], i), Component(row[x], i), yuv ? 0.02f : 0.5f / 255 + 1e-6f) << "pixel " << x << " c " << i;
        }
    }
}

TEST(PairPixelCodec, RowFromAnOddColumnKeepsTheStoredPartner) {
    auto s = Pairs(kRbLow, 4);
    // Pair 0: green 10 and 20, red 30, blue 40; pair 1: green 50, 60, red 70, blue 80.
    const std::vector<std::uint8_t> before = {10, 30, 20, 40, 50, 70, 60, 80};
    s.bytes = before;
    s.desc.data = s.bytes.data();
    s.desc.box = SurfaceBox{1, 0, 3, 1, 0, 1};
    {
        auto codec = s.Codec();
        ASSERT_NE(codec, nullptr);
        FloatPixel row[2] = {{0, 200 / 255.0f, 0, 1}, {100 / 255.0f, 210 / 255.0f, 110 / 255.0f, 1}};
        ASSERT_EQ(codec->WriteRow(0, 0, row), CONVERT_OK);
    }
    // Pixel 0 keeps its green; pixel 3 keeps its green; pair 1 takes its red
    // and blue from pixel 2, the first of that pair.
    EXPECT_EQ(s.bytes, (std::vector<std::uint8_t>{10, 30, 200, 40, 210, 100, 60, 110}));
}

TEST(PairPixelCodec, TouchingAnotherLineWritesTheCachedOneBack) {
    auto s = Pairs(kRbLow, 2, 2);
    auto codec = s.Codec();
    ASSERT_NE(codec, nullptr);
    FloatPixel white[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    ASSERT_EQ(codec->WriteRow(0, 0, white), CONVERT_OK);
    EXPECT_EQ(s.bytes[0], 0) << "still cached";
    FloatPixel row[2];
    ASSERT_EQ(codec->ReadRow(1, 0, row), CONVERT_OK);
    EXPECT_EQ(s.bytes[0], 255) << "written back";
    EXPECT_EQ(codec->ReadRow(2, 0, row), CONVERT_E_INVALIDARG);
}

}  // namespace
}  // namespace tesk
