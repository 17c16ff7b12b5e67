/*
 * Turns DXT block data into RGBA. DecodeDxt walks the block grid row by row and hands each block
 * to DecodeDxtBlock. It then copies the 16 pixels it gets back into the picture, cutting edge
 * blocks at the picture's border. DecodeDxtBlock picks the layout from the block size: 8-byte
 * blocks are colour only, while 16-byte blocks hold 8 alpha bytes followed by 8 colour bytes.
 * DecodeColours decodes the colour half through a four-entry palette of 565 colours that Expand565
 * widens to 8 bits a channel.
 */
#include "engine/image/DxtDecode.h"

#include <cstring>

namespace tesk {

namespace {

// Widens 5- and 6-bit channels to 8 bits by repeating their top bits in the low bits, so 0 stays 0
// and the maximum reaches 255: red 31 gives 248 | 7 = 255, green 63 gives 252 | 3 = 255.
void Expand565(std::uint16_t c, std::uint8_t* rgb) {
    const unsigned r = (c >> 11) & 31u, g = (c >> 5) & 63u, b = c & 31u;
    rgb[0] = static_cast<std::uint8_t>((r << 3) | (r >> 2));
    rgb[1] = static_cast<std::uint8_t>((g << 2) | (g >> 4));
    rgb[2] = static_cast<std::uint8_t>((b << 3) | (b >> 2));
}

// The colour half of a block (8 bytes); `fourColours` forces the four-colour
// mode that DXT3 and DXT5 always use.
void DecodeColours(const std::uint8_t* p, bool fourColours, std::uint8_t out[64]) {
    const std::uint16_t c0 = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    const std::uint16_t c1 = static_cast<std::uint16_t>(p[2] | (p[3] << 8));
    std::uint8_t palette[4][4] = {};
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    palette[0][3] = palette[1][3] = 255;
    // The order of the two end colours chooses the mode: c0 > c1 gives four opaque colours,
    // otherwise three colours and transparent black. With channel values 255 and 0 the two blended
    // entries are 170 and 85, and the three-colour midpoint is 127.
    if (fourColours || c0 > c1) {
        for (int i = 0; i < 3; ++i) {
            palette[2][i] = static_cast<std::uint8_t>((2 * palette[0][i] + palette[1][i] + 1) / 3);
            palette[3][i] = static_cast<std::uint8_t>((palette[0][i] + 2 * palette[1][i] + 1) / 3);
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        for (int i = 0; i < 3; ++i) palette[2][i] = static_cast<std::uint8_t>((palette[0][i] + palette[1][i]) / 2);
        palette[2][3] = 255;
        // palette[3] stays transparent black.
    }
    // Two index bits a pixel, with pixel 0 in the lowest bits of byte 4 and pixels in rows of four
    // from the top left.
    const std::uint32_t bits = static_cast<std::uint32_t>(p[4]) | (static_cast<std::uint32_t>(p[5]) << 8) |
                               (static_cast<std::uint32_t>(p[6]) << 16) | (static_cast<std::uint32_t>(p[7]) << 24);
    for (int i = 0; i < 16; ++i) std::memcpy(out + 4 * i, palette[(bits >> (2 * i)) & 3u], 4);
}

}  // namespace

void DecodeDxtBlock(const std::uint8_t* block, ImageDataType type, std::uint8_t out[64]) {
    if (BlockBytes(type) == 8) {
        DecodeColours(block, false, out);
        return;
    }
    // In 16-byte blocks the colour half comes second, after the 8 alpha bytes.
    DecodeColours(block + 8, true, out);
    if (type == IMAGE_DATA_DXT3 || type == IMAGE_DATA_DXT3_TILED) {
        for (int i = 0; i < 16; ++i) {
            // Two 4-bit alphas a byte, the even pixel in the low nibble; multiplying by 17 maps 15
            // to 255 and 8 to 136.
            const unsigned a = (block[i / 2] >> (4 * (i % 2))) & 15u;
            out[4 * i + 3] = static_cast<std::uint8_t>(a * 17);
        }
        return;
    }
    std::uint8_t alpha[8];
    alpha[0] = block[0];
    alpha[1] = block[1];
    // As with colours, the order of the two alpha end points chooses the mode: six blended values,
    // or four blended values plus fixed 0 and 255. For 255 and 0 the first blended value is (6 *
    // 255 + 3) / 7 = 219.
    if (alpha[0] > alpha[1]) {
        for (int i = 1; i < 7; ++i) alpha[i + 1] = static_cast<std::uint8_t>(((7 - i) * alpha[0] + i * alpha[1] + 3) / 7);
    } else {
        for (int i = 1; i < 5; ++i) alpha[i + 1] = static_cast<std::uint8_t>(((5 - i) * alpha[0] + i * alpha[1] + 2) / 5);
        alpha[6] = 0;
        alpha[7] = 255;
    }
    std::uint64_t bits = 0;
    // The 48 index bits in bytes 2 to 7 give three bits a pixel, pixel 0 lowest.
    for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[4 * i + 3] = alpha[(bits >> (3 * i)) & 7u];
}

std::vector<std::uint8_t> DecodeDxt(const std::uint8_t* blocks, std::size_t size, ImageDataType type,
                                    std::uint32_t width, std::uint32_t height) {
    const std::size_t blockBytes = BlockBytes(type);
    if (blockBytes == 0) return {};
    // The buffer starts zeroed, so the pixels of blocks beyond the data's end stay transparent
    // black when the loop returns early.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
    // Rounding up covers partial blocks: a width of 6 needs 2 blocks across, and the second
    // contributes only its first two columns.
    const std::uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    std::uint8_t pixels[64];
    for (std::uint32_t by = 0; by < blocksHigh; ++by) {
        for (std::uint32_t bx = 0; bx < blocksWide; ++bx) {
            const std::size_t at = (static_cast<std::size_t>(by) * blocksWide + bx) * blockBytes;
            if (at + blockBytes > size) return rgba;
            DecodeDxtBlock(blocks + at, type, pixels);
            for (std::uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                for (std::uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                    std::memcpy(&rgba[((static_cast<std::size_t>(by) * 4 + y) * width + bx * 4 + x) * 4],
                                pixels + (y * 4 + x) * 4, 4);
        }
    }
    return rgba;
}

}  // namespace tesk
