// One tiled level of the engine's own DDS pictures: converted and tiled on
// writing, untiled and put back into native byte order on reading.
#include "engine/image/DdsTiledLevel.h"

#include <algorithm>
#include <cstring>

#include "engine/image/convert/ConvertSurface.h"
#include "engine/image/convert/EndianSwap.h"
#include "engine/image/convert/TextureFormat.h"
#include "engine/image/convert/TextureHeader.h"
#include "engine/image/convert/TileSurface.h"

namespace tesk {

namespace {

// Level 0 of a one-level 2D texture of `code`; false when the header
// refuses the size or the format.
bool DescribeLevel(std::uint32_t code, std::uint32_t width, std::uint32_t height, MipLevelDesc& desc) {
    // The side limit is enforced here, so every caller of this helper inherits it.
    if (width == 0 || height == 0 || width > kMaxTiledPictureSide || height > kMaxTiledPictureSide) return false;
    TextureHeader header{};
    // Sets up a one-level 2D header. A zero return from either call means the format or size is
    // refused.
    if (SetUpTextureHeader(width, height, 1, 0, code, 0, 0, 0, 0, header) == 0) return false;
    if (GetMipLevelDesc(header, 0, desc) == 0) return false;
    // Element sizes must be among those that TiledRun and the element copies handle.
    switch (desc.bytesPerBlock) {
        case 1: case 2: case 4: case 8: case 16: break;
        default: return false;
    }
    // The level must hold every element the tiled addresses reach.
    if (IsTiledCode(code) &&
        TiledSurfaceBytes(desc.widthInBlocks, desc.heightInBlocks, desc.bytesPerBlock) > desc.levelSize)
        return false;
    // Passing this leaves `desc` describing level 0, with levelSize covering every tiled address.
    return true;
}

// Elements that lie next to each other in the tiled layout, from an
// aligned column: 8 of 1 or 2 bytes, 4 of 4, 2 of 8, 1 of 16.
std::uint32_t TiledRun(std::uint32_t elementBytes) { return elementBytes <= 2 ? 8 : 16 / elementBytes; }

}  // namespace

std::size_t TiledLevelBytes(std::uint32_t code, std::uint32_t width, std::uint32_t height) {
    MipLevelDesc desc{};
    // Zero doubles as the refusal signal, since a described level is never empty.
    return DescribeLevel(code, width, height, desc) ? desc.levelSize : 0;
}

bool EncodeTiledLevel(const ImageData& image, std::uint32_t sourceCode, std::uint32_t targetCode, TiledLevel& level,
                      std::int32_t* result) {
    const std::uint32_t w = image.GetWidth(), h = image.GetHeight();
    // Pixels are first converted into linear rows of the target format, then tiled. This is why
    // the target is also described with the tiled bit cleared.
    const std::uint32_t linearCode = targetCode & ~FORMAT_CODE_TILED;
    const std::uint32_t plainSource = sourceCode & ~FORMAT_CODE_TILED;
    MipLevelDesc linear{}, tiled{};
    if (!DescribeLevel(linearCode, w, h, linear) || !DescribeLevel(targetCode | FORMAT_CODE_TILED, w, h, tiled))
        return false;
    // The source rows are taken as packed. For example, a 32-bit source at width 100 gives 400
    // bytes per row.
    const std::uint32_t sourcePitch = GetBitsPerElement(FormatIdOf(plainSource)) / 8 * w;
    if (sourcePitch == 0 || image.GetByteCount() < std::size_t{sourcePitch} * h) return false;

    std::vector<std::uint8_t> rows(linear.levelSize);
    const ConvertResult r = ConvertSurface(rows.data(), linear.rowPitch, w, h, linearCode, nullptr,
                                           image.GetPixels().data(), sourcePitch, plainSource, nullptr, 0, 0.5f);
    // The conversion result is reported even when it fails.
    if (result) *result = r;
    if (ConvertFailed(r)) return false;

    std::vector<std::uint8_t> out(tiled.levelSize);
    // Tiling reads the linear rows at their own pitch and writes elements of the tiled level's
    // size.
    if (!TileSurface(out.data(), tiled.widthInBlocks, tiled.heightInBlocks, nullptr, rows.data(), linear.rowPitch,
                     nullptr, tiled.bytesPerBlock))
        return false;
    // `level` is assigned only here, after every step has succeeded.
    level.bytes = std::move(out);
    level.rowPitch = tiled.rowPitch;
    return true;
}

bool DecodeTiledLevel(std::uint32_t code, std::uint32_t width, std::uint32_t height, const std::uint8_t* stored,
                      std::size_t storedBytes, std::vector<std::uint8_t>& linear) {
    MipLevelDesc desc{};
    // The stored bytes must cover the whole described level before any copying starts.
    if (!IsTiledCode(code) || !DescribeLevel(code, width, height, desc) || storedBytes < desc.levelSize) return false;
    const std::uint32_t e = desc.bytesPerBlock;
    const std::uint32_t across = desc.widthInBlocks, down = desc.heightInBlocks;
    const std::size_t rowBytes = std::size_t{across} * e;
    std::vector<std::uint8_t> out(rowBytes * down);
    const std::uint32_t run = TiledRun(e);
    for (std::uint32_t y = 0; y < down; ++y) {
        std::uint8_t* row = out.data() + y * rowBytes;
        // Each step copies one run of adjacent tiled elements. For example, with 4-byte elements
        // and 10 across, x = 0, 4 and 8 copy 4, 4 and 2 elements.
        for (std::uint32_t x = 0; x < across; x += run) {
            // The offset is 64-bit so the bounds test below cannot wrap.
            const std::uint64_t at = TiledElementOffset(x, y, across, e);
            const std::size_t n = std::size_t{std::min(run, across - x)} * e;
            if (at + n > desc.levelSize) return false;  // never past the level, whatever the geometry says
            std::memcpy(row + std::size_t{x} * e, stored + at, n);
        }
    }
    // Mode 0 means the stored bytes are already in native order.
    const std::uint32_t mode = EndianModeOf(code);
    if (mode != 0) {
        const std::uint32_t descriptor = GetEndianSwapDescriptor(mode, e);
        // The upper 16 bits of the descriptor give the swap unit. The buffer must divide evenly
        // into units, or the level is refused.
        const std::uint32_t unit = descriptor >> 16;
        if (unit == 0 || out.size() % unit != 0) return false;
        // The swap runs in place over the untiled rows.
        EndianSwapCopy(out.data(), out.data(), descriptor, unit, static_cast<std::uint32_t>(out.size() / unit));
    }
    // `linear` is replaced only on success.
    linear = std::move(out);
    return true;
}

}  // namespace tesk
