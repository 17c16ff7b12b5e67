/*
 * Converts texture data between stored and native byte order. A swap descriptor holds a unit size
 * in its high 16 bits and an element size in its low 16 bits. Swapping a unit reverses the order
 * of its elements, and three named descriptors get dedicated byte shuffles. EndianSwapCopy walks a
 * run of equal units, SwapSpan cuts long spans into such runs, and EndianSwapVolume works out the
 * element size and extent from a format code, then swaps whole slices, planes or single rows.
 */
#include "engine/image/convert/EndianSwap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/image/convert/TextureFormat.h"
#include "engine/image/convert/TextureGeometry.h"

namespace tesk {
namespace {

// True when the two n-byte ranges share a byte; equal pointers count as overlapping whenever n is
// above 0.
bool Overlaps(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) { return a < b + n && b < a + n; }

// Reverses the order of `count` elements of `e` bytes in place.
void ReverseInPlace(std::uint8_t* p, std::uint32_t e, std::uint32_t count) {
    std::uint8_t tmp[256];
    // i and j meet in the middle, so with an odd count the middle element stays put: count 5
    // exchanges the pairs (0,4) and (1,3).
    for (std::uint32_t i = 0, j = count - 1; i < j; ++i, --j) {
        std::uint8_t* a = p + std::size_t{i} * e;
        std::uint8_t* b = p + std::size_t{j} * e;
        for (std::uint32_t done = 0; done < e;) {
            const std::uint32_t n = std::min<std::uint32_t>(e - done, sizeof tmp);
            std::memcpy(tmp, a + done, n);
            std::memcpy(a + done, b + done, n);
            std::memcpy(b + done, tmp, n);
            done += n;
        }
    }
}

// Writes the u-byte unit at s to d with its e-byte elements in reverse order; bytes after the last
// whole element keep their place, and an element size of 0 or not below u means a plain copy.
void SwapUnit(std::uint8_t* d, const std::uint8_t* s, std::uint32_t u, std::uint32_t e) {
    if (u == 0) return;
    if (e == 0 || e >= u) {
        if (d != s) std::memmove(d, s, u);
        return;
    }
    // Example: u 8, e 2 gives count 4 and turns elements AB CD EF GH into GH EF CD AB.
    const std::uint32_t count = u / e;
    const std::uint32_t body = count * e;
    // Overlapping ranges are first moved to d and reversed there, so no source byte is read after
    // it has been overwritten.
    if (d == s || Overlaps(d, s, u)) {
        if (d != s) std::memmove(d, s, u);
        ReverseInPlace(d, e, count);
    } else {
        for (std::uint32_t i = 0; i < count; ++i)
            std::memcpy(d + std::size_t{i} * e, s + std::size_t{count - 1 - i} * e, e);
        if (body < u) std::memcpy(d + body, s + body, u - body);
    }
}

}  // namespace

// Mode 0 keeps native order: units of elementBytes with element size 0, which every swap treats as
// a copy. Other unknown modes give 0, a zero unit size.
std::uint32_t GetEndianSwapDescriptor(std::uint32_t endianMode, std::uint32_t elementBytes) {
    switch (endianMode) {
        case 0: return (elementBytes & 0xFFFFu) << 16;
        case 1: return SWAP_BYTES_IN_16;
        case 2: return SWAP_BYTES_IN_32;
        case 3: return SWAP_HALVES_IN_32;
        default: return 0;
    }
}

// The named swaps gather the bytes into a local array before storing them, so dst may equal src.
void EndianSwapUnits(void* dst, const void* src, std::uint32_t descriptor) {
    auto* d = static_cast<std::uint8_t*>(dst);
    const auto* s = static_cast<const std::uint8_t*>(src);
    switch (descriptor) {
        case SWAP_BYTES_IN_32: {
            const std::uint8_t b[4] = {s[3], s[2], s[1], s[0]};
            std::memcpy(d, b, 4);
            return;
        }
        case SWAP_BYTES_IN_16: {
            const std::uint8_t b[2] = {s[1], s[0]};
            std::memcpy(d, b, 2);
            return;
        }
        case SWAP_HALVES_IN_32: {
            const std::uint8_t b[4] = {s[2], s[3], s[0], s[1]};
            std::memcpy(d, b, 4);
            return;
        }
        default: SwapUnit(d, s, descriptor >> 16, descriptor & 0xFFFFu);
    }
}

void EndianSwapCopy(void* dst, const void* src, std::uint32_t descriptor, std::uint32_t unitBytes,
                    std::uint32_t count) {
    const std::uint32_t e = descriptor & 0xFFFFu;
    if (count == 0 || unitBytes == 0) return;
    // An in-place call with nothing to reorder has no work to do.
    if (dst == src && (e == 0 || e >= unitBytes)) return;
    // The unit size is the step; a descriptor naming another unit size is
    // read with this one so that no unit reaches past its own bytes.
    const std::uint32_t unitDescriptor = (std::min<std::uint32_t>(unitBytes, 0xFFFFu) << 16) | e;
    auto* d = static_cast<std::uint8_t*>(dst);
    const auto* s = static_cast<const std::uint8_t*>(src);
    // Each unit is read whole before it is written; walking downwards when
    // dst lies above src within reach, so overlapping buffers behave like a
    // memory move. Otherwise a plain forward loop the compiler can vectorise.
    const std::size_t total = std::size_t{count} * unitBytes;
    // Example: unitBytes 4, count 3, d = s + 4: units go from offset 8 down to 0, so each is read
    // before the unit below writes over it.
    const bool downwards = d > s && d < s + total;
    auto walk = [&](auto&& one) {
        if (downwards) {
            for (std::size_t i = count; i-- > 0;) one(i * unitBytes);
        } else {
            for (std::size_t off = 0; off < total; off += unitBytes) one(off);
        }
    };
    // The caller's unit size is part of the rebuilt descriptor that is matched here; units that
    // match no named swap go through SwapUnit one at a time.
    switch (unitDescriptor) {
        case SWAP_BYTES_IN_32:
            walk([&](std::size_t off) {
                std::uint32_t v;
                std::memcpy(&v, s + off, 4);
                v = __builtin_bswap32(v);
                std::memcpy(d + off, &v, 4);
            });
            return;
        case SWAP_BYTES_IN_16:
            walk([&](std::size_t off) {
                std::uint16_t v;
                std::memcpy(&v, s + off, 2);
                v = __builtin_bswap16(v);
                std::memcpy(d + off, &v, 2);
            });
            return;
        case SWAP_HALVES_IN_32:
            walk([&](std::size_t off) {
                std::uint32_t v;
                std::memcpy(&v, s + off, 4);
                // Rotating by 16 bits exchanges the two 16-bit halves and keeps the byte order
                // inside each half.
                v = (v >> 16) | (v << 16);
                std::memcpy(d + off, &v, 4);
            });
            return;
        default: walk([&](std::size_t off) { SwapUnit(d + off, s + off, unitBytes, e); });
    }
}

namespace {

// Swaps `bytes` bytes as whole units; a tail shorter than a unit is copied.
void SwapSpan(std::uint8_t* d, const std::uint8_t* s, std::size_t bytes, std::uint32_t descriptor,
              std::uint32_t unitBytes) {
    if (unitBytes == 0) return;
    const std::size_t units = bytes / unitBytes;
    const std::size_t tail = bytes - units * unitBytes;
    std::size_t done = 0;
    while (done < units) {
        // Runs are capped at 2^30 units so that each count fits the 32-bit parameter of
        // EndianSwapCopy.
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(units - done, 0x40000000u));
        EndianSwapCopy(d + done * unitBytes, s + done * unitBytes, descriptor, unitBytes, n);
        done += n;
    }
    // When d equals s, the tail is already in place.
    if (tail && d != s) std::memmove(d + units * unitBytes, s + units * unitBytes, tail);
}

}  // namespace

void EndianSwapVolume(void* dst, std::uint32_t dstRowPitch, std::uint32_t dstSlicePitch, const void* src,
                      std::uint32_t srcRowPitch, std::uint32_t srcSlicePitch, std::uint32_t width,
                      std::uint32_t height, std::uint32_t depth, std::uint32_t code) {
    const std::uint32_t id = FormatIdOf(code);
    std::uint32_t bits = GetBitsPerElement(id);
    if (IsTiledCode(code)) {
        const std::uint32_t dimension = depth > 1 ? 2 : 1;
        PadTiledDimensions(&width, &height, &depth, bits, id, dimension, true);
    }
    std::uint32_t bw = 1, bh = 1;
    GetBlockSize(id, &bw, &bh);
    std::uint32_t across = width, down = height;
    // Elements of ids 11 and 12 are pixel pairs, so width 5 gives 3 elements across. A 4 x 4 block
    // format uses one block as its element, so 10 x 6 pixels gives 3 x 2 blocks.
    if (id == 11 || id == 12) {
        bits *= 2;
        across = (width + 1) / 2;
    } else if (bw == 4 && bh == 4) {
        bits *= 16;
        across = (width + 3) / 4;
        down = (height + 3) / 4;
    }
    const std::uint32_t elementBytes = bits / 8;
    const std::uint32_t descriptor = GetEndianSwapDescriptor(EndianModeOf(code), elementBytes);
    const std::uint32_t unitBytes = descriptor >> 16;
    // Nothing to swap: an element smaller than a byte, a zero unit size or an empty extent.
    if (elementBytes == 0 || unitBytes == 0 || across == 0 || down == 0 || depth == 0) return;

    auto* d = static_cast<std::uint8_t*>(dst);
    const auto* s = static_cast<const std::uint8_t*>(src);
    const std::size_t rowBytes = std::size_t{across} * elementBytes;
    // Equal row pitches made of whole elements let a slice be swapped as one span, padding between
    // rows included. Surfaces of 16 or fewer pixels in either dimension go row by row.
    const bool wholeSlices = dstRowPitch % elementBytes == 0 && dstRowPitch == srcRowPitch && width > 16 &&
                             height > 16;
    // Equal slice pitches let all slices go as one span of dstSlicePitch x depth bytes.
    if (wholeSlices && depth > 1 && dstSlicePitch == srcSlicePitch && dstSlicePitch % elementBytes == 0) {
        SwapSpan(d, s, std::size_t{dstSlicePitch} * depth, descriptor, unitBytes);
        return;
    }
    for (std::uint32_t z = 0; z < depth; ++z) {
        std::uint8_t* ds = d + std::size_t{z} * dstSlicePitch;
        const std::uint8_t* ss = s + std::size_t{z} * srcSlicePitch;
        if (wholeSlices) {
            SwapSpan(ds, ss, std::size_t{dstRowPitch} * down, descriptor, unitBytes);
            continue;
        }
        // Only the rowBytes of each row are swapped, so the padding after them is left untouched.
        for (std::uint32_t y = 0; y < down; ++y)
            SwapSpan(ds + std::size_t{y} * dstRowPitch, ss + std::size_t{y} * srcRowPitch, rowBytes, descriptor,
                     unitBytes);
    }
}

void EndianSwapSurface(void* dst, std::uint32_t dstPitch, const void* src, std::uint32_t srcPitch,
                       std::uint32_t width, std::uint32_t height, std::uint32_t code) {
    // A surface is one slice whose slice pitch is its row pitch times its height.
    EndianSwapVolume(dst, dstPitch, dstPitch * height, src, srcPitch, srcPitch * height, width, height, 1, code);
}

}  // namespace tesk
