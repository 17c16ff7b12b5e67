#include "engine/core/FreedMemory.h"

#include <cstdlib>   // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tesk {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    // Every arena, and the free pages inside the heap too, not only its top.
    malloc_trim(0);
#endif
}

void KeepLargeBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
    // Setting these switches the library's sliding sizes off. The free
    // memory kept at the top of the heap stays some megabytes: a frame
    // allocates and frees that much in pieces below the mapping size (the
    // software rasterizer bins a frame's draws in blocks of 64 KiB, about
    // 5 MiB of them on the adventure map), and handing it back at the end
    // of every frame, to fault it in again at the next, would cost a
    // millisecond a frame.
    constexpr int kLargeBlock = 128 * 1024;
    constexpr int kKeptAtTheTop = 16 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptAtTheTop);
#endif
}

}  // namespace tesk
