// Truncated and damaged pictures: every cut of one file per codec, and every
// byte of it replaced by a few values, decodes or fails cleanly (false or the
// codec's assertion), never reads outside the data (checked under the
// address sanitizer) and never asks for more than 64 MiB at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/TeskException.h"
#include "engine/image/ImageCodecs.h"
#include "engine/image/tests/ImageTestSupport.h"
#include "testing/Sanitizers.h"

namespace {
std::atomic<bool> g_track{false};
std::atomic<std::size_t> g_largest{0};
void NoteAllocation(std::size_t size) {
    if (!g_track.load(std::memory_order_relaxed)) return;
    std::size_t seen = g_largest.load();
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
}
}  // namespace


#if ZEMTI_ADDRESS_SANITIZER
// The sanitizer owns operator new and malloc; its hooks see both (the
// libraries' own allocations included).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, std::size_t size) { NoteAllocation(size); }
void OnFree(const volatile void*) {}
[[maybe_unused]] const int g_hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace
#else
void* operator new(std::size_t size) {
    NoteAllocation(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    NoteAllocation(size);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return ::operator new(size, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif

namespace tesk {
namespace {

using imagetests::Bytes;

struct Sample {
    const char* name;
    const char* extension;
    Bytes bytes;
};

// A file of the DDS writer (tiled, in its code's byte order); RGBA gets
// alpha ramps, so it is stored as DXT3.
Bytes Written(ImageDataType type, std::uint16_t w, std::uint16_t h) {
    Bytes pixels(std::size_t{w} * h * BytesPerPixelOf(type));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 29 + 3);
    Bytes file;
    ImageDataLoadSaveDDS codec;
    EXPECT_TRUE(codec.Encode(ImageData(pixels, type, w, h), "written.dds", file));
    return file;
}

std::vector<Sample> Samples() {
    Bytes tga = imagetests::TgaHeader(10, 8, 4, 32, 0x00);
    for (int i = 0; i < 8; ++i) {
        const Bytes packet = i % 2 ? Bytes{0x83, 1, 2, 3, 4} : Bytes{0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        tga.insert(tga.end(), packet.begin(), packet.end());
    }
    Bytes blocks;
    for (int i = 0; i < 4; ++i) {
        const Bytes b = imagetests::SolidBlock(static_cast<std::uint16_t>(0x1234 * (i + 1)), 40 * i);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    return {
        {"png", "png", imagetests::RgbaPng(12, 9)},
        {"interlaced png", "png", imagetests::RgbaPng(9, 7, true)},
        {"jpeg", "jpg", imagetests::WriteJpeg(16, 16, 3, JCS_RGB, false, {200, 30, 90})},
        {"progressive jpeg", "jpg", imagetests::WriteJpeg(16, 16, 3, JCS_RGB, true, {20, 130, 90})},
        {"run-length tga", "tga", tga},
        {"dxt5 dds", "dds", imagetests::DxtDds(kFourCCDXT5, 8, 8, blocks, true)},
        {"tiled gray-alpha dds", "dds", Written(IMAGE_DATA_GRAY_ALPHA, 9, 5)},
        {"tiled dxt3 dds", "dds", Written(IMAGE_DATA_RGBA, 6, 7)},
    };
}

// Decodes; answers "ok", "false" or "threw". Anything else (a crash, a
// foreign exception) ends the test.
std::string Outcome(const char* extension, const Bytes& bytes, ImageData& image) {
    auto codec = Factory<ImageDataLoadSave>::Create(extension);
    try {
        return codec->Decode(bytes.data(), bytes.size(), "damaged", image) ? "ok" : "false";
    } catch (const TeskException&) {
        return "threw";
    }
}

class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        g_largest = 0;
        g_track = true;
    }
    void TearDown() override {
        g_track = false;
        EXPECT_LE(g_largest.load(), std::size_t{64} << 20) << "a damaged picture asked for too much memory";
    }
};

TEST_F(DamagedFiles, EveryTruncationFailsCleanly) {
    for (const Sample& sample : Samples()) {
        ImageData whole;
        ASSERT_EQ(Outcome(sample.extension, sample.bytes, whole), "ok") << sample.name;
        for (std::size_t length = 0; length < sample.bytes.size(); ++length) {
            // A copy of exactly `length` bytes, so reading past it is caught.
            const Bytes cut(sample.bytes.begin(), sample.bytes.begin() + static_cast<long>(length));
            ImageData image;
            const std::string outcome = Outcome(sample.extension, cut, image);
            if (outcome == "ok") {
                EXPECT_EQ(image.GetWidth(), whole.GetWidth()) << sample.name << " cut at " << length;
                EXPECT_LE(image.GetByteCount(), whole.GetByteCount() + 64) << sample.name << " cut at " << length;
            }
        }
    }
}

TEST_F(DamagedFiles, SingleDamagedBytesFailCleanly) {
    for (const Sample& sample : Samples()) {
        int refused = 0;
        for (std::size_t at = 0; at < sample.bytes.size(); ++at) {
            for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF},
                                       static_cast<std::uint8_t>(sample.bytes[at] ^ 0x80)}) {
                Bytes damaged = sample.bytes;
                damaged[at] = value;
                ImageData image;
                const std::string outcome = Outcome(sample.extension, damaged, image);
                refused += outcome != "ok";
                if (outcome == "ok") {
                    EXPECT_LE(image.GetByteCount(), kMaxImageDataBytes);
                }
            }
        }
        EXPECT_GT(refused, 0) << sample.name << ": some damage must be noticed";
    }
}

}  // namespace
}  // namespace tesk
