// The block codec and its encoders: the fixed encodings of uniform and
// transparent blocks, the alpha palettes, edge replication, merging with
// stored blocks, the key colour, premultiplied alpha, failures, and the
// quality of encoded pictures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "engine/image/convert/BlockPixelCodec.h"
#include "engine/image/convert/ConversionAlloc.h"

namespace tesk {
namespace {

constexpr std::uint32_t kColor = 0x1A200052;             // colour block, one-bit alpha
constexpr std::uint32_t kExplicitColor = 0x1A200053;     // 4-bit alpha + colour
constexpr std::uint32_t kInterpolatedColor = 0x1A200054; // interpolated alpha + colour
constexpr std::uint32_t kExplicitOnly = 0x1A20007A;
constexpr std::uint32_t kInterpolatedOnly = 0x1A20007B;
// Added to each code to make its tiled variant; the factory test expects Format() to report the
// code without it.
constexpr std::uint32_t kTiled = 0x100;

using Block = std::array<std::uint8_t, 16>;

// A surface of blocks covering `width` x `height` pixels (and `depth` slices).
struct BlockSurface {
    // Block counts round up: 6 x 6 pixels need 2 x 2 blocks. Storage is zeroed, and both box and
    // blockBox cover the whole picture.
    BlockSurface(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::uint32_t depth = 1)
        : blockBytes(BlockPixelCodec::BlockBytes(format)), across((width + 3) / 4), down((height + 3) / 4) {
        bytes.assign(static_cast<std::size_t>(blockBytes) * across * down * depth, 0);
        desc.data = bytes.data();
        desc.format = format;
        desc.rowPitch = blockBytes * across;
        desc.slicePitch = desc.rowPitch * down;
        desc.box = desc.blockBox = SurfaceBox{0, 0, width, height, 0, depth};
    }
    std::uint8_t* BlockAt(std::uint32_t bx, std::uint32_t by, std::uint32_t z = 0) {
        // Byte address of block (bx, by) in slice z.
        return bytes.data() + z * desc.slicePitch + by * desc.rowPitch + bx * blockBytes;
    }
    std::unique_ptr<PixelCodec> Codec() const { return CreatePixelCodec(desc); }

    std::uint32_t blockBytes, across, down;
    std::vector<std::uint8_t> bytes;
    SurfaceDesc desc;
};

// Writes `pixels` (box width x height, row by row) through a codec of the surface.
void WriteAll(const SurfaceDesc& desc, std::vector<FloatPixel> pixels) {
    auto codec = CreatePixelCodec(desc);
    ASSERT_NE(codec, nullptr);
    const std::uint32_t w = codec->Width();
    for (std::uint32_t y = 0; y < codec->Height(); ++y)
        ASSERT_EQ(codec->WriteRow(y, 0, pixels.data() + static_cast<std::size_t>(y) * w), CONVERT_OK);
}

// Returns an empty vector if no codec is created, so callers that index into it first check its
// size.
std::vector<FloatPixel> ReadAll(const SurfaceDesc& desc) {
    auto codec = CreatePixelCodec(desc);
    EXPECT_NE(codec, nullptr);
    if (!codec) return {};
    std::vector<FloatPixel> pixels(static_cast<std::size_t>(codec->Width()) * codec->Height());
    for (std::uint32_t y = 0; y < codec->Height(); ++y)
        EXPECT_EQ(codec->ReadRow(y, 0, pixels.data() + static_cast<std::size_t>(y) * codec->Width()), CONVERT_OK);
    return pixels;
}

// Encodes 16 texels directly with one block encoder, without going through a codec.
Block Encode(BlockPixelCodec::Encoder encode, const std::vector<FloatPixel>& texels, bool dither = false) {
    Block b{};
    encode(b.data(), texels.data(), dither);
    return b;
}

std::vector<FloatPixel> Decode(std::uint32_t format, const Block& b) {
    std::vector<FloatPixel> texels(16);
    BlockPixelCodec::DecoderOf(format)(b.data(), texels.data());
    return texels;
}

// p[3] is widened before the shift, because shifting a value of 128 or more into bit 31 of an int
// would overflow.
std::uint32_t Word32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24); }
std::uint16_t Word16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The 3-bit index of texel t of an interpolated alpha block.
int AlphaIndex(const std::uint8_t* block, int t) {
    // The indices follow the two endpoint bytes in two 24-bit groups. Texel 9, for example, is
    // bits 3-5 of bytes 5-7.
    const std::uint8_t* g = block + 2 + 3 * (t / 8);
    return ((g[0] | (g[1] << 8) | (g[2] << 16)) >> (3 * (t % 8))) & 7;
}

// Quantises to `max` codes the way the encoders are expected to: Q(0.13, 31) is int(4.03 + 0.5) =
// 4, so 4/31.
float Q(float v, int max) { return static_cast<float>(static_cast<int>(v * max + 0.5f)) / max; }

class BlockCodecTest : public ::testing::Test {
protected:
    // The encode settings are global, so each test starts and ends with the threshold 0.5 and no
    // premultiplication, and with allocation failures turned off.
    void SetUp() override { SetBlockEncodeSettings(0.5f, false); }
    void TearDown() override {
        SetBlockEncodeSettings(0.5f, false);
        SetConversionAllocFailure(0);
    }
};

TEST_F(BlockCodecTest, FactoryMakesTheBlockCodecForPlainAndTiledCodes) {
    for (std::uint32_t format : {kColor, kExplicitColor, kInterpolatedColor, kExplicitOnly, kInterpolatedOnly}) {
        for (std::uint32_t code : {format, format | kTiled}) {
            BlockSurface s(code, 4, 4);
            auto codec = s.Codec();
            ASSERT_NE(codec, nullptr) << std::hex << code;
            EXPECT_NE(dynamic_cast<BlockPixelCodec*>(codec.get()), nullptr);
            EXPECT_EQ(codec->Format(), format);
        }
    }
    // A code the block codec does not handle gives a block size of 0.
    EXPECT_EQ(BlockPixelCodec::BlockBytes(0x1A200086), 0u);
}

TEST_F(BlockCodecTest, AllTransparentBlockIsTheFixedOneBitAlphaBlock) {
    // Below the threshold; dithered, only alpha 0 stays clear everywhere.
    for (bool dither : {false, true}) {
        BlockSurface s(kColor, 4, 4);
        s.desc.orderedDither = dither;
        WriteAll(s.desc, std::vector<FloatPixel>(16, FloatPixel{0.8f, 0.2f, 0.4f, dither ? 0.0f : 0.3f}));
        // Both endpoints are 0 and every index is 3. With c0 not greater than c1, that is the
        // transparent entry for all texels.
        EXPECT_EQ(s.bytes, (std::vector<std::uint8_t>{0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        for (const FloatPixel& p : ReadAll(s.desc)) {
            EXPECT_EQ(p.w, 0.0f);
            EXPECT_EQ(p.x, 0.0f);
        }
    }
}

TEST_F(BlockCodecTest, UniformOpaqueBlocksAreFourColourBlocksOfTheQuantisedColour) {
    // Exact 5:6:5 colours and colours between codes, in all three colour
    // layouts (the 16-byte ones hold the colour in bytes 8-15).
    const FloatPixel colours[] = {
        {0, 0, 0, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.5f, 0.5f, 0.5f, 1},
        {0.13f, 0.77f, 0.42f, 1}, {0.99f, 0.01f, 0.6f, 1}, {16 / 31.0f, 33 / 63.0f, 7 / 31.0f, 1},
    };
    for (std::uint32_t format : {kColor, kExplicitColor, kInterpolatedColor}) {
        for (const FloatPixel& c : colours) {
            SCOPED_TRACE(::testing::Message() << std::hex << format << std::dec << " " << c.x << "," << c.y << ","
                                              << c.z);
            BlockSurface s(format, 4, 4);
            WriteAll(s.desc, std::vector<FloatPixel>(16, c));
            const std::uint8_t* colour = s.bytes.data() + (s.blockBytes == 16 ? 8 : 0);
            // The two endpoints are equal and all sixteen indices are 0. Read back, each channel
            // equals its 5:6:5 quantisation, for example Q(0.77, 63) = 49/63.
            EXPECT_EQ(Word16(colour), Word16(colour + 2));
            EXPECT_EQ(Word32(colour + 4), 0u);
            for (const FloatPixel& p : ReadAll(s.desc)) {
                EXPECT_EQ(p.x, Q(c.x, 31));
                EXPECT_EQ(p.y, Q(c.y, 63));
                EXPECT_EQ(p.z, Q(c.z, 31));
                EXPECT_EQ(p.w, 1.0f);
            }
        }
    }
}

TEST_F(BlockCodecTest, TransparentTexelsTakeIndexThreeOfAThreeColourBlock) {
    std::vector<FloatPixel> texels(16);
    // A red ramp against a falling blue. Texels 0, 5, 10 and 15 (those with t % 5 == 0) are made
    // transparent.
    for (int t = 0; t < 16; ++t) texels[t] = {t / 15.0f, 0.5f, 1.0f - t / 15.0f, 1.0f};
    const int transparent[] = {0, 5, 10, 15};
    for (int t : transparent) texels[t].w = 0.2f;
    for (bool dither : {false, true}) {
        const Block b = Encode(BlockPixelCodec::EncoderOf(kColor), texels, dither);
        // c0 <= c1 selects the three-colour palette, whose index 3 is the clear entry.
        EXPECT_LE(Word16(b.data()), Word16(b.data() + 2));
        const std::vector<FloatPixel> out = Decode(kColor, b);
        for (int t = 0; t < 16; ++t) {
            const bool clear = t % 5 == 0;
            EXPECT_EQ(((Word32(b.data() + 4) >> (2 * t)) & 3) == 3, clear) << t;
            if (clear) {
                EXPECT_EQ(out[t].x + out[t].y + out[t].z + out[t].w, 0.0f) << t;
            } else {
                EXPECT_EQ(out[t].w, 1.0f);
                // A ramp over three steps: within a quarter of its length.
                EXPECT_NEAR(out[t].x, texels[t].x, 0.26f) << t;
                EXPECT_NEAR(out[t].z, texels[t].z, 0.26f) << t;
            }
        }
    }
}

TEST_F(BlockCodecTest, AlphaThresholdAndOneBitDither) {
    std::vector<FloatPixel> texels(16, FloatPixel{0.5f, 0.5f, 0.5f, 0.45f});
    auto clearTexels = [](const Block& b) {
        int n = 0;
        for (const FloatPixel& p : Decode(kColor, b)) n += p.w == 0.0f ? 1 : 0;
        return n;
    };
    const auto encode = BlockPixelCodec::EncoderOf(kColor);
    // Alpha 0.45 is below the default threshold of 0.5, so all sixteen texels turn clear.
    EXPECT_EQ(clearTexels(Encode(encode, texels)), 16);
    // Dithered, 45% coverage becomes a pattern of opaque and clear texels.
    const int dithered = clearTexels(Encode(encode, texels, true));
    // Dithering keeps 0.45 coverage on average, so about 55% of 16, or 8.8 texels, are clear. The
    // test allows 7 to 10.
    EXPECT_GE(dithered, 7);
    EXPECT_LE(dithered, 10);
    SetBlockEncodeSettings(0.4f, false);
    // With the threshold lowered to 0.4, 0.45 passes and no texel is clear.
    EXPECT_EQ(clearTexels(Encode(encode, texels)), 0);
}

TEST_F(BlockCodecTest, InterpolatedAlphaPalettes) {
    const auto encode = BlockPixelCodec::EncoderOf(kInterpolatedOnly);
    auto alphas = [](std::initializer_list<float> pattern) {
        std::vector<FloatPixel> texels(16);
        // The pattern repeats across the texels: with four values, texel t takes value t % 4.
        for (int t = 0; t < 16; ++t) texels[t].w = pattern.begin()[t % pattern.size()];
        return texels;
    };
    // All opaque: the fixed block.
    EXPECT_EQ(Encode(encode, alphas({1.0f})), (Block{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));

    // 0 and 1 among other values: six-step mode, exact 0 and 1 at indices 6 and 7.
    const std::vector<FloatPixel> mixed = alphas({0.0f, 0.3f, 0.6f, 1.0f});
    for (bool dither : {false, true}) {
        const Block six = Encode(encode, mixed, dither);
        EXPECT_LE(six[0], six[1]);
        const std::vector<FloatPixel> out = Decode(kInterpolatedOnly, six);
        for (int t = 0; t < 16; ++t) {
            if (t % 4 == 0) {
                EXPECT_EQ(AlphaIndex(six.data(), t), 6) << t;
            } else if (t % 4 == 3) {
                EXPECT_EQ(AlphaIndex(six.data(), t), 7) << t;
            }
            // A tolerance of 0.04 is about 10 codes out of 255.
            EXPECT_NEAR(out[t].w, mixed[t].w, 0.04f) << t;
        }
    }
    // Only 0 and 1: still six-step mode, decoded exactly.
    const Block binary = Encode(encode, alphas({0.0f, 1.0f}));
    EXPECT_LE(binary[0], binary[1]);
    for (int t = 0; t < 16; ++t) EXPECT_EQ(Decode(kInterpolatedOnly, binary)[t].w, t % 2 ? 1.0f : 0.0f);

    // Values strictly inside (0,1): eight-step mode (byte 0 > byte 1), close fit.
    const std::vector<FloatPixel> ramp = alphas({0.2f, 0.3f, 0.45f, 0.7f});
    const Block eight = Encode(encode, ramp);
    EXPECT_GT(eight[0], eight[1]);
    const std::vector<FloatPixel> out = Decode(kInterpolatedOnly, eight);
    for (int t = 0; t < 16; ++t) EXPECT_NEAR(out[t].w, ramp[t].w, 0.04f) << t;

    // One value inside (0,1): both endpoints equal it.
    const Block flat = Encode(encode, alphas({0.4f}));
    // 0.4 * 255 = 102 exactly, so both endpoints hold 102.
    EXPECT_EQ(flat[0], 102);
    EXPECT_EQ(flat[1], 102);
    EXPECT_EQ(Decode(kInterpolatedOnly, flat)[7].w, 102 / 255.0f);
}

TEST_F(BlockCodecTest, ExplicitAlphaCodesStayInRange) {
    // Alpha pushed outside 0..1 (by a float source or the dither error) is
    // clamped, not wrapped into the neighbouring nibble's range.
    const auto encode = BlockPixelCodec::EncoderOf(kExplicitOnly);
    const struct {
        float w;
        float expected;
    } cases[] = {{1.2f, 1.0f}, {1.04f, 1.0f}, {-0.3f, 0.0f}, {7 / 15.0f, 7 / 15.0f}, {0.5f, 8 / 15.0f}};
    for (bool dither : {false, true}) {
        for (const auto& c : cases) {
            std::vector<FloatPixel> texels(16, FloatPixel{0, 0, 0, c.w});
            const std::vector<FloatPixel> out = Decode(kExplicitOnly, Encode(encode, texels, dither));
            if (dither && c.expected != 1.0f && c.expected != 0.0f) continue;  // dither may pick either neighbour
            for (int t = 0; t < 16; ++t) EXPECT_EQ(out[t].w, c.expected) << c.w << " texel " << t;
        }
    }
    // Texel order: texel 0 in the low nibble of byte 0, texel 15 in the high nibble of byte 7.
    std::vector<FloatPixel> texels(16);
    for (int t = 0; t < 16; ++t) texels[t].w = t / 15.0f;
    // Texel t gets code t, so byte 0 holds texel 0 low and texel 1 high: 0x10.
    EXPECT_EQ(Encode(encode, texels), (Block{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}));
}

TEST_F(BlockCodecTest, EdgeBlocksOfASixBySixSurfaceRepeatColumnsAndRowsZeroOneZeroOne) {
    // Explicit alpha keeps each texel's code, so the replicated texels show.
    BlockSurface s(kExplicitOnly, 6, 6);
    std::vector<FloatPixel> pixels(36);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) pixels[6 * y + x].w = ((x + 2 * y) % 16) / 15.0f;
    WriteAll(s.desc, pixels);
    auto nibble = [&](std::uint32_t bx, std::uint32_t by, int t) {
        // Nibble of texel t: the 32-bit word at byte 4 * (t / 8), taking nibble t % 8.
        return (Word32(s.BlockAt(bx, by) + 4 * (t / 8)) >> (4 * (t % 8))) & 15u;
    };
    auto code = [&](int x, int y) { return static_cast<std::uint32_t>((x + 2 * y) % 16); };
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Block columns and rows 2 and 3 repeat the two real ones, because the 6-pixel surface
            // fills only half of each edge block.
            const int rr = r < 2 ? r : r - 2, cc = c < 2 ? c : c - 2;  // 0, 1, 0, 1
            EXPECT_EQ(nibble(1, 0, 4 * r + c), code(4 + cc, r)) << "right block " << r << "," << c;
            EXPECT_EQ(nibble(0, 1, 4 * r + c), code(c, 4 + rr)) << "bottom block " << r << "," << c;
            EXPECT_EQ(nibble(1, 1, 4 * r + c), code(4 + cc, 4 + rr)) << "corner block " << r << "," << c;
        }
    }
    // Reading gives back the 6 x 6 pixels.
    const std::vector<FloatPixel> back = ReadAll(s.desc);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(back[i].w, pixels[i].w) << i;
}

TEST_F(BlockCodecTest, SixteenByteLayoutsReadColourFromTheSecondHalf) {
    // Colour block: c0 = red, c1 = blue, texel t takes index t % 4.
    const std::uint8_t colour[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    const struct {
        std::uint32_t format;
        std::uint8_t alpha[8];
        float w;
    } cases[] = {
        {kExplicitColor, {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}, 5 / 15.0f},
        {kExplicitColor | kTiled, {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}, 5 / 15.0f},
        {kInterpolatedColor, {0x80, 0x80, 0, 0, 0, 0, 0, 0}, 128 / 255.0f},
        {kInterpolatedColor | kTiled, {0x80, 0x80, 0, 0, 0, 0, 0, 0}, 128 / 255.0f},
    };
    for (const auto& c : cases) {
        BlockSurface s(c.format, 4, 4);
        std::copy(c.alpha, c.alpha + 8, s.bytes.begin());
        std::copy(colour, colour + 8, s.bytes.begin() + 8);
        const std::vector<FloatPixel> out = ReadAll(s.desc);
        for (int t = 0; t < 16; ++t) {
            const int index = (0xE4 >> (2 * (t % 4))) & 3;  // 0, 1, 2, 3
            // Red at index 2 is 2/3 of c0 and at index 3 is 1/3; blue is always the rest.
            const float red = index == 0 ? 1.0f : index == 1 ? 0.0f : index == 2 ? 2 / 3.0f : 1 / 3.0f;
            EXPECT_NEAR(out[t].x, red, 1e-6) << std::hex << c.format << " texel " << t;
            EXPECT_NEAR(out[t].z, 1.0f - red, 1e-6);
            // Explicit alpha nibbles of 5 read as 5/15. Interpolated endpoints of 128 with index 0
            // read as 128/255.
            EXPECT_EQ(out[t].w, c.w);
        }
    }
}

TEST_F(BlockCodecTest, KeyColourMatchesTheEncodedColour) {
    // Red 132/255 is 16.05 codes of 31: the encoders store 16, and a key
    // rounded another way (to 17) would never match.
    const std::uint32_t key = 0xFF848484;
    const FloatPixel grey{132 / 255.0f, 132 / 255.0f, 132 / 255.0f, 1.0f};
    for (std::uint32_t format : {kColor, kExplicitColor, kInterpolatedColor}) {
        // The left 4 x 4 block holds the grey that matches the key, and the right block a green
        // that does not.
        BlockSurface s(format, 8, 4);
        std::vector<FloatPixel> pixels(32, grey);
        for (int y = 0; y < 4; ++y)
            for (int x = 4; x < 8; ++x) pixels[8 * y + x] = FloatPixel{0.2f, 0.9f, 0.1f, 1.0f};
        WriteAll(s.desc, pixels);
        // The key is set only after writing, so it affects reading alone. Every left texel turns
        // clear and every right texel stays opaque.
        s.desc.keyColor = key;
        const std::vector<FloatPixel> out = ReadAll(s.desc);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                const FloatPixel& p = out[8 * y + x];
                if (x < 4) EXPECT_EQ(p.w, 0.0f) << std::hex << format << std::dec << " " << x << "," << y;
                else EXPECT_EQ(p.w, 1.0f);
            }
        }
    }
}

TEST_F(BlockCodecTest, PremultipliedAlphaIsStoredPremultipliedAndReadBack) {
    // With premultiplication on, colour is stored multiplied by alpha (1.0 * 0.6 = 0.6, 0.5 * 0.6
    // = 0.3) and divided again when read.
    SetBlockEncodeSettings(0.5f, true);
    const FloatPixel pixel{1.0f, 0.5f, 0.0f, 0.6f};
    for (std::uint32_t format : {kExplicitColor, kInterpolatedColor}) {
        BlockSurface s(format, 4, 4);
        WriteAll(s.desc, std::vector<FloatPixel>(16, pixel));
        std::vector<FloatPixel> stored(16);
        // Decodes the colour half of the 16-byte block directly, so the stored, premultiplied
        // values can be checked.
        BlockPixelCodec::DecodeColorBlock(s.bytes.data() + 8, stored.data());
        EXPECT_NEAR(stored[0].x, 0.6f, 0.02f) << std::hex << format;
        EXPECT_NEAR(stored[0].y, 0.3f, 0.02f);
        for (const FloatPixel& p : ReadAll(s.desc)) {
            EXPECT_NEAR(p.x, 1.0f, 0.03f);
            EXPECT_NEAR(p.y, 0.5f, 0.03f);
            EXPECT_NEAR(p.z, 0.0f, 0.03f);
            EXPECT_NEAR(p.w, 0.6f, 0.04f);
        }
    }
    // Clear texels come back black.
    Block b{};
    BlockPixelCodec::EncoderOf(kInterpolatedColor)(b.data(), std::vector<FloatPixel>(16, {1, 1, 1, 0}).data(), false);
    // A texel with alpha 0 cannot be divided back, so it reads as black.
    EXPECT_EQ(Decode(kInterpolatedColor, b)[3].x, 0.0f);
}

TEST_F(BlockCodecTest, UnboundedInputsGiveValidBlocks) {
    // Float sources can hand the encoders anything; every code stays in its
    // range (no float-to-integer conversion out of range) and decodes to 0..1.
    const float nan = std::nanf(""), inf = HUGE_VALF;
    const float hostile[] = {nan, inf, -inf, 1e30f, -1e30f, 1.5f, -0.5f};
    for (std::uint32_t format : {kColor, kExplicitColor, kInterpolatedColor, kExplicitOnly, kInterpolatedOnly}) {
        for (bool dither : {false, true}) {
            for (float v : hostile) {
                std::vector<FloatPixel> texels(16);
                for (int t = 0; t < 16; ++t)
                    texels[t] = t % 2 ? FloatPixel{v, 0.5f, v, v} : FloatPixel{0.25f, v, 0.75f, 0.5f};
                const std::vector<FloatPixel> out = Decode(format, Encode(BlockPixelCodec::EncoderOf(format), texels, dither));
                for (const FloatPixel& p : out)
                    for (int k = 0; k < 4; ++k) {
                        EXPECT_GE(Component(p, k), 0.0f) << std::hex << format << " " << v;
                        EXPECT_LE(Component(p, k), 1.0f) << std::hex << format << " " << v;
                    }
            }
        }
    }
}

TEST_F(BlockCodecTest, GammaAndRangeMappingApplyBeforeEncodingAndGammaAfterDecoding) {
    // Gamma: 0.5 linear is stored gamma-encoded and read back linear.
    BlockSurface s(kInterpolatedOnly, 4, 4);
    // The alpha-only format stores w unchanged under gamma, so the raw read still gives about 0.5.
    s.desc.gamma = 1;
    WriteAll(s.desc, std::vector<FloatPixel>(16, FloatPixel{0, 0, 0, 0.5f}));
    SurfaceDesc raw = s.desc;
    raw.gamma = 0;
    // Single-component alpha: a range kind 1 codec gamma-encodes x, y, z only.
    EXPECT_NEAR(ReadAll(raw)[0].w, 0.5f, 1 / 255.0f);
    BlockSurface colour(kColor, 4, 4);
    colour.desc.gamma = 1;
    WriteAll(colour.desc, std::vector<FloatPixel>(16, FloatPixel{0.5f, 0.5f, 0.5f, 1}));
    SurfaceDesc colourRaw = colour.desc;
    colourRaw.gamma = 0;
    // Green 0.5 is stored as 0.5^(1/2.2), about 0.73, within one 6-bit code, and the gamma-aware
    // read gives back about 0.5.
    EXPECT_NEAR(ReadAll(colourRaw)[5].y, std::pow(0.5f, 1 / 2.2f), 1 / 63.0f);
    EXPECT_NEAR(ReadAll(colour.desc)[5].y, 0.5f, 0.02f);

    // Range: rows from a signed source are mapped to 0..1 first.
    std::vector<std::uint8_t> signedBytes(32);
    SurfaceDesc source;
    source.data = signedBytes.data();
    source.format = 0x2D20AA4A;  // two signed 8-bit components
    source.rowPitch = 8;
    source.slicePitch = 32;
    source.box = SurfaceBox{0, 0, 4, 4, 0, 1};
    auto reader = CreatePixelCodec(source);
    BlockSurface target(kColor, 4, 4);
    auto writer = target.Codec();
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    // The writer is prepared against a signed reader, so the rows it receives are mapped from
    // -1..1 to 0..1.
    ASSERT_EQ(writer->PrepareConversion(*reader), CONVERT_OK);
    for (std::uint32_t y = 0; y < 4; ++y) {
        std::vector<FloatPixel> row(4, FloatPixel{-1.0f, 1.0f, 0.0f, 1.0f});
        ASSERT_EQ(writer->WriteRow(y, 0, row.data()), CONVERT_OK);
    }
    // The write codec is destroyed before reading, so anything it holds is flushed into the bytes
    // first.
    writer.reset();
    const FloatPixel p = ReadAll(target.desc)[0];
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 1.0f);
    // 0 maps to 0.5, and 0.5 * 31 + 0.5 = 16 gives 16/31.
    EXPECT_EQ(p.z, 16 / 31.0f);
}

TEST_F(BlockCodecTest, BlockRowIsWrittenOnceItsRowsArePresentInAnyOrder) {
    BlockSurface s(kExplicitOnly, 8, 8);
    auto codec = s.Codec();
    ASSERT_NE(codec, nullptr);
    std::vector<FloatPixel> row(8, FloatPixel{0, 0, 0, 1.0f});
    // Rows 4 to 7 form block row 1. Writing 6, 4 and 7 still leaves row 5 out, so no block can be
    // encoded yet.
    for (std::uint32_t y : {6u, 4u, 7u}) ASSERT_EQ(codec->WriteRow(y, 0, row.data()), CONVERT_OK);
    EXPECT_EQ(s.bytes, std::vector<std::uint8_t>(s.bytes.size(), 0)) << "nothing before the block row is complete";
    ASSERT_EQ(codec->WriteRow(5, 0, row.data()), CONVERT_OK);
    for (std::uint32_t bx = 0; bx < 2; ++bx) {
        // Alpha 1 gives code 15 in each nibble, so the first four bytes of each block read
        // 0xFFFFFFFF.
        EXPECT_EQ(Word32(s.BlockAt(bx, 1)), 0xFFFFFFFFu);
        EXPECT_EQ(Word32(s.BlockAt(bx, 0)), 0u);
    }
    // A row never completed is not written, and its buffer goes with the codec.
    const std::int64_t before = ConversionAllocOutstanding();
    ASSERT_EQ(codec->WriteRow(0, 0, row.data()), CONVERT_OK);
    codec.reset();
    // Destroying the codec frees the buffer of the block row that was started and never completed.
    EXPECT_LT(ConversionAllocOutstanding(), before);
    EXPECT_EQ(Word32(s.BlockAt(0, 0)), 0u);
}

TEST_F(BlockCodecTest, BoxInsideStoredBlocksKeepsThePixelsAroundIt) {
    // An 8 x 8 surface of alpha 3/15 is overwritten in the box (1,1)-(7,6)
    // with alpha 12/15; every pixel outside the box keeps 3/15. The box
    // reaches into every block, so all four are merged.
    BlockSurface s(kExplicitOnly, 8, 8);
    WriteAll(s.desc, std::vector<FloatPixel>(64, FloatPixel{0, 0, 0, 3 / 15.0f}));
    SurfaceDesc box = s.desc;
    // The box covers x from 1 to 6 and y from 1 to 5, so it holds 6 x 5 = 30 pixels and touches
    // every block.
    box.box = SurfaceBox{1, 1, 7, 6, 0, 1};
    WriteAll(box, std::vector<FloatPixel>(6 * 5, FloatPixel{0, 0, 0, 12 / 15.0f}));
    const std::vector<FloatPixel> out = ReadAll(s.desc);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 7 && y >= 1 && y < 6;
            EXPECT_EQ(out[8 * y + x].w, inside ? 12 / 15.0f : 3 / 15.0f) << x << "," << y;
        }
    }
    // Reading through the box gives the box's pixels, from its own corner.
    const std::vector<FloatPixel> inner = ReadAll(box);
    ASSERT_EQ(inner.size(), 30u);
    for (const FloatPixel& p : inner) EXPECT_EQ(p.w, 12 / 15.0f);
}

TEST_F(BlockCodecTest, RewrittenRowOfAFinishedBlockRowKeepsTheOtherRows) {
    BlockSurface s(kExplicitOnly, 4, 4);
    auto codec = s.Codec();
    ASSERT_NE(codec, nullptr);
    for (std::uint32_t y = 0; y < 4; ++y) {
        std::vector<FloatPixel> row(4, FloatPixel{0, 0, 0, y / 15.0f});
        ASSERT_EQ(codec->WriteRow(y, 0, row.data()), CONVERT_OK);
    }
    std::vector<FloatPixel> row(4, FloatPixel{0, 0, 0, 1.0f});
    // Rewrites row 2 alone after block row 0 has already been encoded.
    ASSERT_EQ(codec->WriteRow(2, 0, row.data()), CONVERT_OK);
    codec.reset();  // the lone rewritten row is merged in here
    const std::vector<FloatPixel> out = ReadAll(s.desc);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(out[4 * y].w, y == 2 ? 1.0f : y / 15.0f) << y;
}

TEST_F(BlockCodecTest, SecondFullPassEncodesTheNewPixelsOnce) {
    // Writing a picture again through the same codec gives the bytes a fresh
    // codec gives for it: the block rows are not re-encoded row by row from
    // their own decoded, already lossy, content.
    constexpr std::uint32_t kSize = 8;
    std::vector<FloatPixel> first(kSize * kSize), second(kSize * kSize);
    for (std::uint32_t i = 0; i < kSize * kSize; ++i) {
        first[i] = {0.1f, 0.9f, 0.3f, 1.0f};
        second[i] = {(i % 8) / 7.0f, (i / 8) / 7.0f, 0.5f, 0.2f + 0.1f * (i % 5)};
    }
    BlockSurface fresh(kInterpolatedColor, kSize, kSize), reused(kInterpolatedColor, kSize, kSize);
    // The reference surface is written once with the second picture only.
    WriteAll(fresh.desc, second);
    auto codec = reused.Codec();
    ASSERT_NE(codec, nullptr);
    for (const auto* picture : {&first, &second}) {
        // Each picture is written through a copy, so the codec cannot depend on the caller's
        // buffer staying unchanged.
        std::vector<FloatPixel> copy = *picture;
        for (std::uint32_t y = 0; y < kSize; ++y) ASSERT_EQ(codec->WriteRow(y, 0, copy.data() + y * kSize), CONVERT_OK);
    }
    codec.reset();
    EXPECT_EQ(reused.bytes, fresh.bytes);
}

TEST_F(BlockCodecTest, SlicesAreSeparate) {
    BlockSurface s(kExplicitOnly, 4, 4, 2);
    auto codec = s.Codec();
    ASSERT_NE(codec, nullptr);
    for (std::uint32_t z = 0; z < 2; ++z) {
        for (std::uint32_t y = 0; y < 4; ++y) {
            std::vector<FloatPixel> row(4, FloatPixel{0, 0, 0, (z * 4 + y) / 15.0f});
            ASSERT_EQ(codec->WriteRow(y, z, row.data()), CONVERT_OK);
        }
    }
    for (std::uint32_t z = 0; z < 2; ++z) {
        for (std::uint32_t y = 0; y < 4; ++y) {
            std::vector<FloatPixel> row(4);
            ASSERT_EQ(codec->ReadRow(y, z, row.data()), CONVERT_OK);
            // Texel 3 of row y in slice z should have code z * 4 + y, so the slices must not share
            // storage.
            EXPECT_EQ(row[3].w, (z * 4 + y) / 15.0f) << z << "," << y;
        }
    }
    std::vector<FloatPixel> row(4);
    // Slice 2 and row 4 lie outside a 4 x 4 surface with 2 slices, so both calls are refused.
    EXPECT_EQ(codec->ReadRow(0, 2, row.data()), CONVERT_E_INVALIDARG);
    EXPECT_EQ(codec->WriteRow(4, 0, row.data()), CONVERT_E_INVALIDARG);
}

TEST_F(BlockCodecTest, FailedAllocationsTouchNothingAndLeakNothing) {
    const std::int64_t baseline = ConversionAllocOutstanding();
    BlockSurface s(kColor, 8, 8);
    {
        auto codec = s.Codec();
        ASSERT_NE(codec, nullptr);
        std::vector<FloatPixel> row(8, FloatPixel{1, 1, 1, 1});
        // Each WriteRow is made to fail at a different allocation and must return out of memory;
        // setting 0 turns allocation failures off again.
        for (std::uint32_t n : {1u, 2u}) {  // the write table, then the block row's buffer
            SetConversionAllocFailure(n);
            EXPECT_EQ(codec->WriteRow(0, 0, row.data()), CONVERT_E_OUTOFMEMORY) << n;
            SetConversionAllocFailure(0);
        }
        SetConversionAllocFailure(1);
        EXPECT_EQ(codec->ReadRow(0, 0, row.data()), CONVERT_E_OUTOFMEMORY);
        SetConversionAllocFailure(0);
        // Once memory is back, the codec works.
        for (std::uint32_t y = 0; y < 8; ++y) ASSERT_EQ(codec->WriteRow(y, 0, row.data()), CONVERT_OK);
        ASSERT_EQ(codec->ReadRow(5, 0, row.data()), CONVERT_OK);
        EXPECT_EQ(row[7].x, 1.0f);
    }
    // Every allocation made inside the block has been freed by the time the codec goes out of
    // scope.
    EXPECT_EQ(ConversionAllocOutstanding(), baseline);
    // Four colour blocks with white endpoints 0xFFFF, 0xFFFF and zero indices give 4 x 4 = 16
    // bytes of 0xFF.
    EXPECT_EQ(std::count(s.bytes.begin(), s.bytes.end(), 0xFF), 16) << "both block rows written white";
}

// A smooth picture: each channel a sum of two low-frequency waves with
// random phases.
std::vector<FloatPixel> SmoothPicture(std::uint32_t size, std::uint32_t seed) {
    // A fixed seed makes each picture the same on every run.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> phase(0.0f, 6.2831853f), freq(0.02f, 0.12f);
    float p[4][4], f[4][4];
    for (auto& c : p)
        for (float& v : c) v = phase(rng);
    for (auto& c : f)
        for (float& v : c) v = freq(rng);
    std::vector<FloatPixel> pixels(static_cast<std::size_t>(size) * size);
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            float c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = 0.5f + 0.25f * std::sin(x * f[k][0] + p[k][0]) * std::cos(y * f[k][1] + p[k][1]) +
                       0.2f * std::sin((x + y) * f[k][2] + p[k][2]);
            pixels[y * size + x] = {c[0], c[1], c[2], c[3]};
        }
    }
    return pixels;
}

TEST_F(BlockCodecTest, SmoothPicturesComeBackWithinSixCodesPerChannel) {
    constexpr std::uint32_t kSize = 64;
    const struct {
        std::uint32_t format;
        bool alpha;  // alpha is stored (not one-bit)
        bool dither;
    } cases[] = {
        {kColor, false, false},         {kColor, false, true},
        {kExplicitColor, true, false},  {kInterpolatedColor, true, false},
        {kInterpolatedColor, true, true}, {kInterpolatedOnly, true, false},
    };
    for (const auto& c : cases) {
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(::testing::Message() << std::hex << c.format << std::dec << " seed " << seed
                                              << (c.dither ? " dithered" : ""));
            std::vector<FloatPixel> pixels = SmoothPicture(kSize, seed);
            if (c.format == kColor)
                for (FloatPixel& p : pixels) p.w = 1.0f;
            BlockSurface s(c.format, kSize, kSize);
            s.desc.orderedDither = c.dither;
            WriteAll(s.desc, pixels);
            const std::vector<FloatPixel> out = ReadAll(s.desc);
            ASSERT_EQ(out.size(), pixels.size());
            double error[4] = {};
            for (std::size_t i = 0; i < out.size(); ++i)
                for (int k = 0; k < 4; ++k) error[k] += std::fabs(Component(out[i], k) - Component(pixels[i], k)) * 255.0;
            // The alpha-only format checks channel 3 alone; formats without stored alpha check
            // channels 0 to 2.
            const int first = c.format == kInterpolatedOnly ? 3 : 0;
            const int last = c.alpha ? 4 : 3;
            // Mean absolute error per channel, in codes of 255, must stay below 6.
            for (int k = first; k < last; ++k) EXPECT_LT(error[k] / out.size(), 6.0) << "channel " << k;
        }
    }
}

TEST_F(BlockCodecTest, ColourEndpointsFollowTheDiagonalThePointsLieOn) {
    // Points along a line where blue falls as red rises: the endpoints must
    // run against each other in z.
    std::vector<BlockPixelCodec::Vec3> points(16);
    for (int i = 0; i < 16; ++i) {
        const float t = i / 15.0f;
        // Red rises from 0 to 0.297037 while blue falls from 0.100783 to 0, and green stays at
        // 0.5.
        points[i] = {0.297037f * t, 0.5f, 0.100783f * (1.0f - t)};
    }
    BlockPixelCodec::Vec3 x, y;
    BlockPixelCodec::OptimizeColorEndpoints(points.data(), 4, x, y);
    // A negative product means red and blue change in opposite directions from one endpoint to the
    // other.
    EXPECT_LT((x.x - y.x) * (x.z - y.z), 0.0f);
    // Least squares over four steps pulls the ends in a little.
    EXPECT_NEAR(x.x, 0.0f, 0.03f);
    EXPECT_NEAR(y.x, 0.297037f, 0.03f);
}

}  // namespace
}  // namespace tesk
