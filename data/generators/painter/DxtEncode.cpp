/*
 * Compresses an RGBA image into DXT1 or DXT5 blocks. EncodeDxt walks the picture in 4 x 4 blocks,
 * repeating edge pixels where the picture ends, and passes each block to the colour encoder; for
 * DXT5 the alpha encoder runs first. The colour encoder takes two 5:6:5 endpoints from the block's
 * per-channel extremes and maps each pixel to the nearest of four palette entries. The alpha
 * encoder does the same with eight levels between the lowest and highest alpha.
 */
#include "data/generators/painter/DxtEncode.h"

#include <algorithm>
#include <cstring>

namespace painter {

namespace {

// Rounds each 8-bit channel to 5, 6 and 5 bits; for example, red 200 gives (200*31+127)/255 = 24.
std::uint16_t To565(int r, int g, int b) {
    return static_cast<std::uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}

// Widens each channel back to 8 bits by repeating its top bits in the low ones, so 31 becomes 255
// and 0 stays 0.
void From565(std::uint16_t c, int* rgb) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

void EncodeColourBlock(const std::uint8_t pixels[16][4], std::uint8_t* out) {
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    double mean[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min<int>(lo[c], pixels[i][c]);
            hi[c] = std::max<int>(hi[c], pixels[i][c]);
            mean[c] += pixels[i][c] / 16.0;
        }
    // Run green and blue against red the way the block's colours do.
    for (int c = 1; c < 3; ++c) {
        double cov = 0;
        for (int i = 0; i < 16; ++i) cov += (pixels[i][0] - mean[0]) * (pixels[i][c] - mean[c]);
        // A negative covariance means the channel falls as red rises, so its extremes swap and the
        // endpoints follow the block's diagonal instead of the box's corners.
        if (cov < 0) std::swap(lo[c], hi[c]);
    }
    std::uint16_t c0 = To565(hi[0], hi[1], hi[2]), c1 = To565(lo[0], lo[1], lo[2]);
    // With c0 greater than c1, a decoder uses the four-colour mode with two blended entries.
    if (c0 < c1) std::swap(c0, c1);
    int palette[4][3];
    From565(c0, palette[0]);
    From565(c1, palette[1]);
    for (int c = 0; c < 3; ++c) {
        palette[2][c] = (2 * palette[0][c] + palette[1][c] + 1) / 3;
        palette[3][c] = (palette[0][c] + 2 * palette[1][c] + 1) / 3;
    }
    std::uint32_t bits = 0;
    // When both endpoints are equal, every index stays 0 and every pixel decodes to c0.
    if (c0 != c1) {
        for (int i = 0; i < 16; ++i) {
            int best = 0, bestError = 1 << 30;
            for (int k = 0; k < 4; ++k) {
                int e = 0;
                for (int c = 0; c < 3; ++c) e += (pixels[i][c] - palette[k][c]) * (pixels[i][c] - palette[k][c]);
                if (e < bestError) bestError = e, best = k;
            }
            // Two bits per pixel, pixel 0 in the lowest bits, row by row.
            bits |= static_cast<std::uint32_t>(best) << (2 * i);
        }
    }
    out[0] = static_cast<std::uint8_t>(c0 & 0xFF), out[1] = static_cast<std::uint8_t>(c0 >> 8);
    out[2] = static_cast<std::uint8_t>(c1 & 0xFF), out[3] = static_cast<std::uint8_t>(c1 >> 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void EncodeAlphaBlock(const std::uint8_t pixels[16][4], std::uint8_t* out) {
    int lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) lo = std::min<int>(lo, pixels[i][3]), hi = std::max<int>(hi, pixels[i][3]);
    out[0] = static_cast<std::uint8_t>(hi);
    out[1] = static_cast<std::uint8_t>(lo);
    // Entries 0 and 1 are the endpoints and the six after them step from hi to lo; for hi 255 and
    // lo 0, values[2] = (6*255+3)/7 = 219.
    int values[8] = {hi, lo};
    for (int i = 1; i < 7; ++i) values[i + 1] = ((7 - i) * hi + i * lo + 3) / 7;
    std::uint64_t bits = 0;
    if (hi != lo) {
        for (int i = 0; i < 16; ++i) {
            int best = 0, bestError = 1 << 30;
            for (int k = 0; k < 8; ++k) {
                const int e = std::abs(pixels[i][3] - values[k]);
                if (e < bestError) bestError = e, best = k;
            }
            // Three bits per pixel make 48 bits in all, written out as six bytes.
            bits |= static_cast<std::uint64_t>(best) << (3 * i);
        }
    }
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

tesk::ImageData EncodeDxt(const tesk::ImageData& rgba, bool dxt5) {
    const int w = rgba.GetWidth(), h = rgba.GetHeight();
    // Rounds up, so a picture 10 pixels wide needs 3 block columns.
    const int blocksWide = (w + 3) / 4, blocksHigh = (h + 3) / 4;
    const std::size_t blockBytes = dxt5 ? 16 : 8;
    tesk::ImageData out;
    std::uint8_t* p = out.Allocate(blockBytes * blocksWide * blocksHigh, dxt5 ? tesk::IMAGE_DATA_DXT5 : tesk::IMAGE_DATA_DXT1,
                                   rgba.GetWidth(), rgba.GetHeight());
    // A failed allocation or input that is not RGBA ends here, returning out without encoding any
    // block.
    if (!p || rgba.GetDataType() != tesk::IMAGE_DATA_RGBA) return out;
    const std::uint8_t* src = rgba.GetPixels().data();
    std::uint8_t block[16][4];
    for (int by = 0; by < blocksHigh; ++by)
        for (int bx = 0; bx < blocksWide; ++bx) {
            for (int i = 0; i < 16; ++i) {
                // Clamping repeats the last column or row; at width 10, block column 2 reads x 8,
                // 9, 9, 9.
                const int x = std::min(w - 1, bx * 4 + i % 4), y = std::min(h - 1, by * 4 + i / 4);
                std::memcpy(block[i], src + (static_cast<std::size_t>(y) * w + x) * 4, 4);
            }
            if (dxt5) {
                EncodeAlphaBlock(block, p);
                // In DXT5 the eight alpha bytes come first, then the eight colour bytes.
                EncodeColourBlock(block, p + 8);
            } else {
                EncodeColourBlock(block, p);
            }
            p += blockBytes;
        }
    return out;
}

}  // namespace painter
