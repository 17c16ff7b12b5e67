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
    // Setting either size switches the library's sliding sizes off.
    constexpr int kLargeBlock = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
    mallopt(M_TRIM_THRESHOLD, kLargeBlock);
#endif
}

}  // namespace tesk
