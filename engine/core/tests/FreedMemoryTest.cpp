// Freed heap memory goes back to the system once asked for.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/FreedMemory.h"
#include "testing/Sanitizers.h"

namespace tesk {
namespace {

// Resident bytes of this process (0 when it cannot be read).
std::size_t ResidentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

// The sanitizers bring an allocator of their own, which keeps what is freed.
#if ZEMTI_ADDRESS_SANITIZER || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif

TEST(FreedMemory, PagesFreedInsideTheHeapLeaveTheProcess) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator keeps its own memory";
    if (ResidentBytes() == 0) GTEST_SKIP() << "no /proc/self/statm";
    // 48 MiB in pieces small enough to come from the heap, all touched, each
    // followed by a small piece that stays: once the big ones are freed the
    // heap is full of holes that free() alone cannot give back, as after a
    // loading step.
    constexpr std::size_t kPiece = 32 * 1024, kPieces = 48 * 32;
    std::vector<char*> pieces, kept;
    pieces.reserve(kPieces);
    kept.reserve(kPieces);
    for (std::size_t i = 0; i < kPieces; ++i) {
        pieces.push_back(new char[kPiece]);
        std::memset(pieces.back(), 1, kPiece);
        kept.push_back(new char[64]);
    }
    for (char* p : pieces) delete[] p;
    const std::size_t before = ResidentBytes();
    ReturnFreedMemory();
    const std::size_t after = ResidentBytes();
    for (char* p : kept) delete[] p;
    EXPECT_GT(before, after + 32u * 1024 * 1024) << "resident " << before << " then " << after;
}

// After a block of some megabytes was freed, blocks a little smaller still
// leave the process when they are freed.
TEST(FreedMemory, LargeBlocksLeaveTheProcessWhenFreedEvenAfterABiggerOne) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator keeps its own memory";
    if (ResidentBytes() == 0) GTEST_SKIP() << "no /proc/self/statm";
    KeepLargeBlocksOutOfTheHeap();
    constexpr std::size_t kMiB = 1024 * 1024;
    auto touched = [](std::size_t bytes) {
        char* block = new char[bytes];
        std::memset(block, 1, bytes);
        return block;
    };
    delete[] touched(8 * kMiB);   // a decoded picture, say
    std::vector<char*> blocks;
    for (int i = 0; i < 6; ++i) blocks.push_back(touched(kMiB));
    char* kept = new char[64];   // a small block allocated after them
    const std::size_t before = ResidentBytes();
    for (char* block : blocks) delete[] block;
    const std::size_t after = ResidentBytes();
    delete[] kept;
    EXPECT_GT(before, after + 5 * kMiB) << "resident " << before << " then " << after;
}

// A frame allocates and frees some megabytes in pieces below the mapping
// size (the software rasterizer's 64 KiB blocks): the heap keeps them
// instead of handing them back and faulting them in again.
TEST(FreedMemory, AFramesWorthOfPiecesStaysWithTheHeap) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator keeps its own memory";
    KeepLargeBlocksOutOfTheHeap();
    std::vector<char*> pieces;
    for (int i = 0; i < 128; ++i) {   // 8 MiB
        pieces.push_back(new char[64 * 1024 - 64]);
        pieces.back()[0] = 1;
    }
    const void* top = ::sbrk(0);
    for (char* piece : pieces) delete[] piece;
    EXPECT_EQ(::sbrk(0), top);
}

TEST(FreedMemory, MemoryInUseIsUntouched) {
    std::vector<int> held(1 << 20, 7);
    std::vector<char*> freed;
    for (int i = 0; i < 64; ++i) freed.push_back(new char[100000]);
    for (char* p : freed) delete[] p;
    ReturnFreedMemory();
    for (int v : held) ASSERT_EQ(v, 7);
    held.assign(held.size(), 9);   // still ours to write
    EXPECT_EQ(held.back(), 9);
}

}  // namespace
}  // namespace tesk
