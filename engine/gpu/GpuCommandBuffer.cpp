/*
 * Hands out command and data space for a GpuDevice from one of three sources, tried in this order:
 * a callback allocator run under a process-wide lock, a fixed buffer in which commands grow up and
 * data grow down, or the device ring, whose wraps advance a generation count compared modulo 4.
 * StartNewSegment sets Cursor, SegmentEnd and KickThreshold, and WriteCommandWord appends after
 * Cursor. KickOff adds flush packets through WriteSyncPackets and then calls CloseSegment, which
 * writes fence packets or records the segment, and starts a new segment once the cursor is past
 * KickThreshold. Once kGpuFlagOutOfMemory is set nothing here clears it, so allocations answer 0
 * and segments go to the scratch buffer. Fence and space checks read the fence record in GPU
 * memory once and never block, and the scissor writer turns the viewport into scissor words and
 * packets, repeated per tile when tiling.
 */
#include "engine/gpu/GpuCommandBuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "engine/core/Assert.h"
#include "engine/gpu/GpuPackets.h"

namespace tesk {

namespace {

// The callback allocator runs under one lock for the whole process.
std::mutex g_allocatorLock;

// The scratch segment ends 4800 bytes in; since kGpuScratchBytes is 4800 + 256, the 60-byte tail
// that WriteCommandWord allows past the end still lies inside the scratch buffer.
constexpr std::uint32_t kScratchSegmentEnd = 4800;
// 4800 - kThresholdMargin (160) = 4640, the same spacing StartNewSegment keeps between SegmentEnd
// and KickThreshold.
constexpr std::uint32_t kScratchThreshold = 4640;
constexpr std::uint32_t kSegmentTail = 60;        // bytes kept after the segment end
constexpr std::uint32_t kThresholdMargin = 160;   // segment end - kick threshold
constexpr std::uint32_t kDefaultSegmentWords = 54;
// One link word and 1055 data words make 4224 bytes; from the first pair slot at +4, 527
// eight-byte pairs fit before the block counts as full.
constexpr std::uint32_t kRecordingSegmentWords = 1 + 1055;
// 8 header bytes (link, entry count) plus 16 entries of 8 bytes: 8 + 128 = 136.
constexpr std::uint32_t kSegmentListBlockBytes = 136;
constexpr std::uint32_t kSegmentListEntries = 16;

// Rounds up to a power-of-two alignment, taking 0 as 1: AlignUp(100, 32) = 128 and AlignUp(128,
// 32) = 128. Done in 64 bits so values near 2^32 do not wrap.
std::uint64_t AlignUp(std::uint64_t value, std::uint32_t alignment) {
  const std::uint64_t a = alignment ? alignment : 1;
  return (value + a - 1) & ~(a - 1);
}

// A fence wait is in progress while its read position is nonzero.
bool FenceWaitPending(const GpuDevice& device) { return device.PendingWaitPosition != 0; }

// A callback takes precedence over a fixed buffer, which is used only when its size is nonzero;
// with neither, space comes from the ring.
bool HasCallback(const GpuDevice& device) { return device.Allocator && device.Allocator->callback; }
bool HasFixedBuffer(const GpuDevice& device) {
  return device.Allocator && !device.Allocator->callback && device.Allocator->fixedSize != 0;
}

// The callback may raise size; the lock is held across the whole call, so calls made through here
// from any device never overlap.
std::uint32_t CallAllocator(GpuDevice& device, int mode, std::uint32_t& size, std::uint32_t alignment) {
  std::lock_guard<std::mutex> lock(g_allocatorLock);
  return device.Allocator->callback(device.Allocator->context, mode, &size, alignment);
}

// A fixedTop of 0 means no data taken yet; it is then set to the buffer end rounded down to 4, so
// start 0x1000 and size 0x803 give 0x1800.
std::uint32_t FixedTop(GpuExternalAllocator& allocator) {
  if (allocator.fixedTop == 0) allocator.fixedTop = (allocator.fixedStart + allocator.fixedSize) & ~3u;
  return allocator.fixedTop;
}

// Data from the top of the fixed buffer downward, never below the commands.
std::uint32_t FixedAllocateData(GpuDevice& device, std::uint32_t bytes, std::uint32_t alignment) {
  GpuExternalAllocator& allocator = *device.Allocator;
  const std::uint32_t top = FixedTop(allocator);
  // Guards the subtraction below from wrapping.
  if (bytes > top) return 0;
  // Moves down by the bytes and then down to the alignment: top 0x2000, 100 bytes, alignment 32
  // gives 0x1F9C, rounded to 0x1F80, so 128 bytes are taken.
  const std::uint32_t newTop = (top - bytes) & ~(std::max(alignment, 1u) - 1);
  // At least 164 bytes must stay between the cursor and the new data, and the data may not leave
  // the buffer.
  if (static_cast<std::uint64_t>(newTop) < static_cast<std::uint64_t>(device.Cursor) + 164 ||
      newTop < allocator.fixedStart)
    return 0;
  const std::uint32_t taken = top - newTop;
  allocator.fixedTop = newTop;
  // The command limits shrink by the same amount so later commands stop before the data.
  device.SegmentEnd -= taken;
  device.KickThreshold -= taken;
  return newTop;
}

// A command segment in the fixed buffer: from the cursor up to the data.
std::uint32_t FixedAllocateSegment(GpuDevice& device, std::uint32_t& size) {
  GpuExternalAllocator& allocator = *device.Allocator;
  const std::uint32_t top = FixedTop(allocator);
  // The segment starts after the last written word, or at the buffer start when the cursor lies
  // outside the buffer.
  std::uint64_t start = static_cast<std::uint64_t>(device.Cursor) + 4;
  if (start < allocator.fixedStart || start > top) start = allocator.fixedStart;
  start = AlignUp(start, 32);
  // size is in bytes here; 3 or less asks for the default of 54 words (216 bytes).
  const std::uint64_t wanted = size > 3 ? size : kDefaultSegmentWords * 4;
  if (start > top || top - start < wanted) return 0;
  // Grants everything up to the data top, not just what was asked.
  size = static_cast<std::uint32_t>(top - start);
  return static_cast<std::uint32_t>(start);
}

void SwitchToScratch(GpuDevice& device) {
  // Cursor is the last written word, so the first scratch word lands at Scratch + 4.
  device.Cursor = device.Scratch;
  device.SegmentEnd = device.Scratch + kScratchSegmentEnd;
  device.KickThreshold = device.Scratch + kScratchThreshold;
}

void AppendSegmentListEntry(GpuDevice& device, std::uint32_t words, std::uint32_t start) {
  GpuDevice::SegmentListWriter& list = device.SegmentList;
  GpuMemory& memory = device.Memory;
  // A new block is needed when there is none yet or the next 8-byte entry would pass its end.
  if (list.block == 0 || list.write + 8 > list.end) {
    std::uint32_t size = kSegmentListBlockBytes;
    const std::uint32_t block = CallAllocator(device, 1, size, 128);
    // The callback may grant more than asked, but not less.
    if (block == 0 || size < kSegmentListBlockBytes) {
      device.Flags |= kGpuFlagOutOfMemory;
      return;
    }
    // The new block starts with no link and no entries.
    memory.Write32(block, 0);
    memory.Write32(block + 4, 0);
    // A full predecessor is linked to the new block and gets its final count of 16; the very first
    // block is instead linked through firstSegmentLink when one is given.
    if (list.block != 0) {
      memory.Write32(list.block, block);
      memory.Write32(list.block + 4, kSegmentListEntries);
    } else if (device.Allocator->firstSegmentLink != 0) {
      memory.Write32(device.Allocator->firstSegmentLink, block);
    }
    list.block = block;
    list.write = block + 8;
    list.end = block + kSegmentListBlockBytes;
  }
  memory.Write32(list.write, gpu_packet::kSegmentEntry | words);
  memory.Write32(list.write + 4, start);
  list.write += 8;
  // The count is rewritten after each entry: after the first, write is block + 16, so (16 - 8) / 8
  // = 1.
  memory.Write32(list.block + 4, (list.write - list.block - 8) / 8);
}

void AppendRecordingEntry(GpuDevice& device, std::uint32_t words, std::uint32_t start) {
  GpuDevice::RecordingWriter& rec = device.Recording;
  GpuMemory& memory = device.Memory;
  if (rec.segment == 0 || rec.write + 8 > rec.end) {
    // Blocks come from AllocateCommandSpace, so their bytes count toward the ring's frame total
    // like any data.
    const std::uint32_t segment = AllocateCommandSpace(device, kRecordingSegmentWords, 32);
    if (segment == 0) return;  // out of command memory: nothing is recorded any more
    memory.Write32(segment, 0);
    // Blocks chain through their first word, and a zero link ends the chain; unlike the segment
    // list, no entry count is kept.
    if (rec.segment != 0) memory.Write32(rec.segment, segment);
    rec.segment = segment;
    rec.write = segment + 4;
    rec.end = segment + kRecordingSegmentWords * 4;
  }
  memory.Write32(rec.write, gpu_packet::kSegmentEntry | words);
  memory.Write32(rec.write + 4, start);
  rec.write += 8;
}

void WriteFlushWords(GpuMemory& memory, std::uint32_t at, std::uint32_t kind, std::uint32_t start,
                     std::uint32_t end) {
  // The range is widened to whole 4096-byte pages: start 0x12345 and end 0x13001 give low 0x12000,
  // high 0x14000 and 0x2000 bytes. An empty range gives 0 bytes.
  const std::uint64_t low = start & ~0xFFFull;
  const std::uint64_t high = AlignUp(end, 4096);
  const std::uint32_t bytes = high > low ? static_cast<std::uint32_t>(high - low) : 0;
  const std::uint32_t words[11] = {gpu_packet::kFlushControl, kind, gpu_packet::kFlushBounds, bytes,
                                   static_cast<std::uint32_t>(low), gpu_packet::kFlushRange, 3,
                                   gpu_packet::kFlushControl, 0, 0x80000000u, 8};
  // Exactly 11 words (44 bytes), which is what callers allocate per flush.
  for (std::uint32_t i = 0; i < 11; ++i) memory.Write32(at + 4 * i, words[i]);
}

std::uint64_t TakePendingRange(GpuDevice& device) {
  std::uint64_t range = device.PendingRange.load();
  // Swaps the none marker in. A failed exchange reloads range, so a range added meanwhile is taken
  // instead of lost, and the loop stops at once when nothing is pending.
  while (range != kGpuNoPendingRange && !device.PendingRange.compare_exchange_weak(range, kGpuNoPendingRange)) {
  }
  return range;
}

// Puts a taken range back, joined with one added meanwhile.
void RestorePendingRange(GpuDevice& device, std::uint64_t range) {
  std::uint64_t current = device.PendingRange.load();
  for (;;) {
    std::uint64_t joined = range;
    if (current != kGpuNoPendingRange) {
      // The join spans both ranges: taken (0x100, 0x200) and current (0x180, 0x400) give (0x100,
      // 0x400).
      const std::uint32_t start = std::min(static_cast<std::uint32_t>(range), static_cast<std::uint32_t>(current));
      const std::uint32_t end = std::max(static_cast<std::uint32_t>(range >> 32), static_cast<std::uint32_t>(current >> 32));
      joined = PackGpuRange(start, end);
    }
    // On failure current is reloaded and the join is recomputed against it.
    if (device.PendingRange.compare_exchange_weak(current, joined)) return;
  }
}

std::int32_t TruncateToInt(float value) {
  // Converting a NaN or out-of-range float to int is undefined in C++, so these cases are handled
  // before the cast: NaN gives 0, and values at or below INT32_MIN, minus infinity included,
  // saturate.
  if (std::isnan(value)) return 0;
  if (value <= static_cast<float>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (value >= 2147483520.0f) return 2147483520;  // the largest float below 2^31
  return static_cast<std::int32_t>(value);
}

// Sums of two int32 values are taken in 64 bits and then saturated to the int32 range.
std::int32_t ClampSum(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Holds a coordinate to an unsigned bit field: Field(-5, 0x7FFF) = 0 and Field(40000, 0x7FFF) =
// 32767.
std::uint32_t Field(std::int32_t value, std::int32_t max) { return static_cast<std::uint32_t>(std::clamp(value, 0, max)); }

}  // namespace

void WriteCommandWord(GpuDevice& device, std::uint32_t word) {
  // Cursor holds the last word written, so the new word goes 4 bytes after it; 64 bits keep the
  // check from wrapping.
  const std::uint64_t next = static_cast<std::uint64_t>(device.Cursor) + 4;
  // SegmentEnd is 0 until a segment is started; words may run up to kSegmentTail bytes past
  // SegmentEnd, the room the closing packets use.
  TESK_ASSERT(device.SegmentEnd != 0 && next + 4 <= static_cast<std::uint64_t>(device.SegmentEnd) + kSegmentTail,
              "GpuCommandBuffer", "Command word at 0x%08llX past the segment ending at 0x%08X",
              static_cast<unsigned long long>(next), device.SegmentEnd);
  device.Cursor = static_cast<std::uint32_t>(next);
  device.Memory.Write32(device.Cursor, word);
}

std::uint32_t AllocateCommandSpace(GpuDevice& device, std::uint32_t words, std::uint32_t alignment) {
  // The out-of-memory flag makes every later request fail at once.
  if (device.Flags & kGpuFlagOutOfMemory) return 0;
  std::uint32_t address = 0;
  // More than 0x3FFFFFFF words would overflow the byte count, so bytes is set to 0; because words
  // is nonzero, no allocator is asked and the request fails. A request of 0 words still goes to
  // the allocator.
  const std::uint32_t bytes = words <= 0x3FFFFFFFu ? words * 4 : 0;
  if (bytes != 0 || words == 0) {
    if (HasCallback(device)) {
      // A callback is never asked for less than its minimumSize.
      std::uint32_t size = std::max(bytes, device.Allocator->minimumSize);
      address = CallAllocator(device, 1, size, alignment);
    } else if (HasFixedBuffer(device)) {
      address = FixedAllocateData(device, bytes, alignment);
    } else {
      std::uint32_t size = bytes;
      address = RingAllocate(device, 1, size, alignment);
    }
  }
  if (address == 0) {
    device.Flags |= kGpuFlagOutOfMemory;
    return 0;
  }
  GpuRing& ring = device.Ring;
  // Every data allocation counts toward the frame total; once the total passes the threshold with
  // no fence wait in progress, the segment is forced to close.
  ring.bytesSinceSegment += bytes;
  if (ring.bytesSinceSegment > ring.threshold && !FenceWaitPending(device)) {
    // The next packet closes this segment and starts a new one.
    device.KickThreshold = device.Cursor;
    device.SegmentEnd = device.Cursor + kThresholdMargin;
    // When the ring's start already holds next-generation data, moving dataPosition to the ring
    // end makes the next allocation wrap there too.
    if (ring.secondaryPosition != ring.start) ring.dataPosition = ring.end;
  }
  return address;
}

std::uint32_t RingAllocate(GpuDevice& device, int mode, std::uint32_t& size, std::uint32_t alignment) {
  GpuRing& ring = device.Ring;
  // A ring end of 0 means the device has no ring.
  if (ring.end == 0) return 0;
  if (mode == 1) {
    // Data goes after the last data block, or after the current segment and its 60-byte tail when
    // none has been placed since the segment started.
    const std::uint64_t from = ring.dataPosition ? ring.dataPosition : static_cast<std::uint64_t>(device.SegmentEnd) + kSegmentTail;
    std::uint64_t start = AlignUp(from, alignment);
    std::uint32_t generation = ring.generation;
    bool wrapped = false;
    // What does not fit before the ring end wraps to the ring start in the next generation, and
    // must end before the current segment's start.
    if (start + size > ring.end) {
      start = AlignUp(ring.secondaryPosition, alignment);
      generation = ring.generation + 1;
      wrapped = true;
      if (start + size > ring.segmentStart) return 0;
    }
    const std::uint32_t end = static_cast<std::uint32_t>(start + size);
    // Space the GPU may still read for a pending fence wait is refused.
    if (IsSpaceBusy(device, end, generation)) return 0;
    WaitForSpace(device, end, generation);
    // Each generation has its own fill point: wrapped data advances secondaryPosition, and the
    // rest advances dataPosition.
    if (wrapped)
      ring.secondaryPosition = end;
    else
      ring.dataPosition = end;
    return static_cast<std::uint32_t>(start);
  }
  if (mode != 2) return 0;

  // Segments follow the last data or the last written word, aligned to 32 bytes; a size of 3 bytes
  // or less asks for 54 words.
  const std::uint64_t from = ring.dataPosition ? ring.dataPosition : static_cast<std::uint64_t>(device.Cursor) + 4;
  std::uint64_t start = AlignUp(from, 32);
  const std::uint64_t wanted = size > 3 ? size / 4 : kDefaultSegmentWords;
  std::uint32_t generation = ring.generation;
  std::uint32_t secondary = ring.secondaryPosition;
  bool wraps = false;
  auto wordsLeft = [&](std::uint64_t at) -> std::uint64_t { return at < ring.end ? (ring.end - at) / 4 : 0; };
  // When too few words remain before the ring end, the segment goes to the next generation at the
  // secondary fill point, and the ring-start fill point restarts at ring.start. These values are
  // stored only once the allocation succeeds.
  if (wordsLeft(start) < wanted) {
    wraps = true;
    generation = ring.generation + 1;
    start = AlignUp(ring.secondaryPosition, 32);
    secondary = ring.start;
    if (wordsLeft(start) < wanted) return 0;
  }
  // The length is at least the ring's minimum and at most what is left: minimumSegmentBytes 0x4000
  // with 54 wanted words gives 4096 words, cut to 1000 when only 1000 remain.
  std::uint64_t length = std::min<std::uint64_t>(std::max<std::uint64_t>(ring.minimumSegmentBytes / 4, wanted), wordsLeft(start));
  if (IsSpaceBusy(device, static_cast<std::uint32_t>(start + length * 4), generation)) {
    // Only the part the GPU has read in this generation, when it is enough.
    const bool sameGeneration = ((generation - device.PendingWaitGeneration) & 3) == 0;
    if (!sameGeneration || device.PendingWaitPosition <= start || (device.PendingWaitPosition - start) / 4 < wanted)
      return 0;
    // The segment is cut so it ends no later than the pending wait's position.
    length = std::min<std::uint64_t>(length, (device.PendingWaitPosition - start) / 4);
  }
  if (wraps) {
    // Committing a wrap also sets kGpuFlagRingWrapped, so the next WriteSyncPackets flushes the
    // whole ring.
    ring.generation = generation;
    ring.secondaryPosition = secondary;
    device.Flags |= kGpuFlagRingWrapped;
  }
  WaitForSpace(device, static_cast<std::uint32_t>(start + length * 4), generation);
  // size is answered in bytes as granted, which may be more than asked.
  size = static_cast<std::uint32_t>(length * 4);
  return static_cast<std::uint32_t>(start);
}

std::uint32_t StartNewSegment(GpuDevice& device, std::uint32_t words) {
  if (device.Flags & kGpuFlagOutOfMemory) {
    SwitchToScratch(device);
    return 0;
  }
  std::uint32_t size = 0;
  // Words plus 56 bytes for the closing packets, saturating near 2^32: 100 words give 456 bytes. A
  // request of 0 leaves size 0, which the fixed buffer and the ring take as the 54-word default.
  if (words != 0) size = words <= (0xFFFFFFFFu - 56) / 4 ? words * 4 + 56 : 0xFFFFFFFCu;
  std::uint32_t start = 0;
  if (HasCallback(device)) {
    size = std::max(size, device.Allocator->minimumSize);
    start = CallAllocator(device, 2, size, 32);
  } else if (HasFixedBuffer(device)) {
    start = FixedAllocateSegment(device, size);
  } else {
    start = RingAllocate(device, 2, size, 32);
  }
  // A segment must hold what was asked for: the words, and the tail that
  // closing it writes (a request of 0 words asks for the default segment).
  const std::uint32_t needed = words != 0 ? std::min<std::uint64_t>(std::uint64_t{words} * 4 + 56, 0xFFFFFFFCu)
                                          : kDefaultSegmentWords * 4;
  // An allocator that answers 0, too little or an unaligned address counts as out of memory, and
  // writing continues in the scratch buffer.
  if (start == 0 || size < needed || start % 4 != 0) {
    device.Flags |= kGpuFlagOutOfMemory;
    SwitchToScratch(device);
    return 0;
  }
  // The first word of the segment lands at start.
  device.Cursor = start - 4;
  // Start 0x1000 and size 0x4000 give SegmentEnd 0x4FC4 (0x5000 - 60) and KickThreshold 0x4F24.
  device.SegmentEnd = ((start + size) & ~3u) - kSegmentTail;
  // A small segment's threshold lies before its start: the first close
  // starts the next segment.
  device.KickThreshold = device.SegmentEnd > kThresholdMargin ? device.SegmentEnd - kThresholdMargin : 0;
  GpuRing& ring = device.Ring;
  ring.segmentStart = start;
  // Data placement restarts after this segment's tail, and the frame total restarts at 0.
  ring.dataPosition = 0;
  ring.bytesSinceSegment = 0;
  if (!(device.DeviceFlagWord & 1) && ring.fenceAtNextSegment != 0) {
    const std::uint32_t fence = ring.fenceAtNextSegment;
    // Cleared before the wait because WaitForFence can kick off, which can start a segment and
    // reach this check again.
    ring.fenceAtNextSegment = 0;
    WaitForFence(device, fence, 3);
  }
  return start;
}

void CloseSegment(GpuDevice& device) {
  // The first byte after the last written word.
  std::uint32_t at = device.Cursor + 4;
  if (!(device.Flags & kGpuFlagOutOfMemory)) {
    const std::uint32_t words = (at - device.Ring.segmentStart) / 4;
    // Out of memory, nothing is written. Otherwise a recording with a callback allocator lists the
    // segment; with no fence wait pending, fence packets are appended (40 bytes, inside the
    // 60-byte tail); during a wait, nonempty segments are recorded instead.
    if ((device.Flags & kGpuFlagRecording) && HasCallback(device))
      AppendSegmentListEntry(device, words, device.Ring.segmentStart);
    else if (!FenceWaitPending(device))
      at = WriteFencePackets(device, at);
    else if (words > 0)
      AppendRecordingEntry(device, words, device.Ring.segmentStart);
  }
  // With Cursor at 0x1FFC, at is 0x2000, becomes 0x2028 after the fence packets, and is aligned to
  // 0x2040, so Cursor becomes 0x203C.
  at = static_cast<std::uint32_t>(AlignUp(at, 32));
  device.Cursor = at - 4;
  // Past the threshold a new segment is allocated; otherwise the next segment continues in the
  // current space from at.
  if (at > device.KickThreshold)
    StartNewSegment(device, 0);
  else
    device.Ring.segmentStart = at;
}

std::uint32_t KickOff(GpuDevice& device) {
  (void)device.Memory.Read32(device.FenceRecord);
  // Flush packets are written only outside a fence wait and outside a recording.
  if (!FenceWaitPending(device) && !(device.Flags & kGpuFlagRecording)) {
    std::uint32_t address = 0, words = 0;
    WriteSyncPackets(device, &address, &words);
    if (words != 0) AllocateCommandSpace(device, 4, 4);
  }
  CloseSegment(device);
  // WriteFencePackets has already advanced NextFence, so NextFence - 4 is the fence written before
  // this kick's. kGpuFlagFirstKickDone is set whatever the wait answers, so this runs at most once
  // per device.
  if (!(device.Flags & kGpuFlagRecording) && GpuFirstKickWait() && !(device.Flags & kGpuFlagFirstKickDone)) {
    WaitForFence(device, device.NextFence - 4, 0);
    device.Flags |= kGpuFlagFirstKickDone;
  }
  // Answers the cursor of the segment that follows.
  return device.Cursor;
}

std::uint32_t WriteFencePackets(GpuDevice& device, std::uint32_t at) {
  const std::uint32_t fence = device.NextFence;
  const std::uint32_t position = device.Cursor;
  const std::uint32_t generation = device.Ring.generation;
  device.LastFencePosition = position;
  device.LastFenceGeneration = generation;
  // Positions are word aligned, so the low 2 bits carry the generation modulo 4.
  const std::uint32_t read = position | (generation & 3);
  const std::uint32_t words[10] = {gpu_packet::kWaitIdle, 0x00007FFF, gpu_packet::kMemoryWrite, 3,
                                   (device.FenceRecord + 4) | 2, read, gpu_packet::kMemoryWrite, 3,
                                   device.FenceRecord | 2, fence};
  for (std::uint32_t i = 0; i < 10; ++i) device.Memory.Write32(at + 4 * i, words[i]);
  // After the first kick, when the GPU does not write fences, the CPU stores both words at once,
  // so the fence reads as passed right away.
  if (device.GpuWritesFences == 0 && (device.Flags & kGpuFlagFirstKickDone)) {
    device.Memory.Write32(device.FenceRecord, fence);
    device.Memory.Write32(device.FenceRecord + 4, read);
  }
  // Fences advance by 2, which makes NextFence - 2 the fence just written.
  device.NextFence = fence + 2;
  return at + 40;
}

void WriteSyncPackets(GpuDevice& device, std::uint32_t* address, std::uint32_t* words) {
  *address = 0;
  *words = 0;
  const std::uint64_t range = TakePendingRange(device);
  const bool hasRange = range != kGpuNoPendingRange;
  const bool wrapped = (device.Flags & kGpuFlagRingWrapped) != 0;
  // One 11-word flush for a pending range and one for a ring wrap, so count is 0 to 2.
  const std::uint32_t count = (hasRange ? 1 : 0) + (wrapped ? 1 : 0);
  if (count == 0) return;
  const std::uint32_t at = AllocateCommandSpace(device, 11 * count, 32);
  if (at == 0) {
    // The wrap flag stays set on failure, so both flushes are tried again at a later kick.
    if (hasRange) RestorePendingRange(device, range);
    return;
  }
  std::uint32_t next = at;
  if (hasRange) {
    WriteFlushWords(device.Memory, next, 0x03000000u, static_cast<std::uint32_t>(range),
                    static_cast<std::uint32_t>(range >> 32));
    // The 11 words of one flush.
    next += 44;
  }
  if (wrapped) {
    WriteFlushWords(device.Memory, next, 0x01000000u, device.Ring.start, device.Ring.end);
    // Flushed once per wrap.
    device.Flags &= ~kGpuFlagRingWrapped;
  }
  *address = at;
  *words = 11 * count;
}

bool IsFencePassed(const GpuDevice& device, std::uint32_t fence) {
  const std::uint32_t completed = device.Memory.Read32(device.FenceRecord);
  // Compares distances back from NextFence, which works across 32-bit wrap: with NextFence 10 and
  // completed 6, fence 4 (distance 6 >= 4) has passed and fence 8 (distance 2) has not.
  return device.NextFence - fence >= device.NextFence - completed;
}

bool WaitForFence(GpuDevice& device, std::uint32_t fence, int mode) {
  (void)mode;
  // Fence 0 always counts as passed.
  if (fence == 0 || IsFencePassed(device, fence)) return true;
  // The next fence has no packets yet; kicking off writes them so the fence can pass.
  if (fence == device.NextFence && !FenceWaitPending(device)) KickOff(device);
  // The wait primitive returns at once: one check.
  return IsFencePassed(device, fence);
}

bool IsSpaceBusy(const GpuDevice& device, std::uint32_t address, std::uint32_t generation) {
  if (!FenceWaitPending(device)) return false;
  // Generations are compared modulo 4: a generation one ahead of the waited one is wholly busy,
  // the same generation is busy past the waited position, and any other is free.
  const std::uint32_t ahead = (generation - device.PendingWaitGeneration) & 3;
  return ahead == 1 || (ahead == 0 && device.PendingWaitPosition < address);
}

bool IsFenceBusy(const GpuDevice& device, std::uint32_t address, std::uint32_t generation) {
  const std::uint32_t read = device.Memory.Read32(device.FenceRecord + 4);
  const std::uint32_t ahead = (generation - read) & 3;
  // Only the read word's low 2 bits affect the difference's low 2 bits. With read 0x3000 | 1
  // (generation 5) and address 0x2000 in generation 6, ahead is 1 and 0x3000 >= 0x2000, so the
  // space is not busy. The same generation is never busy; 2 or 3 ahead always is.
  return ahead != 0 && (ahead != 1 || (read & ~3u) < address);
}

bool WaitForSpace(GpuDevice& device, std::uint32_t address, std::uint32_t generation) {
  // One check, no waiting.
  return !IsFenceBusy(device, address, generation);
}

void SetScissorRect(GpuDevice& device, const GpuRect& rect) {
  device.ScissorLeft = rect.left;
  device.ScissorTop = rect.top;
  device.ScissorRight = rect.right;
  device.ScissorBottom = rect.bottom;
  const std::int32_t x = TruncateToInt(device.Viewport[0]);
  const std::int32_t y = TruncateToInt(device.Viewport[1]);
  // The viewport gives (x, y, x + width, y + height), each value truncated and the sums saturated.
  GpuRect r{x, y, ClampSum(static_cast<std::int64_t>(x) + TruncateToInt(device.Viewport[2])),
            ClampSum(static_cast<std::int64_t>(y) + TruncateToInt(device.Viewport[3]))};
  // While state 50's stored value is nonzero, the rectangle is cut to the one passed in.
  if (device.Stored50 != 0) {
    r.left = std::max(r.left, rect.left);
    r.top = std::max(r.top, rect.top);
    r.right = std::min(r.right, rect.right);
    r.bottom = std::min(r.bottom, rect.bottom);
  }
  // An empty intersection is an empty rectangle, never a reversed one.
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  // Bits 15 and 31 of the window words are kept; the coordinates fill 15-bit fields.
  device.WindowScissorTopLeft =
      (device.WindowScissorTopLeft & 0x80008000u) | Field(r.left, 0x7FFF) | (Field(r.top, 0x7FFF) << 16);
  device.WindowScissorBottomRight =
      (device.WindowScissorBottomRight & 0x80008000u) | Field(r.right, 0x7FFF) | (Field(r.bottom, 0x7FFF) << 16);
  WriteScissorPackets(device, r.left, r.top, r.right, r.bottom);
}

void WriteScissorPackets(GpuDevice& device, std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom) {
  // Kicks off first so the words below start with room before SegmentEnd.
  if (device.Cursor > device.KickThreshold) KickOff(device);
  // Tiling applies always, or when the tiling set is bound as color target 0.
  const bool tiling = (device.Flags & kGpuFlagTilingAlways) ||
                      ((device.Flags & kGpuFlagTilingWhenBound) && device.TilingSet != nullptr &&
                       device.ColorTarget[0] == device.TilingSet);
  // 14-bit fields, with y in the high half.
  auto corner = [](std::int32_t x, std::int32_t y) { return (Field(y, 0x3FFF) << 16) | Field(x, 0x3FFF); };
  if (!tiling) {
    WriteCommandWord(device, gpu_packet::kScissorRegs);
    WriteCommandWord(device, 0);
    WriteCommandWord(device, corner(left, top));
    WriteCommandWord(device, corner(right, bottom));
    return;
  }
  WriteCommandWord(device, gpu_packet::kSetPredicateMode);
  WriteCommandWord(device, 0);
  // At most kGpuMaxTiles (16) tiles, each with its own 2-bit predicate mask 3 << (2 * i), so the
  // masks fill 32 bits.
  const std::uint32_t tiles = std::min<std::uint32_t>(device.TileCount, kGpuMaxTiles);
  for (std::uint32_t i = 0; i < tiles; ++i) {
    const GpuScissorTile& tile = device.Tiles[i];
    std::int32_t l = std::max(left, tile.left), t = std::max(top, tile.top);
    std::int32_t r = std::min(right, tile.right), b = std::min(bottom, tile.bottom);
    // A scissor that misses the tile is sent as all zeros.
    if (r <= l || b <= t) l = t = r = b = 0;
    // The tile offset is negated into 15-bit fields: offsetX 256 gives (-256) & 0x7FFF = 0x7F00.
    const std::uint32_t offset = ((static_cast<std::uint32_t>(-static_cast<std::int64_t>(tile.offsetY)) & 0x7FFF) << 16) |
                                 (static_cast<std::uint32_t>(-static_cast<std::int64_t>(tile.offsetX)) & 0x7FFF);
    WriteCommandWord(device, gpu_packet::kSetPredicate);
    WriteCommandWord(device, 3u << (2 * i));
    WriteCommandWord(device, gpu_packet::kPredicatedWrite4);
    WriteCommandWord(device, 0x00040080);
    WriteCommandWord(device, offset);
    WriteCommandWord(device, corner(l, t));
    WriteCommandWord(device, corner(r, b));
    if ((device.Flags & kGpuFlagAuxiliary) && (device.Flags & kGpuFlagTileSecondRect)) {
      WriteCommandWord(device, gpu_packet::kSetPredicate);
      WriteCommandWord(device, 1);
      WriteCommandWord(device, gpu_packet::kPredicatedWrite3);
      WriteCommandWord(device, 0x00040081);
      WriteCommandWord(device, corner(l, t));
      WriteCommandWord(device, corner(r, b));
    }
    // Checking after each tile keeps a long tile list from running past the segment.
    if (device.Cursor > device.KickThreshold) KickOff(device);
  }
  // The stored predicate words are written back once the tiles are done.
  WriteCommandWord(device, gpu_packet::kSetPredicate);
  WriteCommandWord(device, device.PredicateWord);
  WriteCommandWord(device, gpu_packet::kSetPredicateMode);
  WriteCommandWord(device, device.WordAfterPredicate);
}

}  // namespace tesk
