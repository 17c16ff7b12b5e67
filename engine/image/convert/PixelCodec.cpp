/*
 * Implements the state every codec shares and the helpers that concrete codecs call around their
 * own decoding and encoding. FinishRead runs after a row is decoded. PrepareWrite and
 * BeginDiffusion run before a row is encoded. RowQuantizer turns one row's floats into integer
 * codes, using ordered-dither thresholds and serpentine error diffusion. ConvertRange and
 * GammaEncodeRow both fill the single scratch row, so a row answered by PrepareWrite holds only
 * until the next write. QuantizeKeyColor briefly points the codec at a one-pixel buffer and
 * restores every field it changes.
 */
#include "engine/image/convert/PixelCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/image/convert/ConversionAlloc.h"

namespace tesk {

namespace {

constexpr std::uint32_t kTiledBit = 0x100u;
// The 6-bit luminance with two signed 5-bit components keeps its luminance in
// w, so it keeps its gamma although it is a signed format.
constexpr std::uint32_t kSignedLuminanceFormat = 0x2A200A45u;

// Four rows of eight thresholds: each row is four values repeated twice so
// that a row entered at any of its first four columns yields four values.
constexpr float kPlainRounding[4][8] = {
        {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
        {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
        {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
        {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
};
#define K(a, b, c, d) {a / 32.0f, b / 32.0f, c / 32.0f, d / 32.0f, a / 32.0f, b / 32.0f, c / 32.0f, d / 32.0f}
// Thresholds k/32 in a 4x4 ordered pattern. For y = 5 and z = 2, RowQuantizer enters row 1 at
// column 2 and reads 3, 19, 7, 23 (over 32) for pixels 0 to 3 in processing order, then repeats.
constexpr float kOrderedDither[4][8] = {
        K(31, 15, 27, 11),
        K(7, 23, 3, 19),
        K(25, 9, 29, 13),
        K(1, 17, 5, 21),
};
#undef K

// Gamma 2.2 tables of 256 entries; entry 255 repeats 1.0 so that the
// interpolation at the top end stays inside the table.
struct GammaTables {
    float encode[256];
    float decode[256];
    GammaTables() {
        for (int i = 0; i < 255; ++i) {
            // Callers index this table with sqrt(x) * 254, so the result is x^(1/2.2); for x =
            // 0.25 the index is 127 and the value about 0.532. The decode table is indexed with
            // e^2 * 254 and gives e^2.2.
            encode[i] = static_cast<float>(std::pow(i / 254.0, 2.0 / 2.2));
            decode[i] = static_cast<float>(std::pow(i / 254.0, 1.1));
        }
        encode[255] = encode[254];
        decode[255] = decode[254];
    }
};

const GammaTables& Tables() {
    static const GammaTables tables;
    return tables;
}

float Clamp01(float v) {
    // Also maps NaN to 0, so that no table is indexed with it.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

float Interpolate(const float* table, float u) {
    const int k = static_cast<int>(u);  // u is in [0, 254]
    const float f = u - static_cast<float>(k);
    return table[k] + f * (table[k + 1] - table[k]);
}

bool GammaOnColour(RangeKind kind) { return kind == RangeKind::Unsigned || kind == RangeKind::Float; }

float ClampTo(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

void PixelRowFree::operator()(FloatPixel* p) const { ConversionFree(p); }

PixelRow AllocPixelRow(std::uint64_t count) {
    const std::uint64_t bytes = count * sizeof(FloatPixel);
    // The product is formed in 64 bits, so it cannot wrap before this check; rows whose byte size
    // does not fit in 32 bits are refused.
    if (count > 0xFFFFFFFFu / sizeof(FloatPixel)) return nullptr;
    auto* p = static_cast<FloatPixel*>(ConversionAlloc(static_cast<std::size_t>(bytes)));
    if (p != nullptr) std::memset(static_cast<void*>(p), 0, static_cast<std::size_t>(bytes));
    return PixelRow(p);
}

float PixelCodec::GammaEncode(float linear) {
    const float x = Clamp01(linear);
    return Interpolate(Tables().encode, std::sqrt(x) * 254.0f);
}

float PixelCodec::GammaDecode(float encoded) {
    const float x = Clamp01(encoded);
    return Interpolate(Tables().decode, x * x * 254.0f);
}

// Only Unsigned, Signed and SignedAll act as targets. A Float or None target, a None source, or a
// source equal to the target leaves the pixel unchanged. For example, Unsigned 0.75 becomes Signed
// 0.5, and Float 1.7 becomes Unsigned 1.0.
void PixelCodec::MapRange(FloatPixel& p, RangeKind to, RangeKind from) {
    using R = RangeKind;
    auto xyz = [&p](auto f) {
        p.x = f(p.x);
        p.y = f(p.y);
        p.z = f(p.z);
    };
    auto half = [](float v) { return v * 0.5f + 0.5f; };
    auto twice = [](float v) { return v * 2.0f - 1.0f; };
    auto unit = [](float v) { return ClampTo(v, 0.0f, 1.0f); };
    auto sym = [](float v) { return ClampTo(v, -1.0f, 1.0f); };
    if (to == R::Unsigned) {
        if (from == R::Signed) xyz(half);
        if (from == R::SignedAll) { xyz(half); p.w = half(p.w); }
        if (from == R::Float) { xyz(unit); p.w = unit(p.w); }
    } else if (to == R::Signed) {
        if (from == R::Unsigned) xyz(twice);
        if (from == R::SignedAll) p.w = half(p.w);
        if (from == R::Float) { xyz(sym); p.w = unit(p.w); }
    } else if (to == R::SignedAll) {
        if (from == R::Unsigned) { xyz(twice); p.w = twice(p.w); }
        if (from == R::Signed) p.w = twice(p.w);
        if (from == R::Float) { xyz(sym); p.w = sym(p.w); }
    }
}

// rowBytes_ uses width_ and pixelBytes_, which are declared, and so initialised, before it; with
// bitsPerPixel 0 both pixelBytes_ and rowBytes_ are 0.
PixelCodec::PixelCodec(const SurfaceDesc& desc, std::uint32_t bitsPerPixel, RangeKind range)
        : format_(desc.format & ~kTiledBit),
            range_(range),
            packed_(bitsPerPixel != 0),
            gamma_(desc.gamma != 0),
            keyColor_(desc.keyColor),
            data_(static_cast<unsigned char*>(desc.data)),
            thresholds_(desc.orderedDither ? kOrderedDither : kPlainRounding),
            box_(desc.box),
            rowPitch_(desc.rowPitch),
            slicePitch_(desc.slicePitch),
            width_(desc.box.right - desc.box.left),
            height_(desc.box.bottom - desc.box.top),
            depth_(desc.box.back - desc.box.front),
            pixelBytes_(bitsPerPixel / 8),
            rowBytes_(width_ * pixelBytes_) {
    if (keyColor_ != 0) {
        // The key is read high byte to low as w, x, y, z: 0xFF00FF00 gives x 0, y 1, z 0, w 1. A
        // zero key means no key, and keyPixel_ is not set.
        keyPixel_.x = static_cast<float>((keyColor_ >> 16) & 0xFF) / 255.0f;
        keyPixel_.y = static_cast<float>((keyColor_ >> 8) & 0xFF) / 255.0f;
        keyPixel_.z = static_cast<float>(keyColor_ & 0xFF) / 255.0f;
        keyPixel_.w = static_cast<float>(keyColor_ >> 24) / 255.0f;
    }
    // Signed formats lose gamma, except the one format named above; SignedAll always loses it.
    if (range == RangeKind::SignedAll || (range == RangeKind::Signed && format_ != kSignedLuminanceFormat))
        gamma_ = false;
    // The box origin is folded into data_ once, so RowStart needs only y and z relative to the
    // box.
    if (packed_ && data_ != nullptr) {
        data_ += static_cast<std::size_t>(box_.front) * slicePitch_ + static_cast<std::size_t>(box_.top) * rowPitch_ +
                          static_cast<std::size_t>(box_.left) * pixelBytes_;
    }
    if (packed_) box_ = SurfaceBox{0, 0, width_, height_, 0, depth_};
    if (desc.errorDiffusion) {
        // One guard pixel on each side lets the 3/16 and 1/16 shares of the first and last columns
        // land inside the buffer; error_[i + 1] belongs to column i.
        error_ = AllocPixelRow(std::uint64_t{width_} + 2);
        errorAllocated_ = error_ != nullptr;
    }
}

ConvertResult PixelCodec::ReadRow(std::uint32_t, std::uint32_t, FloatPixel*) { return CONVERT_OK; }

ConvertResult PixelCodec::WriteRow(std::uint32_t, std::uint32_t, FloatPixel*) { return CONVERT_OK; }

void PixelCodec::QuantizeKeyColor() {
    // The key is stored and read back once through a one-pixel surface, with
    // no key, gamma, mapping or diffusion in the way, so that it holds exactly
    // what the format stores for it.
    alignas(16) unsigned char pixel[16] = {};
    // Each field that the round trip touches is saved here and restored below. error_ is moved
    // out, so with no error row the quantiser neither adds nor carries diffused error for the key.
    unsigned char* savedData = data_;
    const std::uint32_t savedWidth = width_, savedHeight = height_, savedDepth = depth_, savedRowBytes = rowBytes_;
    const auto savedThresholds = thresholds_;
    const std::uint32_t savedKey = keyColor_;
    const bool savedGamma = gamma_;
    const RangeKind savedSource = conversionSource_;
    PixelRow savedError = std::move(error_);

    // With keyColor_ 0, the read back cannot zero the key itself. With gamma off, the key stays in
    // the non-gamma form that ApplyKeyColor compares, because FinishRead applies the key before
    // gamma.
    data_ = pixel;
    width_ = height_ = depth_ = 1;
    rowBytes_ = pixelBytes_;
    keyColor_ = 0;
    thresholds_ = kPlainRounding;
    gamma_ = false;
    conversionSource_ = RangeKind::None;

    FloatPixel key = keyPixel_;
    // Key bytes give [0, 1] values, and signed formats need them in their own range: byte 0
    // becomes -1.0 and byte 255 stays 1.0.
    if (range_ != RangeKind::Unsigned && range_ != RangeKind::Float) MapRange(key, range_, RangeKind::Unsigned);
    WriteRow(0, 0, &key);
    ReadRow(0, 0, &key);
    keyPixel_ = key;

    data_ = savedData;
    width_ = savedWidth;
    height_ = savedHeight;
    depth_ = savedDepth;
    rowBytes_ = savedRowBytes;
    thresholds_ = savedThresholds;
    keyColor_ = savedKey;
    gamma_ = savedGamma;
    conversionSource_ = savedSource;
    error_ = std::move(savedError);
}

ConvertResult PixelCodec::PrepareConversion(PixelCodec& source) {
    // A Float target accepts any source unchanged, so no mapping is recorded for it.
    if (source.range_ != range_ && range_ != RangeKind::Float) conversionSource_ = source.range_;
    if (conversionSource_ != RangeKind::None || gamma_) {
        if (!scratch_) {
            scratch_ = AllocPixelRow(width_ == 0 ? 1 : width_);
            if (!scratch_) return CONVERT_E_OUTOFMEMORY;
        }
        // When both sides keep gamma, each uses the plain square and square root, which undo each
        // other. Values decoded by the source and re-encoded here then return to their encoded
        // form up to float rounding, instead of passing through two table lookups.
        if (gamma_ && source.gamma_) {
            exactGammaPair_ = true;
            source.exactGammaPair_ = true;
        }
    }
    return CONVERT_OK;
}

unsigned char* PixelCodec::RowStart(std::uint32_t y, std::uint32_t z) const {
    // No column offset is added: entry 0 of a row is the row start, which for packed codecs is the
    // box's left edge.
    return data_ + static_cast<std::size_t>(y) * rowPitch_ + static_cast<std::size_t>(z) * slicePitch_;
}

void PixelCodec::ApplyKeyColor(FloatPixel* row) const {
    if (keyColor_ == 0) return;
    for (std::uint32_t i = 0; i < width_; ++i) {
        FloatPixel& p = row[i];
        if (p.x == keyPixel_.x && p.y == keyPixel_.y && p.z == keyPixel_.z && p.w == keyPixel_.w) p = FloatPixel{};
    }
}

void PixelCodec::GammaDecodeRow(FloatPixel* row) const {
    const bool colour = GammaOnColour(range_);
    auto decode = [this](float v) {
        if (!exactGammaPair_) return GammaDecode(v);
        v = Clamp01(v);
        return v * v;
    };
    for (std::uint32_t i = 0; i < width_; ++i) {
        FloatPixel& p = row[i];
        if (colour) {
            p.x = decode(p.x);
            p.y = decode(p.y);
            p.z = decode(p.z);
        } else {
            p.w = decode(p.w);
        }
    }
}

FloatPixel* PixelCodec::GammaEncodeRow(const FloatPixel* row) {
    if (!scratch_) return nullptr;
    const bool colour = GammaOnColour(range_);
    auto encode = [this](float v) { return exactGammaPair_ ? std::sqrt(Clamp01(v)) : GammaEncode(v); };
    for (std::uint32_t i = 0; i < width_; ++i) {
        FloatPixel p = row[i];
        if (colour) {
            p.x = encode(p.x);
            p.y = encode(p.y);
            p.z = encode(p.z);
        } else {
            p.w = encode(p.w);
        }
        scratch_[i] = p;
    }
    return scratch_.get();
}

FloatPixel* PixelCodec::ConvertRange(const FloatPixel* row) {
    if (!scratch_) return nullptr;
    for (std::uint32_t i = 0; i < width_; ++i) {
        FloatPixel p = row[i];
        MapRange(p, range_, conversionSource_);
        scratch_[i] = p;
    }
    return scratch_.get();
}

void PixelCodec::FinishRead(FloatPixel* row) const {
    // The key comes first because keyPixel_ was quantised without gamma.
    ApplyKeyColor(row);
    if (gamma_) GammaDecodeRow(row);
}

FloatPixel* PixelCodec::PrepareWrite(FloatPixel* row) {
    if (gamma_ && !scratch_) {
        // Written without PrepareConversion: the scratch row is made once here.
        scratch_ = AllocPixelRow(width_ == 0 ? 1 : width_);
        if (!scratch_) return nullptr;
    }
    // Mapping precedes encoding because encoding clamps to [0, 1]. A Signed x of -1 written to an
    // Unsigned gamma target maps to 0 and encodes to 0; encoding first would clamp it to 0 and
    // then map it to 0.5.
    if (conversionSource_ != RangeKind::None) row = ConvertRange(row);
    if (row != nullptr && gamma_) row = GammaEncodeRow(row);
    return row;
}

void PixelCodec::BeginDiffusion(FloatPixel* row) {
    if (!error_) return;
    for (std::uint32_t i = 0; i < width_; ++i) {
        for (int c = 0; c < 4; ++c) Component(row[i], c) += Component(error_[i + 1], c);
    }
    // Cleared so that this row's quantiser gathers error only for the next row, which is why rows
    // must go top to bottom.
    std::fill(error_.get(), error_.get() + width_ + 2, FloatPixel{});
}

PixelCodec::RowQuantizer::RowQuantizer(PixelCodec& codec, std::uint32_t y, std::uint32_t z)
        : codec_(codec),
            thresholds_(&codec.thresholds_[y % 4][z % 4]),
            width_(codec.width_),
            column_((y % 2 == 0 || codec.width_ == 0) ? 0 : codec.width_ - 1),
            direction_(y % 2 == 0 ? 1 : -1) {}

std::int32_t PixelCodec::RowQuantizer::Code(const FloatPixel& p, int c, std::int32_t max, bool isSigned) {
    const float m = static_cast<float>(max);
    // With max 255, a component of 0.5 and threshold 0.5, v = 127.5 and r = floor(128.0) = 128; an
    // ordered threshold of 1/32 gives 127.
    const float v = (Component(p, c) + carry_[c]) * m;
    // Rounding is explicit: floor(v + t), which is truncation for every value
    // an unsigned code can take and keeps negative codes symmetric with
    // positive ones (-1.0 stores -max, as 1.0 stores max).
    const float r = std::floor(v + thresholds_[n_ % 4]);
    // Large or NaN inputs: keep the float inside the integer range first.
    std::int64_t q = r != r ? 0 : static_cast<std::int64_t>(ClampTo(r, -2147483648.0f, 2147483520.0f));
    // Error is measured against q before it is clamped to the field, so v = 300 with max 255 gives
    // e = 0 and passes on no clipping loss. The weights 3/16 behind, 5/16 below and 1/16 ahead on
    // the next row, plus 7/16 to the next pixel, sum to 1.
    if (FloatPixel* error = codec_.error_.get()) {
        float e = (v - static_cast<float>(q)) / m;
        if (!std::isfinite(e)) e = 0.0f;
        const std::ptrdiff_t b = static_cast<std::ptrdiff_t>(column_) + 1;
        Component(error[b - direction_], c) += e * (3.0f / 16.0f);
        Component(error[b], c) += e * (5.0f / 16.0f);
        Component(error[b + direction_], c) += e * (1.0f / 16.0f);
        carry_[c] = e * (7.0f / 16.0f);
    }
    const std::int64_t lo = isSigned ? -max : 0;
    q = std::min<std::int64_t>(std::max<std::int64_t>(q, lo), max);
    return static_cast<std::int32_t>(q);
}

void PixelCodec::RowQuantizer::Next() {
    // Call this after all components of a pixel: n_ selects the next threshold and column_ the
    // error slots.
    ++n_;
    column_ += direction_;
}

}  // namespace tesk
