// Fuzz target: the texture conversion's surface functions, ConvertSurface
// (block destinations included: block encoding, the image filter and the
// pixel codecs run behind it) and TileSurface, with fuzzed format codes,
// sizes, rectangle, point, flags, alpha threshold and pixel bytes. Every surface is a heap buffer of exactly
// the size GetMipLevelDesc reports for it, so a write or read past a
// surface is an AddressSanitizer finding. The function's promises are
// checked: a refusal leaves the destination untouched, a failing
// allocation is reported, and nothing stays allocated.
//
// Input: 32 bytes of parameters (see Params), then the source's bytes
// (repeated to fill the source surface).

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/image/convert/ConversionAlloc.h"
#include "engine/image/convert/ConvertSurface.h"
#include "engine/image/convert/TextureFormat.h"
#include "engine/image/convert/TextureHeader.h"
#include "engine/image/convert/TileSurface.h"
#include "fuzz/support/FuzzSupport.h"

using namespace tesk;

namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    template <class T>
    T Take() {
        T v{};
        if (at + sizeof v <= size) std::memcpy(&v, data + at, sizeof v);
        at += sizeof v;
        return v;
    }
};

struct Surface {
    MipLevelDesc level{};
    std::vector<std::uint8_t> bytes;
};

// A linear (or tiled) level of `code`; false when the header refuses it.
bool MakeSurface(std::uint32_t width, std::uint32_t height, std::uint32_t code, Surface& out) {
    TextureHeader header{};
    if (SetUpTextureHeader(width, height, 1, 0, code, 0, 0, 0, 0, header) == 0) return false;
    if (GetMipLevelDesc(header, 0, out.level) == 0) return false;
    if (out.level.rowPitch == 0 || out.level.levelSize < std::uint64_t{out.level.rowPitch} * out.level.heightInBlocks)
        fuzz::Fail("level of %ux%u code 0x%08x: pitch %u, %u rows, size %u", width, height, code, out.level.rowPitch,
                   out.level.heightInBlocks, out.level.levelSize);
    out.bytes.assign(out.level.levelSize, 0);
    return true;
}

// Whether `rect` may be handed over as a part of a surface of `width` x
// `height`: ConvertSurface cannot know the source's size, the caller
// promises it. Inverted and negative rectangles go in (they must be refused).
bool CallerMayPass(const ConversionRect& r, std::uint32_t width, std::uint32_t height) {
    if (r.left < 0 || r.top < 0 || r.right < r.left || r.bottom < r.top) return true;
    return static_cast<std::uint32_t>(r.right) <= width && static_cast<std::uint32_t>(r.bottom) <= height;
}

void CheckConvert(Reader& in) {
    const std::uint32_t dstCode = in.Take<std::uint32_t>() & ~FORMAT_CODE_TILED;
    const std::uint32_t srcCode = in.Take<std::uint32_t>() & ~FORMAT_CODE_TILED;
    const std::uint32_t dstWidth = 1 + in.Take<std::uint8_t>() % 80, dstHeight = 1 + in.Take<std::uint8_t>() % 80;
    const std::uint32_t srcWidth = 1 + in.Take<std::uint8_t>() % 80, srcHeight = 1 + in.Take<std::uint8_t>() % 80;
    ConversionRect rect{in.Take<std::int8_t>(), in.Take<std::int8_t>(), in.Take<std::int8_t>(), in.Take<std::int8_t>()};
    const ConversionPoint point{in.Take<std::int8_t>(), in.Take<std::int8_t>()};
    const std::uint8_t choice = in.Take<std::uint8_t>();
    const std::uint32_t flags = choice & 0x1Fu;
    const bool nullRect = (choice & 0x20u) != 0, nullPoint = (choice & 0x40u) != 0;
    const float alphaRef = in.Take<float>();
    const std::uint8_t failAllocation = in.Take<std::uint8_t>();
    const std::uint8_t tileElement = in.Take<std::uint8_t>();

    Surface src, dst;
    if (!MakeSurface(srcWidth, srcHeight, srcCode, src) || !MakeSurface(dstWidth, dstHeight, dstCode, dst)) return;
    for (std::size_t i = 0; i < src.bytes.size(); ++i)
        src.bytes[i] = in.at < in.size ? in.data[in.at + i % (in.size - in.at)] : static_cast<std::uint8_t>(i);

    const ConversionRect wholeDestination{0, 0, static_cast<std::int32_t>(dstWidth), static_cast<std::int32_t>(dstHeight)};
    if (!CallerMayPass(nullRect ? wholeDestination : rect, srcWidth, srcHeight)) return;

    const std::vector<std::uint8_t> before = dst.bytes;
    const std::int64_t outstanding = ConversionAllocOutstanding();
    SetConversionAllocFailure(failAllocation % 5);
    const ConvertResult r =
        ConvertSurface(dst.bytes.data(), dst.level.rowPitch, dstWidth, dstHeight, dstCode, nullPoint ? nullptr : &point,
                       src.bytes.data(), src.level.rowPitch, srcCode, nullRect ? nullptr : &rect, flags, alphaRef);
    SetConversionAllocFailure(0);
    if (ConversionAllocOutstanding() != outstanding) fuzz::Fail("ConvertSurface left scratch buffers allocated");
    // CONVERT_E_FAIL: a block destination without an encoder.
    if (r != CONVERT_OK && r != CONVERT_E_NOTIMPL && r != CONVERT_E_INVALIDARG && r != CONVERT_E_OUTOFMEMORY &&
        r != CONVERT_E_FAIL)
        fuzz::Fail("ConvertSurface answered 0x%08x", static_cast<std::uint32_t>(r));
    if ((r == CONVERT_E_NOTIMPL || r == CONVERT_E_INVALIDARG) && dst.bytes != before)
        fuzz::Fail("ConvertSurface refused (0x%08x) but wrote", static_cast<std::uint32_t>(r));

    // Tile the converted surface into the tiled level of the same code.
    Surface tiled;
    if (!MakeSurface(dstWidth, dstHeight, dstCode | FORMAT_CODE_TILED, tiled)) return;
    // Mostly the level's own element size; now and then an odd one, which must be refused.
    const std::uint32_t element = tileElement < 200 ? tiled.level.bytesPerBlock : tileElement % 20;
    if (element != tiled.level.bytesPerBlock &&
        (element == 1 || element == 2 || element == 4 || element == 8 || element == 16))
        return;  // a larger element than the level holds is the caller's fault
    ConversionRect tileRect{rect.left / 4, rect.top / 4, rect.right / 4, rect.bottom / 4};
    const ConversionPoint tilePoint{point.x / 4, point.y / 4};
    // The linear surface holds widthInBlocks x heightInBlocks elements of the level's size.
    if (!CallerMayPass(tileRect, dst.level.widthInBlocks, dst.level.heightInBlocks)) return;
    if (std::uint64_t{dst.level.widthInBlocks} * element > dst.level.rowPitch) return;
    const std::vector<std::uint8_t> tiledBefore = tiled.bytes;
    const bool ok = TileSurface(tiled.bytes.data(), tiled.level.widthInBlocks, tiled.level.heightInBlocks,
                                nullPoint ? nullptr : &tilePoint, dst.bytes.data(), dst.level.rowPitch,
                                nullRect ? nullptr : &tileRect, element);
    if (!ok && tiled.bytes != tiledBefore) fuzz::Fail("TileSurface refused but wrote");
    if (ConversionAllocOutstanding() != outstanding) fuzz::Fail("TileSurface left a buffer allocated");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputScope scope;
    Reader in{data, size};
    CheckConvert(in);
    return 0;
}
