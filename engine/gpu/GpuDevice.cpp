/*
 * Builds a GpuDevice from a GpuDeviceLayout, asserting that the scratch buffer, fence record and
 * ring fit the memory with their alignments, and holds the process-wide first-kick switch that
 * KickOff reads.
 */
#include "engine/gpu/GpuDevice.h"

#include "engine/core/Assert.h"

namespace tesk {

namespace {
std::atomic<bool> g_firstKickWait{false};

// True for a nonzero address whose bytes end within the memory; written as a subtraction so
// address + bytes cannot wrap.
bool Fits(const GpuMemory& memory, std::uint32_t address, std::uint32_t bytes) {
  return address != 0 && address <= memory.Size() && memory.Size() - address >= bytes;
}
}  // namespace

void SetGpuFirstKickWait(bool enabled) { g_firstKickWait.store(enabled); }
bool GpuFirstKickWait() { return g_firstKickWait.load(); }

GpuDevice::GpuDevice(GpuMemory& memory, const GpuDeviceLayout& layout) : Memory(memory) {
  TESK_ASSERT(Fits(memory, layout.scratch, kGpuScratchBytes) && layout.scratch % 32 == 0, "GpuDevice",
              "Scratch buffer at 0x%08X does not fit the arena", layout.scratch);
  TESK_ASSERT(Fits(memory, layout.fenceRecord, 8) && layout.fenceRecord % 8 == 0, "GpuDevice",
              "Fence record at 0x%08X does not fit the arena", layout.fenceRecord);
  // A layout with both ring bounds 0 has no ring; RingAllocate then answers 0.
  const bool noRing = layout.ringStart == 0 && layout.ringEnd == 0;
  TESK_ASSERT(noRing || (Fits(memory, layout.ringStart, layout.ringEnd - layout.ringStart) &&
                         layout.ringStart % 32 == 0 && layout.ringEnd % 32 == 0 && layout.ringStart < layout.ringEnd),
              "GpuDevice", "Command ring 0x%08X-0x%08X does not fit the arena", layout.ringStart, layout.ringEnd);
  Ring.start = layout.ringStart;
  Ring.end = layout.ringEnd;
  Ring.minimumSegmentBytes = layout.minimumSegmentBytes;
  Ring.threshold = layout.frameThresholdBytes;
  // Both fill points begin at the ring start, in generation 0.
  Ring.secondaryPosition = layout.ringStart;
  Ring.segmentStart = layout.ringStart;
  Scratch = layout.scratch;
  FenceRecord = layout.fenceRecord;
  // No segment yet: the first word written before StartNewSegment fails.
  Cursor = noRing ? 0 : layout.ringStart - 4;
  SegmentEnd = 0;
  KickThreshold = 0;
}

}  // namespace tesk
