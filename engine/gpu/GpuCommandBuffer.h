#pragma once
// The command buffer of a GpuDevice: command-space allocation from the ring,
// a fixed buffer or a callback; command segments, their closing and the
// kick-off with its fence and flush packets; fences and the waits on them;
// and the scissor writer.
//
//   StartNewSegment(device, 0);            // the first segment
//   std::uint32_t data = AllocateCommandSpace(device, 16, 32);
//   WriteCommandWord(device, gpu_packet::kWaitIdle);
//   KickOff(device);
//   WaitForFence(device, device.NextFence - 2, 0);
//
// The waits check once and answer whether the GPU is there: this device has
// no wait primitive that blocks. Running out of command memory is sticky:
// allocations answer 0 and segments go to the scratch buffer, whose packets
// are thrown away.
#include <cstdint>

#include "engine/gpu/GpuDevice.h"

namespace tesk {

// Appends one word after the cursor.
void WriteCommandWord(GpuDevice& device, std::uint32_t word);

// `words` 32-bit words of data aligned to `alignment` bytes (a power of 2);
// 0 when out of command memory.
std::uint32_t AllocateCommandSpace(GpuDevice& device, std::uint32_t words, std::uint32_t alignment);

// Ring allocation: mode 1 data, mode 2 a command segment. `size` in bytes,
// raised or cut to what was granted. Answers the address or 0.
std::uint32_t RingAllocate(GpuDevice& device, int mode, std::uint32_t& size, std::uint32_t alignment);

std::uint32_t StartNewSegment(GpuDevice& device, std::uint32_t words);
void CloseSegment(GpuDevice& device);
std::uint32_t KickOff(GpuDevice& device);

// Writes the 10 fence words at `at`; answers the address after them.
std::uint32_t WriteFencePackets(GpuDevice& device, std::uint32_t at);
// Writes the flush packets (11 words per range: the pending range, then the
// whole ring after a wrap) into freshly allocated space; *address and *words
// are 0 when there was nothing to write. A wrap is flushed once; a range taken
// when there is no memory for its packets is put back.
void WriteSyncPackets(GpuDevice& device, std::uint32_t* address, std::uint32_t* words);

bool IsFencePassed(const GpuDevice& device, std::uint32_t fence);
// True when the fence has passed (after kicking it off when it is the next one).
bool WaitForFence(GpuDevice& device, std::uint32_t fence, int mode);
bool IsSpaceBusy(const GpuDevice& device, std::uint32_t address, std::uint32_t generation);
bool IsFenceBusy(const GpuDevice& device, std::uint32_t address, std::uint32_t generation);
// True when the GPU has read past `address` of `generation`.
bool WaitForSpace(GpuDevice& device, std::uint32_t address, std::uint32_t generation);

// The scissor takes the viewport (truncated) as its rectangle, cut to the
// stored one while render state 50 is set. Coordinates are held to the
// fields' ranges (15 bits in the window words, 14 in the packets), and an
// empty intersection is sent as an empty rectangle.
struct GpuRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
void SetScissorRect(GpuDevice& device, const GpuRect& rect);
void WriteScissorPackets(GpuDevice& device, std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom);

}  // namespace tesk
