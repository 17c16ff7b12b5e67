// BlockPixelCodec: rows in and out of 4 x 4 blocks. The block functions
// themselves are in BlockEncoders.cpp.
#include "engine/image/convert/BlockPixelCodec.h"

#include <algorithm>
#include <cstring>

#include "engine/image/convert/ConversionAlloc.h"

namespace tesk {

namespace {

// The two format codes QuantizeKeyColor treats as 4-bit-alpha formats, which take w to 15 levels
// instead of 255.
constexpr std::uint32_t kExplicitColor = 0x1A200053;
constexpr std::uint32_t kExplicitOnly = 0x1A20007A;
// Mask bit of a block row that is being written a second time.
constexpr std::uint32_t kRewritten = 0x10;

// Rounds up to a multiple of 4 in 64 bits, then clamps to the largest multiple of 4 that fits 32
// bits, so an edge near the top of the range cannot wrap; 13 gives 16, and 16 stays 16.
std::uint32_t RoundUp4(std::uint32_t v) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>((std::uint64_t{v} + 3) & ~std::uint64_t{3}, 0xFFFFFFFCu));
}

// Rounds v * max half up to a code in 0..max, where r below 1 or NaN gives 0. With max 31 and v
// 0.5, r is 16.0, so 16/31, about 0.516, comes back.
float Level(float v, std::uint32_t max) {
    const float r = v * static_cast<float>(max) + 0.5f;
    const std::uint32_t code = !(r >= 1.0f) ? 0 : r >= static_cast<float>(max) ? max : static_cast<std::uint32_t>(r);
    return static_cast<float>(code) / static_cast<float>(max);
}

// Columns (or rows) beyond the extent of an edge block repeat these.
constexpr int kReplicate[4] = {0, 0, 0, 1};

// w and h are the columns and rows the block really has. Columns are filled first and whole rows
// copied after, so the corners are filled too. With w 2, column 2 takes column 0 and column 3
// takes column 1; with w 1, all three take column 0.
void ReplicateEdges(FloatPixel* texels, std::int64_t w, std::int64_t h) {
    if (w < 4) {
        const std::int64_t rows = std::min<std::int64_t>(h, 4);
        for (std::int64_t r = 0; r < rows; ++r)
            for (std::int64_t c = std::max<std::int64_t>(w, 0); c < 4; ++c)
                texels[4 * r + c] = texels[4 * r + kReplicate[c]];
    }
    if (h < 4) {
        for (std::int64_t r = std::max<std::int64_t>(h, 0); r < 4; ++r)
            for (int c = 0; c < 4; ++c) texels[4 * r + c] = texels[4 * kReplicate[r] + c];
    }
}

}  // namespace

BlockPixelCodec::BlockPixelCodec(const SurfaceDesc& desc)
    : PixelCodec(desc, 0, RangeKind::Unsigned),
      blockBytes_(BlockBytes(format_)),
      encoder_(EncoderOf(format_)),
      decoder_(DecoderOf(format_)),
      extent_(desc.blockBox),
      alignedLeft_(box_.left & ~3u),
      alignedTop_(box_.top & ~3u),
      dither_(desc.orderedDither != 0 || desc.errorDiffusion != 0) {
    if (extent_.right <= extent_.left || extent_.bottom <= extent_.top) extent_ = box_;
    // Blocks run from the box's edges rounded down to its edges rounded up: for a box from 5 to 13
    // across, alignedLeft_ is 4 and blocksAcross_ is (16 - 4) / 4 = 3.
    blocksAcross_ = (RoundUp4(box_.right) - alignedLeft_) / 4;
    blockRows_ = (RoundUp4(box_.bottom) - alignedTop_) / 4;
}

// Entry i stands for slice box_.front + i / blockRows_ and block row alignedTop_ + 4 * (i %
// blockRows_), the layout WriteRow indexes with.
BlockPixelCodec::~BlockPixelCodec() {
    // Block rows never completed are not written, except those written
    // before, whose buffers start from the stored blocks.
    if (table_ != nullptr) {
        const std::uint64_t entries = std::uint64_t{depth_} * blockRows_;
        for (std::uint64_t i = 0; i < entries; ++i) {
            if (table_[i].buffer == nullptr) continue;
            if (table_[i].mask & kRewritten) {
                const auto top = static_cast<std::uint32_t>(alignedTop_ + 4 * (i % blockRows_));
                EncodeBlockRow(top, static_cast<std::uint32_t>(box_.front + i / blockRows_), table_[i].buffer);
            }
            ConversionFree(table_[i].buffer);
        }
        ConversionFree(table_);
    }
    ConversionFree(readCache_);
}

// rowPitch_ spans one row of blocks, so top and left, both multiples of 4, are divided by 4 to
// count blocks.
std::uint8_t* BlockPixelCodec::BlockAddress(std::uint32_t top, std::uint32_t left, std::uint32_t slice) const {
    return data_ + static_cast<std::size_t>(top / 4) * rowPitch_ + static_cast<std::size_t>(left / 4) * blockBytes_ +
           static_cast<std::size_t>(slice) * slicePitch_;
}

void BlockPixelCodec::DecodeBlock(std::uint32_t top, std::uint32_t slice, std::uint32_t index,
                                  FloatPixel* buffer) const {
    decoder_(BlockAddress(top, alignedLeft_ + 4 * index, slice), buffer + 16 * std::size_t{index});
}

// One buffer holds a whole block row, and buffersHeld_ counts the buffers not yet released.
FloatPixel* BlockPixelCodec::TakeBuffer() {
    FloatPixel* buffer = AllocPixelRow(std::uint64_t{blocksAcross_} * 16).release();
    if (buffer != nullptr) ++buffersHeld_;
    return buffer;
}

void BlockPixelCodec::ReleaseBuffer(FloatPixel* buffer) {
    ConversionFree(buffer);
    --buffersHeld_;
}

// The extent's right and bottom are passed relative to each block, so only blocks that cross the
// extent's edge get texels replicated. A read cache holding this block row is dropped, so ReadRow
// decodes the new blocks.
void BlockPixelCodec::EncodeBlockRow(std::uint32_t top, std::uint32_t slice, FloatPixel* buffer) {
    for (std::uint32_t b = 0; b < blocksAcross_; ++b) {
        const std::uint32_t left = alignedLeft_ + 4 * b;
        FloatPixel* texels = buffer + 16 * std::size_t{b};
        ReplicateEdges(texels, std::int64_t{extent_.right} - left, std::int64_t{extent_.bottom} - top);
        encoder_(BlockAddress(top, left, slice), texels, dither_);
    }
    if (cacheTop_ == top && cacheSlice_ == slice) cacheTop_ = cacheSlice_ = -1;
}

ConvertResult BlockPixelCodec::WriteRow(std::uint32_t y, std::uint32_t z, FloatPixel* row) {
    if (!RowInBox(y, z) || row == nullptr || data_ == nullptr) return CONVERT_E_INVALIDARG;
    const std::uint64_t entries = std::uint64_t{depth_} * blockRows_;
    // The table is made on the first write and zeroed, so every entry starts with no buffer and
    // mask 0. A size past 32 bits is refused as out of memory.
    if (table_ == nullptr) {
        if (entries > 0xFFFFFFFFu / sizeof(BlockRow)) return CONVERT_E_OUTOFMEMORY;
        table_ = static_cast<BlockRow*>(ConversionAlloc(static_cast<std::size_t>(entries * sizeof(BlockRow))));
        if (table_ == nullptr) return CONVERT_E_OUTOFMEMORY;
        std::memset(static_cast<void*>(table_), 0, static_cast<std::size_t>(entries * sizeof(BlockRow)));
    }
    // PrepareWrite may answer another row to copy from, and a null answer is taken as out of
    // memory.
    row = PrepareWrite(row);
    if (row == nullptr) return CONVERT_E_OUTOFMEMORY;

    const std::uint32_t Y = y + box_.top, Z = z + box_.front;
    const std::uint32_t top = Y & ~3u;
    // With alignedTop_ 4 and Y 10, top is 8 and the entry is z * blockRows_ + 1.
    const std::uint64_t index = std::uint64_t{z} * blockRows_ + (top - alignedTop_) / 4;
    BlockRow& entry = table_[index];
    if (entry.buffer == nullptr) {
        entry.buffer = TakeBuffer();
        if (entry.buffer == nullptr) return CONVERT_E_OUTOFMEMORY;
        if (entry.mask == 0xF) {
            // A block row written before is written again: it starts from the
            // stored blocks and waits for its rows anew, and if they do not
            // all come, the rows that did are merged in when the codec goes.
            for (std::uint32_t b = 0; b < blocksAcross_; ++b) DecodeBlock(top, Z, b, entry.buffer);
            entry.mask = kRewritten;
        }
    }
    if (entry.mask == 0) {
        // A new block row: stored pixels outside the box but inside the
        // extent are kept by decoding their blocks first.
        const bool above = top < box_.top && extent_.top < box_.top;
        const bool below = box_.bottom < top + 4 && box_.bottom < extent_.bottom;
        if (above || below) {
            for (std::uint32_t b = 0; b < blocksAcross_; ++b) DecodeBlock(top, Z, b, entry.buffer);
        } else if (blocksAcross_ > 0) {
            if (alignedLeft_ < box_.left && extent_.left < box_.left) DecodeBlock(top, Z, 0, entry.buffer);
            if (box_.right < RoundUp4(box_.right) && box_.right < extent_.right)
                DecodeBlock(top, Z, blocksAcross_ - 1, entry.buffer);
        }
    }
    // Rows outside the box are never written, so they count as present. With box top 5 and block
    // row 4, bit 0 is set at once.
    if ((entry.mask & 0xF) == 0) {
        for (std::uint32_t r = 0; r < 4; ++r)
            if (top + r < box_.top || top + r >= box_.bottom) entry.mask |= 1u << r;
    }

    // x counts columns from alignedLeft_, so x / 4 picks the block and x % 4 the column. With box
    // left 5 and alignedLeft_ 4, pixel 0 lands in block 0, column 1.
    const std::uint32_t texelRow = 4 * (Y % 4);
    for (std::uint32_t i = 0; i < width_; ++i) {
        const std::uint32_t x = box_.left + i - alignedLeft_;
        entry.buffer[16 * std::size_t{x / 4} + texelRow + x % 4] = row[i];
    }
    entry.mask |= 1u << (Y % 4);

    if ((entry.mask & 0xF) == 0xF) {
        // Setting exactly 0xF drops kRewritten, so the destructor will not encode this block row
        // again, and a later write starts from the stored blocks.
        entry.mask = 0xF;
        EncodeBlockRow(top, Z, entry.buffer);
        // The finished row's buffer serves the next block row when that one
        // has not started yet.
        if (index + 1 < entries && table_[index + 1].mask == 0 && table_[index + 1].buffer == nullptr)
            table_[index + 1].buffer = entry.buffer;
        else
            ReleaseBuffer(entry.buffer);
        entry.buffer = nullptr;
    }
    return CONVERT_OK;
}

// The last decoded block row stays in readCache_, keyed by its top and absolute slice, so reading
// a block row's four rows decodes it once. The starting key -1 matches no block row.
ConvertResult BlockPixelCodec::ReadRow(std::uint32_t y, std::uint32_t z, FloatPixel* row) {
    if (!RowInBox(y, z) || row == nullptr || data_ == nullptr) return CONVERT_E_INVALIDARG;
    if (readCache_ == nullptr) {
        readCache_ = AllocPixelRow(std::uint64_t{blocksAcross_} * 16).release();
        if (readCache_ == nullptr) return CONVERT_E_OUTOFMEMORY;
    }
    const std::uint32_t Y = y + box_.top, Z = z + box_.front;
    const std::uint32_t top = Y & ~3u;
    if (cacheTop_ != top || cacheSlice_ != Z) {
        for (std::uint32_t b = 0; b < blocksAcross_; ++b) DecodeBlock(top, Z, b, readCache_);
        cacheTop_ = top;
        cacheSlice_ = Z;
    }
    const std::uint32_t texelRow = 4 * (Y % 4);
    for (std::uint32_t i = 0; i < width_; ++i) {
        const std::uint32_t x = box_.left + i - alignedLeft_;
        row[i] = readCache_[16 * std::size_t{x / 4} + texelRow + x % 4];
    }
    FinishRead(row);
    return CONVERT_OK;
}

// With max 63, a y of 0.3 gives r 19.4 and code 19, so 19/63, about 0.302, is stored.
void BlockPixelCodec::QuantizeKeyColor() {
    const bool fourBitAlpha = format_ == kExplicitColor || format_ == kExplicitOnly;
    keyPixel_.x = Level(keyPixel_.x, 31);
    keyPixel_.y = Level(keyPixel_.y, 63);
    keyPixel_.z = Level(keyPixel_.z, 31);
    keyPixel_.w = Level(keyPixel_.w, fourBitAlpha ? 15 : 255);
}

}  // namespace tesk
