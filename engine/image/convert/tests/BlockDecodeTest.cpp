// Decoding one block or 4:2:2 pair of the conversion's source formats.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/image/convert/BlockDecode.h"

namespace tesk {
namespace {

void ExpectPixel(const FloatPixel& p, float x, float y, float z, float w, const char* what) {
    EXPECT_FLOAT_EQ(p.x, x) << what;
    EXPECT_FLOAT_EQ(p.y, y) << what;
    EXPECT_FLOAT_EQ(p.z, z) << what;
    EXPECT_FLOAT_EQ(p.w, w) << what;
}

TEST(BlockDecode, ColourBlockWithEqualEndpointsHasATransparentFourthEntry) {
    // c0 = c1 = pure red; every index 3.
    const std::uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    FloatPixel out[16];
    ChooseBlockDecoder(18, 0)(block, out);
    for (const FloatPixel& p : out) ExpectPixel(p, 0, 0, 0, 0, "index 3");
}

TEST(BlockDecode, ColourBlockWhiteWithIndexZero) {
    const std::uint8_t block[8] = {0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0};
    FloatPixel out[16];
    ChooseBlockDecoder(51, 0)(block, out);
    for (const FloatPixel& p : out) ExpectPixel(p, 1, 1, 1, 1, "white");
}

TEST(BlockDecode, ColourBlockPalettes) {
    // Four-colour mode (c0 > c1: white over black), indices 0, 1, 2, 3 in the first row.
    const std::uint8_t four[8] = {0xFF, 0xFF, 0x00, 0x00, 0xE4, 0, 0, 0};
    FloatPixel out[16];
    ChooseBlockDecoder(18, 0)(four, out);
    ExpectPixel(out[0], 1, 1, 1, 1, "c0");
    ExpectPixel(out[1], 0, 0, 0, 1, "c1");
    ExpectPixel(out[2], 0.6666666f, 0.6666666f, 0.6666666f, 1, "2/3 c0");
    ExpectPixel(out[3], 0.3333333f, 0.3333333f, 0.3333333f, 1, "1/3 c0");
    // Three-colour mode (c0 < c1), also in the colour half of a DXT5-style block.
    const std::uint8_t three[16] = {255, 255, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xFF, 0xFF, 0xE4, 0, 0, 0};
    ChooseBlockDecoder(20, 0)(three, out);
    ExpectPixel(out[2], 0.5f, 0.5f, 0.5f, 1, "midpoint");
    ExpectPixel(out[3], 0, 0, 0, 1, "the fourth entry's colour is zero, alpha from the alpha half");
}

TEST(BlockDecode, InterpolatedAlphaSixValueMode) {
    // a0 = 0, a1 = 255: index 6 is 0.0, index 7 is 1.0; pixel 0 index 6, pixel 1 index 7,
    // pixel 2 index 2 ((4 a0 + a1) / 5).
    const std::uint32_t indices = 6u | (7u << 3) | (2u << 6);
    const std::uint8_t block[8] = {0, 255, static_cast<std::uint8_t>(indices), static_cast<std::uint8_t>(indices >> 8),
                                   static_cast<std::uint8_t>(indices >> 16), 0, 0, 0};
    FloatPixel out[16];
    ChooseBlockDecoder(59, 0)(block, out);
    ExpectPixel(out[0], 0, 0, 0, 0, "index 6");
    ExpectPixel(out[1], 1, 1, 1, 1, "index 7");
    ExpectPixel(out[2], 0.2f, 0.2f, 0.2f, 0.2f, "index 2");
    // The second 24-bit group: pixel 8 from bytes 5-7.
    std::uint8_t second[8] = {0, 255, 0, 0, 0, 7, 0, 0};
    ChooseBlockDecoder(59, 0)(second, out);
    EXPECT_FLOAT_EQ(out[8].w, 1.0f);
    EXPECT_FLOAT_EQ(out[7].w, 0.0f);
}

TEST(BlockDecode, InterpolatedAlphaEightValueMode) {
    // a0 = 255 > a1 = 0: index 2 is 6/7, index 7 is 1/7.
    const std::uint32_t indices = 2u | (7u << 3);
    const std::uint8_t block[8] = {255, 0, static_cast<std::uint8_t>(indices), static_cast<std::uint8_t>(indices >> 8),
                                   0, 0, 0, 0};
    FloatPixel out[16];
    ChooseBlockDecoder(59, 0)(block, out);
    EXPECT_NEAR(out[0].w, 6.0f / 7.0f, 1e-6f);
    EXPECT_NEAR(out[1].w, 1.0f / 7.0f, 1e-6f);
}

TEST(BlockDecode, ExplicitAlphaUnpremultiplied) {
    // Colour: c0 = 0x7BEF-ish grey (r 15/31, g 31/63, b 15/31) at index 0; alpha 8/15
    // for pixel 0, 0 for pixel 1, 15 for pixel 2.
    std::uint8_t block[16] = {0x08, 0x0F, 0, 0, 0, 0, 0, 0, 0xEF, 0x7B, 0, 0, 0, 0, 0, 0};
    FloatPixel plain[16], unpremultiplied[16];
    ChooseBlockDecoder(19, 0)(block, plain);
    ChooseBlockDecoder(19, 2)(block, unpremultiplied);
    EXPECT_NEAR(plain[0].w, 8.0f / 15.0f, 1e-6f);
    EXPECT_NEAR(unpremultiplied[0].x, std::min(plain[0].x * 15.0f / 8.0f, 1.0f), 1e-6f);
    EXPECT_NEAR(unpremultiplied[0].w, plain[0].w, 1e-6f);
    ExpectPixel(unpremultiplied[1], 0, 0, 0, 0, "alpha 0 gives black");
    EXPECT_FLOAT_EQ(unpremultiplied[2].x, plain[2].x) << "alpha 1 keeps the colour";
    // Doubling at alpha 1/2 clamps at 1.
    FloatPixel half[16];
    for (FloatPixel& p : half) p = {0.75f, 0.25f, 0.5f, 0.5f};
    UnpremultiplyBlock(half);
    ExpectPixel(half[0], 1.0f, 0.5f, 1.0f, 0.5f, "doubled and clamped");
}

TEST(BlockDecode, TwoChannelAndOneBitBlocks) {
    // 60: c0 = (h 255, l 0), c1 = (0, 255); index 2 of pixel 0.
    const std::uint8_t two[8] = {0x00, 0xFF, 0xFF, 0x00, 0x02, 0, 0, 0};
    FloatPixel out[16];
    ChooseBlockDecoder(60, 0)(two, out);
    EXPECT_NEAR(out[0].x, 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(out[0].y, 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(out[0].x, out[0].z);
    EXPECT_EQ(out[0].y, out[0].w);
    // 61: pixel 0 value 0b1010, pixel 9 0b0101.
    const std::uint8_t bits[8] = {0x0A, 0, 0, 0, 0x50, 0, 0, 0};
    ChooseBlockDecoder(61, 0)(bits, out);
    ExpectPixel(out[0], 1, 0, 1, 0, "1010");
    ExpectPixel(out[9], 0, 1, 0, 1, "0101");
    // 49: two interpolated channels, x from the first half and y from the second.
    const std::uint8_t pair[16] = {255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 1, 0, 0, 0, 0, 0};
    ChooseBlockDecoder(49, 0)(pair, out);
    ExpectPixel(out[0], 1, 1, 1, 1, "x = a0 of the first, y = a1 of the second");
    ExpectPixel(out[1], 1, 0, 1, 0, "second pixel index 0");
}

struct PairCase {
    const char* what;
    std::uint32_t id, flags;
    std::uint8_t bytes[4];
    FloatPixel left, right;
};

class PackedPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(PackedPairs, Decode) {
    const PairCase& c = GetParam();
    FloatPixel out[2];
    ChooseBlockDecoder(c.id, c.flags)(c.bytes, out);
    ExpectPixel(out[0], c.left.x, c.left.y, c.left.z, c.left.w, c.what);
    ExpectPixel(out[1], c.right.x, c.right.y, c.right.z, c.right.w, c.what);
}

// FormatId 11 stores a pair as S0 P0 S1 P1, 12 as P0 S0 P1 S1: P the
// pixels' own green or luma, S0 red or U, S1 blue or V.
INSTANTIATE_TEST_SUITE_P(
    Pairs, PackedPairs,
    ::testing::Values(PairCase{"YUV black", 11, 8, {128, 16, 128, 16}, {0, 0, 0, 1}, {0, 0, 0, 1}},
                      PairCase{"YUV white", 11, 8, {128, 235, 128, 235}, {1, 1, 1, 1}, {1, 1, 1, 1}},
                      PairCase{"YUV 12 black then white", 12, 8, {16, 128, 235, 128}, {0, 0, 0, 1}, {1, 1, 1, 1}},
                      PairCase{"YUV 11 white then black", 11, 8, {128, 235, 128, 16}, {1, 1, 1, 1}, {0, 0, 0, 1}},
                      PairCase{"packed 11", 11, 0, {255, 0, 51, 102},
                               {1.0f, 0.0f, 0.2f, 1.0f}, {1.0f, 0.4f, 0.2f, 1.0f}},
                      PairCase{"packed 12", 12, 0, {255, 0, 51, 102},
                               {0.0f, 1.0f, 0.4f, 1.0f}, {0.0f, 0.2f, 0.4f, 1.0f}}));

// U sits in the left word and V in the right one: a pair strong in U is
// blue, one strong in V is red, in both byte orders.
TEST(BlockDecode, PairChromaKeepsItsPlace) {
    const struct {
        std::uint32_t id;
        std::uint8_t uStrong[4], vStrong[4];
    } cases[] = {{11, {240, 126, 128, 126}, {128, 126, 240, 126}}, {12, {126, 240, 126, 128}, {126, 128, 126, 240}}};
    for (const auto& c : cases) {
        FloatPixel blue[2], red[2];
        ChooseBlockDecoder(c.id, 8)(c.uStrong, blue);
        ChooseBlockDecoder(c.id, 8)(c.vStrong, red);
        for (int k = 0; k < 2; ++k) {
            EXPECT_GT(blue[k].z, blue[k].x + 0.4f) << c.id;
            EXPECT_GT(red[k].x, red[k].z + 0.4f) << c.id;
        }
    }
}

TEST(BlockDecode, NoDecoderForPlainFormatsAndId21) {
    for (std::uint32_t id : {0u, 2u, 6u, 13u, 21u, 38u})
        EXPECT_EQ(ChooseBlockDecoder(id, 0), nullptr) << id;
}

TEST(BlockDecode, Endpoints) {
    ExpectPixel(DecodeColor565(0xF800), 1, 0, 0, 1, "red");
    ExpectPixel(DecodeColor565(0x07E0), 0, 1, 0, 1, "green");
    ExpectPixel(DecodeColor88(0xFF00), 1, 0, 1, 0, "high byte");
}

}  // namespace
}  // namespace tesk
