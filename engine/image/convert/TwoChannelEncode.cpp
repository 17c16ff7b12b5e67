/*
 * Encodes 4 x 4 blocks of (x, y) float pairs into two block layouts. ForEachBlock splits each
 * pixel into xs and ys, works out how many columns and rows of the block are real, and hands all
 * this to an encoder lambda. EncodeAlphaBlock takes its endpoints from the minimum and maximum of
 * the real pixels and gives each of the sixteen pixels the nearest of eight palette values.
 * EncodeTwoChannelBlock fits a line through the real pixels and places its endpoints at the
 * extreme projections. Each pixel then takes the nearest of four points. EncodeTwoAlphaBlocks
 * writes one alpha block for x and one for y, 16 bytes in all, and EncodeTwoChannelBlocks writes
 * one 8-byte block.
 */
#include "engine/image/convert/TwoChannelEncode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesk {

namespace {

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN gives 0

// An 8-bit endpoint of a value in [0, 1]: truncate(v x 255 + 0.5).
int Round255(float v) { return static_cast<int>(v * 255.0f + 0.5f); }

// Pixel i lies in column i % 4 and row i / 4. For example, i = 6 is column 2 of row 1, which is
// invalid when only 2 columns are real.
bool Valid(int i, std::uint32_t columns, std::uint32_t rows) {
    return static_cast<std::uint32_t>(i % 4) < columns && static_cast<std::uint32_t>(i / 4) < rows;
}

// Writes the low 24 bits least significant byte first, which holds eight 3-bit indices.
void Store24(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
}

// Runs `encode` over every block of the area: it gets the block, the x and
// y values of its 16 pixels and its valid columns and rows.
template <typename Encode>
void ForEachBlock(std::uint32_t width, std::uint32_t height, const void* pixels, std::uint32_t pitch,
                  std::uint8_t* blocks, std::uint32_t blockBytes, std::uint32_t stride, std::uint32_t missingColumns,
                  std::uint32_t missingRows, Encode encode) {
    // Integer division drops any width or height that is not a multiple of 4.
    const std::uint32_t across = width / 4, down = height / 4;
    const auto* base = static_cast<const std::uint8_t*>(pixels);
    for (std::uint32_t by = 0; by < down; ++by) {
        // Each block row starts stride blocks after the previous one, so the output may be wider
        // than `across` blocks.
        std::uint8_t* out = blocks + static_cast<std::size_t>(by) * stride * blockBytes;
        // Only the last block row loses rows. A missing count of 4 or more leaves no real rows,
        // and the encoders then treat the block as empty.
        const std::uint32_t rows = by + 1 == down ? 4 - std::min(missingRows, 4u) : 4;
        for (std::uint32_t bx = 0; bx < across; ++bx, out += blockBytes) {
            const std::uint32_t columns = bx + 1 == across ? 4 - std::min(missingColumns, 4u) : 4;
            float xs[16], ys[16];
            for (std::uint32_t r = 0; r < 4; ++r) {
                // Pixels are 8 bytes, a float x followed by a float y, so block bx starts bx * 32
                // bytes into the row.
                const std::uint8_t* row = base + static_cast<std::size_t>(by * 4 + r) * pitch + static_cast<std::size_t>(bx) * 4 * 8;
                for (std::uint32_t c = 0; c < 4; ++c) {
                    // memcpy reads the floats without assuming the source is aligned for float.
                    std::memcpy(&xs[r * 4 + c], row + c * 8, 4);
                    std::memcpy(&ys[r * 4 + c], row + c * 8 + 4, 4);
                }
            }
            encode(out, xs, ys, columns, rows);
        }
    }
}

}  // namespace

void EncodeAlphaBlock(std::uint8_t* out, const float* values, std::uint32_t columns, std::uint32_t rows) {
    // lo and hi start out reversed. The first real pixel replaces both, so they always come from
    // real pixels.
    float lo = 1.0f, hi = 0.0f;
    bool any = false;
    for (int i = 0; i < 16; ++i) {
        if (!Valid(i, columns, rows)) continue;
        const float v = Clamp01(values[i]);
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    // With no real pixels, both endpoints are 0.
    if (!any) lo = hi = 0.0f;
    int L = Round255(lo), H = Round255(hi);
    // When rounding merges the endpoints, they are pulled apart by ceiling and truncation. For lo
    // = hi = 0.5, 127.5 becomes H = 128 and L = 127.
    if (L == H) {
        H = std::min(static_cast<int>(std::ceil(hi * 255.0f)), 255);
        L = static_cast<int>(lo * 255.0f);
    }
    int a0 = std::max(L, H), a1 = std::min(L, H);
    // Still equal (for 0 or 255), so they are moved one apart. a0 is then always greater than a1,
    // which selects the eight-value palette.
    if (a0 == a1) {
        if (a0 < 255) a0 = a0 + 1;
        else a1 = a1 - 1;
    }
    // Palette in units of 1/65535: a * 257 maps a byte to 0-65535, and the six inner entries blend
    // a0 into a1 with weights that sum to 256.
    const float palette[8] = {
            a0 * 257.0f,           a1 * 257.0f,           216.0f * a0 + 40.0f * a1,  184.0f * a0 + 72.0f * a1,
            144.0f * a0 + 112.0f * a1, 112.0f * a0 + 144.0f * a1, 72.0f * a0 + 184.0f * a1, 40.0f * a0 + 216.0f * a1,
    };
    std::uint32_t words[2] = {0, 0};
    for (int i = 0; i < 16; ++i) {
        const float v = Clamp01(values[i]);
        int best = 0;
        float bestDistance = 0.0f;
        for (int k = 0; k < 8; ++k) {
            // The constant scales the palette back to 0 to 1. Invalid pixels are clamped and
            // indexed too.
            const float d = v - palette[k] * 0.000015259022f;
            // On a tie the lower index wins, because only a strictly smaller distance replaces the
            // best.
            if (k == 0 || d * d < bestDistance) {
                best = k;
                bestDistance = d * d;
            }
        }
        // Pixels 0-7 fill words[0] and pixels 8-15 fill words[1], 3 bits each: pixel 9 goes to
        // bits 3-5 of words[1].
        words[i / 8] |= static_cast<std::uint32_t>(best) << (3 * (i % 8));
    }
    // Layout: a0, a1, then the two 24-bit index groups at bytes 2-4 and 5-7.
    out[0] = static_cast<std::uint8_t>(a0);
    out[1] = static_cast<std::uint8_t>(a1);
    Store24(out + 2, words[0]);
    Store24(out + 5, words[1]);
}

void EncodeTwoChannelBlock(std::uint8_t* out, const float* y, const float* x, std::uint32_t columns,
                           std::uint32_t rows) {
    float px[16], py[16];
    int valid = 0;
    double sumX = 0, sumY = 0;
    for (int i = 0; i < 16; ++i) {
        // All sixteen are clamped, because every pixel is given an index later. Only the real
        // pixels add to the means.
        px[i] = Clamp01(x[i]);
        py[i] = Clamp01(y[i]);
        if (!Valid(i, columns, rows)) continue;
        sumX += px[i];
        sumY += py[i];
        ++valid;
    }
    // The line runs through the mean of the pixels that exist: a partial
    // edge block averages over its own pixels, not over all sixteen.
    const double mx = valid ? sumX / valid : 0.0, my = valid ? sumY / valid : 0.0;
    // Covariance sums of the real pixels about their mean.
    double sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < 16; ++i) {
        if (!Valid(i, columns, rows)) continue;
        const double dx = px[i] - mx, dy = py[i] - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    double axis[2][2] = {{1, 0}, {0, 1}};  // (x, y)
    // With no correlation, the two coordinate axes serve as the candidate directions.
    if (std::fabs(sxy) >= 1e-20) {
        // A direction (k, 1) of the covariance matrix satisfies k^2 + t k - 1 = 0. Its two roots,
        // (r - t) / 2 and (-r - t) / 2, multiply to -1, so the two directions are perpendicular.
        const double t = (syy - sxx) / sxy;
        const double r = std::sqrt(t * t + 4);
        const double k[2] = {(r - t) / 2, (-r - t) / 2};
        for (int a = 0; a < 2; ++a) {
            const double n = std::sqrt(k[a] * k[a] + 1);
            axis[a][0] = k[a] / n;
            axis[a][1] = 1 / n;
        }
    }
    // Sum of squared distances of the real pixels from the line through the mean along each
    // direction.
    double residual[2] = {0, 0};
    for (int a = 0; a < 2; ++a) {
        for (int i = 0; i < 16; ++i) {
            if (!Valid(i, columns, rows)) continue;
            const double dx = px[i] - mx, dy = py[i] - my;
            const double t = dx * axis[a][0] + dy * axis[a][1];
            const double ex = dx - t * axis[a][0], ey = dy - t * axis[a][1];
            residual[a] += ex * ex + ey * ey;
        }
    }
    // Picks the direction the points lie closest to; on a tie, axis 0 is used.
    const int use = residual[1] < residual[0] ? 1 : 0;
    double tmin = 0, tmax = 0;
    bool first = true;
    // Range of the real pixels' projections on the chosen line; tmin and tmax become the
    // endpoints.
    for (int i = 0; i < 16; ++i) {
        if (!Valid(i, columns, rows)) continue;
        const double t = (px[i] - mx) * axis[use][0] + (py[i] - my) * axis[use][1];
        tmin = first ? t : std::min(tmin, t);
        tmax = first ? t : std::max(tmax, t);
        first = false;
    }
    // Endpoint channel c: the point on the line at t, rounded to 0-255 and clamped, because the
    // line can leave the unit square.
    const auto endpoint = [&](double t, int c) {
        const double v = (c == 0 ? mx : my) + t * axis[use][c];
        return std::clamp(Round255(static_cast<float>(v)), 0, 255);
    };
    int P[2] = {endpoint(tmin, 0), endpoint(tmin, 1)};
    int Q[2] = {endpoint(tmax, 0), endpoint(tmax, 1)};
    // The endpoint with the larger y comes first; if the y values are equal, the one with the
    // larger or equal x comes first.
    const bool pFirst = P[1] > Q[1] || (P[1] == Q[1] && P[0] >= Q[0]);
    int A[2] = {pFirst ? P[0] : Q[0], pFirst ? P[1] : Q[1]};
    int B[2] = {pFirst ? Q[0] : P[0], pFirst ? Q[1] : P[1]};
    // Equal endpoints are split, y first and then x: A moves up by one, or B moves down when A is
    // already 255. For example, (128, 128) for both becomes A = (129, 129) and B = (128, 128).
    if (A[0] == B[0] && A[1] == B[1]) {
        for (int c : {1, 0}) {
            if (A[c] > 254) B[c] = A[c] - 1;
            else A[c] = A[c] + 1;
        }
    }
    // Four points in units of 1/65535: the two endpoints, then blends of them weighted 168:88 and
    // 88:168.
    float palette[4][2];
    for (int c = 0; c < 2; ++c) {
        palette[0][c] = A[c] * 257.0f;
        palette[1][c] = B[c] * 257.0f;
        palette[2][c] = 168.0f * A[c] + 88.0f * B[c];
        palette[3][c] = 88.0f * A[c] + 168.0f * B[c];
    }
    std::uint32_t word = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        float bestDistance = 0.0f;
        for (int k = 0; k < 4; ++k) {
            // Distance is squared Euclidean distance in the plane; on a tie the lower index wins.
            const float dx = px[i] - palette[k][0] / 65535.0f, dy = py[i] - palette[k][1] / 65535.0f;
            const float d = dx * dx + dy * dy;
            if (k == 0 || d < bestDistance) {
                best = k;
                bestDistance = d;
            }
        }
        // Pixel i takes bits 2i and 2i + 1, so pixel 15 fills the top two bits.
        word |= static_cast<std::uint32_t>(best) << (2 * i);
    }
    const auto store16 = [](std::uint8_t* p, int v) {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    };
    // Each endpoint is stored as a 16-bit word with x in the high byte, least significant byte
    // first, so y comes first in memory.
    store16(out, (A[0] << 8) | A[1]);
    store16(out + 2, (B[0] << 8) | B[1]);
    for (int b = 0; b < 4; ++b) out[4 + b] = static_cast<std::uint8_t>(word >> (8 * b));
}

void EncodeTwoAlphaBlocks(std::uint32_t width, std::uint32_t height, const void* pixels, std::uint32_t pitch,
                          std::uint8_t* blocks, std::uint32_t stride, std::uint32_t missingColumns,
                          std::uint32_t missingRows) {
    // The x block takes bytes 0-7 and the y block bytes 8-15 of each 16-byte block.
    ForEachBlock(width, height, pixels, pitch, blocks, 16, stride, missingColumns, missingRows,
                 [](std::uint8_t* out, const float* xs, const float* ys, std::uint32_t columns, std::uint32_t rows) {
                     EncodeAlphaBlock(out, xs, columns, rows);
                     EncodeAlphaBlock(out + 8, ys, columns, rows);
                 });
}

void EncodeTwoChannelBlocks(std::uint32_t width, std::uint32_t height, const void* pixels, std::uint32_t pitch,
                            std::uint8_t* blocks, std::uint32_t stride, std::uint32_t missingColumns,
                            std::uint32_t missingRows) {
    ForEachBlock(width, height, pixels, pitch, blocks, 8, stride, missingColumns, missingRows,
                 [](std::uint8_t* out, const float* xs, const float* ys, std::uint32_t columns, std::uint32_t rows) {
                     // Swaps the arguments to match EncodeTwoChannelBlock's (y, x) parameter
                     // order.
                     EncodeTwoChannelBlock(out, ys, xs, columns, rows);
                 });
}

}  // namespace tesk
