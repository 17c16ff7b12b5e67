/*
 * Describes each uncompressed format as a row of fields in kLayouts and converts rows of pixels
 * between that packed form and FloatPixel. FindPackedLayout finds a format's row, and the codec
 * keeps a reference to it. ReadRow loads each pixel as a little-endian word, starts from the
 * layout's constants, fills one component per field and copies luminance into x, y and z. WriteRow
 * stores floating-point fields directly. For integer fields it first folds luminance into x, then
 * lets RowQuantizer pick each code and packs the codes into one word per pixel.
 */
#include "engine/image/convert/PackedPixelCodec.h"

#include <cstring>

#include "engine/image/convert/HalfFloat.h"

namespace tesk {

namespace {


// Unsigned and Signed fields are normalised integer codes masked out of the pixel word; Half and
// Float fields are read from the bytes at shift/8, so their shift must be a multiple of 8.
enum class FieldKind : std::uint8_t { Unsigned, Signed, Half, Float };

// One stored component: which FloatPixel component it fills, its kind and
// its bit position inside the pixel word.
struct Field {
    std::uint8_t target;
    FieldKind kind;
    std::uint8_t shift;
    // Width of the code; for a Signed field the top bit is the sign, so MaxCode uses bits - 1.
    std::uint8_t bits;
};

}  // namespace

// One row per format; only the first fieldCount entries of fields are read, so the unused ones may
// stay zero.
struct PackedLayout {
    std::uint32_t format;
    std::uint32_t bitsPerPixel;
    RangeKind range;
    FloatPixel constants;  // components no field fills
    bool luminance;        // field 0 holds luminance, read into x, y and z
    int fieldCount;
    Field fields[4];
};

namespace {

constexpr FieldKind U = FieldKind::Unsigned;
constexpr FieldKind S = FieldKind::Signed;
constexpr FieldKind H = FieldKind::Half;
constexpr FieldKind F = FieldKind::Float;
constexpr RangeKind K1 = RangeKind::Unsigned;
constexpr RangeKind K2 = RangeKind::Signed;
constexpr RangeKind K3 = RangeKind::SignedAll;
constexpr RangeKind K4 = RangeKind::Float;
// Starting values of a pixel before its fields overwrite them: with kOne a component that no field
// fills reads 1.0, with kZero it reads 0.
constexpr FloatPixel kZero{0, 0, 0, 0};
constexpr FloatPixel kOne{1, 1, 1, 1};

// Fields name x, y, z, w as 0, 1, 2, 3.
constexpr PackedLayout kLayouts[] = {
        {0x18280086, 32, K1, kZero, false, 4, {{0, U, 16, 8}, {1, U, 8, 8}, {2, U, 0, 8}, {3, U, 24, 8}}},
        {0x28280086, 32, K1, kOne, false, 3, {{0, U, 16, 8}, {1, U, 8, 8}, {2, U, 0, 8}}},
        {0x28280044, 16, K1, kOne, false, 3, {{0, U, 11, 5}, {1, U, 5, 6}, {2, U, 0, 5}}},
        {0x28280043, 16, K1, kOne, false, 3, {{0, U, 10, 5}, {1, U, 5, 5}, {2, U, 0, 5}}},
        {0x18280043, 16, K1, kZero, false, 4, {{0, U, 10, 5}, {1, U, 5, 5}, {2, U, 0, 5}, {3, U, 15, 1}}},
        {0x1828004F, 16, K1, kZero, false, 4, {{0, U, 8, 4}, {1, U, 4, 4}, {2, U, 0, 4}, {3, U, 12, 4}}},
        {0x04900002, 8, K1, kZero, false, 1, {{3, U, 0, 8}}},
        {0x2828004F, 16, K1, kOne, false, 3, {{0, U, 8, 4}, {1, U, 4, 4}, {2, U, 0, 4}}},
        {0x1A2000B6, 32, K1, kZero, false, 4, {{0, U, 0, 10}, {1, U, 10, 10}, {2, U, 20, 10}, {3, U, 30, 2}}},
        {0x1A200086, 32, K1, kZero, false, 4, {{0, U, 0, 8}, {1, U, 8, 8}, {2, U, 16, 8}, {3, U, 24, 8}}},
        {0x2A200086, 32, K1, kOne, false, 3, {{0, U, 0, 8}, {1, U, 8, 8}, {2, U, 16, 8}}},
        {0x2D200099, 32, K1, kOne, false, 2, {{0, U, 0, 16}, {1, U, 16, 16}}},
        {0x182800B6, 32, K1, kZero, false, 4, {{0, U, 20, 10}, {1, U, 10, 10}, {2, U, 0, 10}, {3, U, 30, 2}}},
        {0x1A20005A, 64, K1, kZero, false, 4, {{0, U, 0, 16}, {1, U, 16, 16}, {2, U, 32, 16}, {3, U, 48, 16}}},
        {0x28000002, 8, K1, kOne, true, 1, {{0, U, 0, 8}}},
        {0x0800004A, 16, K1, kZero, true, 2, {{0, U, 0, 8}, {3, U, 8, 8}}},
        {0x28000058, 16, K1, kOne, true, 1, {{0, U, 0, 16}}},
        {0x1A220058, 16, K1, kOne, true, 1, {{0, U, 0, 16}}},
        {0x2D20AA4A, 16, K2, kOne, false, 2, {{0, S, 0, 8}, {1, S, 8, 8}}},
        {0x2A200A45, 16, K2, kOne, false, 3, {{0, S, 0, 5}, {1, S, 5, 5}, {3, U, 10, 6}}},
        {0x2A200A86, 32, K2, kOne, false, 3, {{0, S, 0, 8}, {1, S, 8, 8}, {3, U, 16, 8}}},
        {0x1A20AA86, 32, K3, kZero, false, 4, {{0, S, 0, 8}, {1, S, 8, 8}, {2, S, 16, 8}, {3, S, 24, 8}}},
        {0x2D20AA99, 32, K2, kOne, false, 2, {{0, S, 0, 16}, {1, S, 16, 16}}},
        {0x1A202AB6, 32, K2, kZero, false, 4, {{0, S, 0, 10}, {1, S, 10, 10}, {2, S, 20, 10}, {3, U, 30, 2}}},
        {0x1A20AA5A, 64, K3, kZero, false, 4, {{0, S, 0, 16}, {1, S, 16, 16}, {2, S, 32, 16}, {3, S, 48, 16}}},
        {0x2DA2AA5E, 16, K4, kOne, false, 1, {{0, H, 0, 16}}},
        {0x2D22AA9F, 32, K4, kOne, false, 2, {{0, H, 0, 16}, {1, H, 16, 16}}},
        {0x1A22AA60, 64, K4, kZero, false, 4, {{0, H, 0, 16}, {1, H, 16, 16}, {2, H, 32, 16}, {3, H, 48, 16}}},
        {0x2DA2AAA4, 32, K4, kOne, false, 1, {{0, F, 0, 32}}},
        {0x2D22AAA5, 64, K4, kOne, false, 2, {{0, F, 0, 32}, {1, F, 32, 32}}},
        {0x1A22AAA6, 128, K4, kZero, false, 4, {{0, F, 0, 32}, {1, F, 32, 32}, {2, F, 64, 32}, {3, F, 96, 32}}},
};

// WriteRow tests this on field 0 only; in kLayouts the fields of each layout are either all
// integer or all floating-point.
bool IsInteger(FieldKind k) { return k == U || k == S; }

// Assembles at most 8 bytes, little-endian; for the 128-bit layout the word holds only the first 8
// bytes, which its Float fields don't use because ReadField reads them from the pixel bytes.
std::uint64_t LoadWord(const unsigned char* p, std::uint32_t bytes) {
    std::uint64_t word = 0;
    for (std::uint32_t i = 0; i < bytes && i < 8; ++i) word |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return word;
}

// Writes the low `bytes` bytes of word, at most 8; only integer layouts reach it, and the widest
// of those is 64 bits.
void StoreWord(unsigned char* p, std::uint32_t bytes, std::uint64_t word) {
    for (std::uint32_t i = 0; i < bytes && i < 8; ++i) p[i] = static_cast<unsigned char>(word >> (8 * i));
}

// Largest code magnitude, used as the divisor on reads and as the scale when quantising: an 8-bit
// unsigned field gives 255, an 8-bit signed one 127, a 16-bit unsigned one 65535.
std::int32_t MaxCode(const Field& f) {
    const int magnitude = f.kind == S ? f.bits - 1 : f.bits;
    return static_cast<std::int32_t>((std::int64_t{1} << magnitude) - 1);
}

// Integer codes are scaled by 1/MaxCode, so unsigned fields read 0 to 1 and signed fields -1 to 1;
// Half and Float fields ignore word.
float ReadField(const unsigned char* pixel, std::uint64_t word, const Field& f) {
    switch (f.kind) {
        case FieldKind::Unsigned: {
            const std::uint64_t code = (word >> f.shift) & ((std::uint64_t{1} << f.bits) - 1);
            return static_cast<float>(code) * (1.0f / static_cast<float>(MaxCode(f)));
        }
        case FieldKind::Signed: {
            const std::uint64_t raw = (word >> f.shift) & ((std::uint64_t{1} << f.bits) - 1);
            const std::int64_t half = std::int64_t{1} << (f.bits - 1);
            std::int64_t code = static_cast<std::int64_t>(raw);
            // Sign-extends the raw bits: for a 5-bit field half is 16, and a raw 20 becomes 20 -
            // 32 = -12.
            if (code >= half) code -= 2 * half;
            // The most negative code reads as -1.0 like the one above it.
            if (code == -half) code = -(half - 1);
            return static_cast<float>(code) * (1.0f / static_cast<float>(MaxCode(f)));
        }
        case FieldKind::Half: {
            const unsigned char* p = pixel + f.shift / 8;
            return HalfToFloat(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
        }
        case FieldKind::Float: {
            const unsigned char* p = pixel + f.shift / 8;
            const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                                                  (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
            float v;
            std::memcpy(&v, &bits, 4);
            return v;
        }
    }
    return 0.0f;
}

// Writes a Half as two bytes or a Float as four, little-endian, at byte shift/8, with no clamping
// beyond what FloatToHalf does.
void WriteFloatField(unsigned char* pixel, const Field& f, float v) {
    unsigned char* p = pixel + f.shift / 8;
    if (f.kind == FieldKind::Half) {
        const std::uint16_t h = FloatToHalf(v);
        p[0] = static_cast<unsigned char>(h & 0xFF);
        p[1] = static_cast<unsigned char>(h >> 8);
        return;
    }
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(bits >> (8 * i));
}

}  // namespace

// Clears bit 0x100 first, so both forms of a format share one layout; a linear scan returns the
// first match, or null when no row matches.
const PackedLayout* FindPackedLayout(std::uint32_t format) {
    format &= ~0x100u;
    for (const PackedLayout& layout : kLayouts) {
        if (layout.format == format) return &layout;
    }
    return nullptr;
}

// layout_ is kept by reference, so the layout must outlive the codec; those returned by
// FindPackedLayout live in the static table.
PackedPixelCodec::PackedPixelCodec(const SurfaceDesc& desc, const PackedLayout& layout)
        : PixelCodec(desc, layout.bitsPerPixel, layout.range), layout_(layout) {}

ConvertResult PackedPixelCodec::ReadRow(std::uint32_t y, std::uint32_t z, FloatPixel* row) {
    if (!RowInBox(y, z) || row == nullptr || data_ == nullptr) return CONVERT_E_INVALIDARG;
    const unsigned char* pixel = RowStart(y, z);
    // Steps pixelBytes_ at a time over width_ pixels; each pixel's word is loaded once, and all of
    // its integer fields are read from it.
    for (std::uint32_t i = 0; i < width_; ++i, pixel += pixelBytes_) {
        const std::uint64_t word = LoadWord(pixel, pixelBytes_);
        FloatPixel p = layout_.constants;
        for (int f = 0; f < layout_.fieldCount; ++f) Component(p, layout_.fields[f].target) = ReadField(pixel, word, layout_.fields[f]);
        if (layout_.luminance) p.y = p.z = p.x;
        row[i] = p;
    }
    FinishRead(row);
    return CONVERT_OK;
}

ConvertResult PackedPixelCodec::WriteRow(std::uint32_t y, std::uint32_t z, FloatPixel* row) {
    if (!RowInBox(y, z) || row == nullptr || data_ == nullptr) return CONVERT_E_INVALIDARG;
    // PrepareWrite may return a buffer other than row, or null; everything below works on what it
    // returns.
    row = PrepareWrite(row);
    if (row == nullptr) return CONVERT_E_OUTOFMEMORY;
    unsigned char* start = RowStart(y, z);

    if (!IsInteger(layout_.fields[0].kind)) {
        // Floating-point layouts: converted or copied, no thresholds.
        for (std::uint32_t i = 0; i < width_; ++i) {
            unsigned char* pixel = start + static_cast<std::size_t>(i) * pixelBytes_;
            // Zeroing first leaves the bytes that no field covers at 0.
            std::memset(pixel, 0, pixelBytes_);
            for (int f = 0; f < layout_.fieldCount; ++f) WriteFloatField(pixel, layout_.fields[f], Component(row[i], layout_.fields[f].target));
        }
        return CONVERT_OK;
    }

    // Folds r, g and b into x, which the luminance field targets. For example, pure green (0, 1,
    // 0) becomes 0.7154.
    if (layout_.luminance) {
        for (std::uint32_t i = 0; i < width_; ++i) row[i].x = 0.2125f * row[i].x + 0.7154f * row[i].y + 0.0721f * row[i].z;
    }
    BeginDiffusion(row);
    // The pixel is taken by q.Column(); Code turns one component into an integer code of at most
    // MaxCode, signed for Signed fields.
    for (RowQuantizer q(*this, y, z); !q.Done(); q.Next()) {
        const FloatPixel& p = row[q.Column()];
        std::uint64_t word = 0;
        for (int f = 0; f < layout_.fieldCount; ++f) {
            const Field& field = layout_.fields[f];
            const std::int32_t code = q.Code(p, field.target, MaxCode(field), field.kind == S);
            const std::uint64_t mask = (std::uint64_t{1} << field.bits) - 1;
            // The cast through int64 sign-extends a negative code, and the mask keeps only the
            // field's bits: -1 in an 8-bit field stores 0xFF.
            word |= (static_cast<std::uint64_t>(static_cast<std::int64_t>(code)) & mask) << field.shift;
        }
        StoreWord(start + static_cast<std::size_t>(q.Column()) * pixelBytes_, pixelBytes_, word);
    }
    return CONVERT_OK;
}

}  // namespace tesk
