/*
 * Decodes a cursor file held in memory into one top-down RGBA picture with a hot spot.
 * DecodeCursorFile checks the 6-byte header, made of two little-endian 16-bit fields that must be
 * 0 and 2 followed by the picture count. It then walks the 16-byte directory entries, handing each
 * entry's offset and size to DecodeBitmap. The first picture that decodes is kept, with its hot
 * spot clamped inside the picture. DecodeBitmap reads the bitmap header, palette, colour rows and
 * mask, and checks every read against the bytes present.
 */
#include "compat/win32/CursorFile.h"

#include <algorithm>

namespace tesk {

namespace {

constexpr int kMaxSide = 256;

// Little-endian reads; callers must make sure the bytes exist.
std::uint32_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8);
}
std::uint32_t U32(const std::string& b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

// Stores the reason when asked and always returns false, so callers can return its result
// directly.
bool Fail(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

// One picture: a BITMAPINFOHEADER at `offset`, `size` bytes in all.
bool DecodeBitmap(const std::string& bytes, std::size_t offset, std::size_t size, CursorPicture& out,
                  std::string* why) {
    // Written as size > bytes.size() - offset, after offset is checked, so huge offsets or sizes
    // cannot wrap the sum.
    if (size < 40 || offset > bytes.size() || size > bytes.size() - offset)
        return Fail(why, "a picture lies outside the file");
    if (bytes.compare(offset, 4, "\x89PNG") == 0) return Fail(why, "PNG pictures inside cursor files are not read");
    const std::uint32_t headerSize = U32(bytes, offset);
    const std::int32_t width = static_cast<std::int32_t>(U32(bytes, offset + 4));
    // The height field covers the colour rows and the mask together, so a 32 x 32 picture stores
    // 64 and the value must be even.
    const std::int32_t doubleHeight = static_cast<std::int32_t>(U32(bytes, offset + 8));
    const std::uint32_t bits = U16(bytes, offset + 14);
    const std::uint32_t compression = U32(bytes, offset + 16);
    std::uint32_t colours = U32(bytes, offset + 32);
    if (headerSize < 40 || headerSize > size) return Fail(why, "bad picture header");
    if (width <= 0 || width > kMaxSide || doubleHeight <= 0 || doubleHeight % 2 != 0 || doubleHeight / 2 > kMaxSide)
        return Fail(why, "bad picture size");
    if (compression != 0) return Fail(why, "compressed pictures are not read");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return Fail(why, "bad bit count");
    const int w = width, h = doubleHeight / 2;
    if (bits <= 8) {
        // Palette entries are four bytes each; a count of 0, or one above 2^bits, means the full
        // 2^bits, so 4 bits give 16 entries. Pictures of 24 and 32 bits have no palette.
        if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
    } else {
        colours = 0;
    }
    const std::size_t paletteAt = offset + headerSize;
    // Rows are padded to four bytes: width 20 at 4 bits is 80 bits, rounded up to 96, so 12 bytes;
    // the one-bit mask of width 20 takes 4 bytes a row.
    const std::size_t colourStride = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
    const std::size_t colourAt = paletteAt + colours * 4;
    const std::size_t maskAt = colourAt + colourStride * h;
    const std::size_t end = maskAt + maskStride * h;
    // With sides of at most 256 and at most 256 palette entries these sums stay small, and keeping
    // end within offset + size keeps every later read inside the bytes.
    if (end > offset + size) return Fail(why, "a picture is cut off");

    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    bool anyAlpha = false;
    for (int row = 0; row < h; ++row) {
        const std::size_t source = colourAt + colourStride * (h - 1 - row);   // bottom row first
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &out.rgba[(static_cast<std::size_t>(row) * w + x) * 4];
            std::uint32_t b = 0, g = 0, r = 0, a = 255;
            if (bits == 32 || bits == 24) {
                const std::size_t at = source + static_cast<std::size_t>(x) * (bits / 8);
                b = static_cast<std::uint8_t>(bytes[at]);
                g = static_cast<std::uint8_t>(bytes[at + 1]);
                r = static_cast<std::uint8_t>(bytes[at + 2]);
                if (bits == 32) {
                    a = static_cast<std::uint8_t>(bytes[at + 3]);
                    // Only a 32-bit picture with at least one nonzero alpha counts as carrying its
                    // own alpha; a picture whose alpha is all zero falls back to the mask.
                    anyAlpha = anyAlpha || a != 0;
                }
            } else {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                const std::uint8_t byte = static_cast<std::uint8_t>(bytes[source + bit / 8]);
                // Pixels are packed from the high bits: at 4 bits, x = 0 takes the high nibble
                // (shift 4) and x = 1 the low one (shift 0). An index past the palette leaves the
                // pixel black.
                const std::uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index < colours) {
                    b = static_cast<std::uint8_t>(bytes[paletteAt + index * 4]);
                    g = static_cast<std::uint8_t>(bytes[paletteAt + index * 4 + 1]);
                    r = static_cast<std::uint8_t>(bytes[paletteAt + index * 4 + 2]);
                }
            }
            p[0] = static_cast<std::uint8_t>(r);
            p[1] = static_cast<std::uint8_t>(g);
            p[2] = static_cast<std::uint8_t>(b);
            p[3] = static_cast<std::uint8_t>(a);
        }
    }
    // The mask makes pixels transparent, unless 32-bit pixels bring their own alpha.
    if (!anyAlpha) {
        for (int row = 0; row < h; ++row) {
            const std::size_t source = maskAt + maskStride * (h - 1 - row);
            for (int x = 0; x < w; ++x) {
                const std::uint8_t byte = static_cast<std::uint8_t>(bytes[source + x / 8]);
                // A set mask bit, read most significant first, makes the pixel transparent and a
                // clear bit makes it opaque, replacing the alpha written above.
                const bool transparent = (byte >> (7 - x % 8)) & 1;
                out.rgba[(static_cast<std::size_t>(row) * w + x) * 4 + 3] = transparent ? 0 : 255;
            }
        }
    }
    return true;
}

}  // namespace

bool DecodeCursorFile(const std::string& bytes, CursorPicture& picture, std::string* why) {
    if (bytes.size() < 6) return Fail(why, "too short for a cursor file");
    if (U16(bytes, 0) != 0 || U16(bytes, 2) != 2) return Fail(why, "not a cursor file");
    const std::uint32_t count = U16(bytes, 4);
    if (count == 0) return Fail(why, "no pictures");
    if (6 + static_cast<std::size_t>(count) * 16 > bytes.size()) return Fail(why, "the directory is cut off");
    // Each failed picture overwrites this, so the reason returned is that of the last picture
    // tried.
    std::string reason = "no picture could be read";
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + static_cast<std::size_t>(i) * 16;
        CursorPicture candidate;
        if (!DecodeBitmap(bytes, U32(bytes, entry + 12), U32(bytes, entry + 8), candidate, &reason)) continue;
        // Hot spots past the picture are clamped to its last column or row.
        candidate.hotspotX = std::min(static_cast<int>(U16(bytes, entry + 4)), candidate.width - 1);
        candidate.hotspotY = std::min(static_cast<int>(U16(bytes, entry + 6)), candidate.height - 1);
        picture = std::move(candidate);
        return true;
    }
    return Fail(why, reason.c_str());
}

}  // namespace tesk
