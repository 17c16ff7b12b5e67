/*
 * Wraps malloc and free with two process-wide atomic counters: a countdown that makes one chosen
 * allocation return null, and a count of successful allocations not yet freed.
 */
#include "engine/image/convert/ConversionAlloc.h"

#include <atomic>
#include <cstdlib>

namespace tesk {
namespace {
std::atomic<std::uint32_t> g_failIn{0};
std::atomic<std::int64_t> g_outstanding{0};
}  // namespace

void* ConversionAlloc(std::size_t bytes) {
    std::uint32_t n = g_failIn.load(std::memory_order_relaxed);
    if (n != 0) {
        g_failIn.store(n - 1, std::memory_order_relaxed);
        // Each call lowers the countdown; the call that finds 1 fails and leaves it at 0, which
        // turns the hook off.
        if (n == 1) return nullptr;
    }
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p) g_outstanding.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void ConversionFree(void* p) {
    if (!p) return;
    g_outstanding.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}

void SetConversionAllocFailure(std::uint32_t n) { g_failIn.store(n, std::memory_order_relaxed); }

std::int64_t ConversionAllocOutstanding() { return g_outstanding.load(std::memory_order_relaxed); }

}  // namespace tesk
