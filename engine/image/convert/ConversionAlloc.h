#pragma once
// Temporary buffers of the texture conversion functions. Every scratch
// buffer they take comes from here, so that a test can make the n-th
// allocation fail and check that the caller reports it and frees the rest.
//
//   void* p = ConversionAlloc(bytes);
//   if (!p) return CONVERT_E_OUTOFMEMORY;
//   ...
//   ConversionFree(p);
#include <cstddef>
#include <cstdint>

namespace tesk {

// malloc; null when it fails (or the test hook says so). 0 bytes gives a
// valid, freeable pointer.
void* ConversionAlloc(std::size_t bytes);
// free; null is ignored.
void ConversionFree(void* p);

// Test hook: the n-th call of ConversionAlloc from now (1 = the next one)
// fails; 0 turns the hook off. The count is per process, not per thread.
void SetConversionAllocFailure(std::uint32_t n);
// Allocations taken and not yet freed, for leak checks in tests.
std::int64_t ConversionAllocOutstanding();

}  // namespace tesk
