// The command buffer: fence and flush packets, segments in the ring and its
// wrap, running out of command memory, the external allocators, and the
// single-check waits.
#include "engine/gpu/GpuCommandBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/TeskException.h"
#include "engine/gpu/GpuPackets.h"
#include "engine/gpu/tests/GpuTestSupport.h"

namespace tesk {
namespace {

using gpu_test::kFence;
using gpu_test::kRingStart;
using gpu_test::kScratch;
using gpu_test::TestDevice;
using Words = std::vector<std::uint32_t>;

Words FenceWords(std::uint32_t position, std::uint32_t generation, std::uint32_t fence) {
  return {0xC0003B00u, 0x00007FFFu, 0xC0025800u, 3, (kFence + 4) | 2, position | (generation & 3),
          0xC0025800u, 3, kFence | 2, fence};
}

TEST(GpuCommandBufferTest, KickOffClosesTheSegmentWithTheTenFenceWords) {
  TestDevice t;
  GpuDevice& d = t.device;
  ASSERT_EQ(StartNewSegment(d, 100), kRingStart);
  WriteCommandWord(d, 0xAAAA);
  const std::uint32_t position = d.Cursor;
  KickOff(d);
  EXPECT_EQ(t.Words(position + 4, 10), FenceWords(position, 0, 2));
  EXPECT_EQ(d.NextFence, 4u);
  EXPECT_EQ(d.LastFencePosition, position);
  // The next segment starts on the next 32-byte boundary after the fence.
  EXPECT_EQ(d.Ring.segmentStart, kRingStart + 64);
  EXPECT_EQ(d.Cursor, kRingStart + 60);
  // The GPU writes the fence record, so nothing was written there yet.
  EXPECT_EQ(t.Words(kFence, 2), (Words{0, 0}));
}

// A segment of a few words is as good as a large one: the ring grants the
// words and the 56-byte tail, the words and the closing fence land in it,
// and nothing is marked out of memory.
TEST(GpuCommandBufferTest, ASmallSegmentHoldsItsWordsAndItsFence) {
  for (std::uint32_t words : {1u, 10u, 39u, 40u}) {
    SCOPED_TRACE(words);
    TestDevice t;
    GpuDevice& d = t.device;
    ASSERT_EQ(StartNewSegment(d, words), kRingStart);
    EXPECT_EQ(d.Flags & kGpuFlagOutOfMemory, 0u);
    EXPECT_EQ(d.Cursor, kRingStart - 4);
    EXPECT_EQ(d.SegmentEnd, kRingStart + 4 * words + 56 - 60);
    Words written;
    for (std::uint32_t i = 0; i < words; ++i) {
      written.push_back(0xA0000000u + i);
      WriteCommandWord(d, written.back());
    }
    const std::uint32_t position = d.Cursor;
    KickOff(d);
    EXPECT_EQ(t.Words(kRingStart, words), written);
    EXPECT_EQ(t.Words(position + 4, 10), FenceWords(position, 0, 2));
    // The next packets go to a new segment in the ring, not to the scratch.
    EXPECT_EQ(d.Flags & kGpuFlagOutOfMemory, 0u);
    EXPECT_GT(d.Ring.segmentStart, position);
    WriteCommandWord(d, 0xBBBB);
    EXPECT_EQ(t.Memory(d.Cursor), 0xBBBBu);
    EXPECT_GE(d.Cursor, kRingStart);
  }
}

// A fixed buffer too small for the default segment still holds a small one.
TEST(GpuCommandBufferTest, ASmallSegmentFitsAFixedBufferTooSmallForTheDefault) {
  TestDevice t;
  GpuDevice& d = t.device;
  GpuExternalAllocator allocator;
  allocator.fixedStart = 0x4000;
  allocator.fixedSize = 128;  // below the default segment's 216 bytes
  d.Allocator = &allocator;
  ASSERT_EQ(StartNewSegment(d, 10), 0x4000u);
  EXPECT_EQ(d.Flags & kGpuFlagOutOfMemory, 0u);
  for (std::uint32_t i = 0; i < 10; ++i) WriteCommandWord(d, i);
  EXPECT_EQ(t.Words(0x4000, 3), (Words{0, 1, 2}));
  // Asking for more than the buffer holds is still refused.
  TestDevice other;
  other.device.Allocator = &allocator;
  EXPECT_EQ(StartNewSegment(other.device, 40), 0u);
  EXPECT_NE(other.device.Flags & kGpuFlagOutOfMemory, 0u);
}

TEST(GpuCommandBufferTest, WithoutGpuFencesTheCpuCompletesFencesAfterTheFirstKick) {
  TestDevice t;
  GpuDevice& d = t.device;
  StartNewSegment(d, 100);
  d.Flags |= kGpuFlagFirstKickDone;
  WriteCommandWord(d, 1);
  const std::uint32_t position = d.Cursor;
  KickOff(d);
  EXPECT_EQ(t.Words(kFence, 2), (Words{2, position}));

  TestDevice gpu;
  gpu.device.GpuWritesFences = 1;
  gpu.device.Flags |= kGpuFlagFirstKickDone;
  StartNewSegment(gpu.device, 100);
  KickOff(gpu.device);
  EXPECT_EQ(gpu.Words(kFence, 2), (Words{0, 0}));
}

TEST(GpuCommandBufferTest, PendingRangeIsFlushedWithElevenSyncWordsAndTakenOnce) {
  TestDevice t;
  GpuDevice& d = t.device;
  StartNewSegment(d, 100);
  d.PendingRange.store(PackGpuRange(0x5010, 0x6001));
  std::uint32_t at = 0, words = 0;
  WriteSyncPackets(d, &at, &words);
  ASSERT_EQ(words, 11u);
  ASSERT_NE(at, 0u);
  EXPECT_EQ(at % 32, 0u);
  EXPECT_EQ(t.Words(at, 11), (Words{0x00000A31u, 0x03000000u, 0x0001102Fu, 0x2000, 0x5000, 0xC0043C00u, 3,
                                    0x00000A31u, 0, 0x80000000u, 8}));
  EXPECT_EQ(d.PendingRange.load(), kGpuNoPendingRange);

  WriteSyncPackets(d, &at, &words);
  EXPECT_EQ(words, 0u);
  EXPECT_EQ(at, 0u);
}

TEST(GpuCommandBufferTest, RangeTakenWhenOutOfMemoryIsKept) {
  TestDevice t;
  GpuDevice& d = t.device;
  StartNewSegment(d, 100);
  d.Flags |= kGpuFlagOutOfMemory;
  d.PendingRange.store(PackGpuRange(0x5000, 0x5100));
  std::uint32_t at = 1, words = 1;
  WriteSyncPackets(d, &at, &words);
  EXPECT_EQ(words, 0u);
  EXPECT_EQ(d.PendingRange.load(), PackGpuRange(0x5000, 0x5100));
}

// Kicks one-word segments until the ring wraps.
void KickUntilWrap(GpuDevice& d) {
  for (int i = 0; i < 100 && d.Ring.generation == 0; ++i) {
    WriteCommandWord(d, 0xC0DE);
    KickOff(d);
  }
}

TEST(GpuCommandBufferTest, RingWrapAdvancesTheGenerationAndFlushesTheRingOnce) {
  TestDevice t(0x400);
  GpuDevice& d = t.device;
  ASSERT_EQ(StartNewSegment(d, 0), kRingStart);
  KickUntilWrap(d);
  ASSERT_EQ(d.Ring.generation, 1u);
  EXPECT_NE(d.Flags & kGpuFlagRingWrapped, 0u);
  EXPECT_EQ(d.Ring.segmentStart, kRingStart);  // back at the start
  EXPECT_EQ(d.Cursor, kRingStart - 4);
  EXPECT_EQ(d.Flags & kGpuFlagOutOfMemory, 0u);

  std::uint32_t at = 0, words = 0;
  WriteSyncPackets(d, &at, &words);
  ASSERT_EQ(words, 11u);
  EXPECT_EQ(t.Words(at, 11), (Words{0x00000A31u, 0x01000000u, 0x0001102Fu, 0x1000, kRingStart, 0xC0043C00u, 3,
                                    0x00000A31u, 0, 0x80000000u, 8}));
  EXPECT_EQ(d.Flags & kGpuFlagRingWrapped, 0u);

  // Fences written now carry the new generation.
  WriteCommandWord(d, 1);
  const std::uint32_t position = d.Cursor;
  KickOff(d);
  EXPECT_EQ(t.Memory(position + 24), position | 1);
}

TEST(GpuCommandBufferTest, RangeAndWrapAreFlushedTogether) {
  TestDevice t(0x400);
  GpuDevice& d = t.device;
  StartNewSegment(d, 0);
  KickUntilWrap(d);
  d.PendingRange.store(PackGpuRange(0x2100, 0x2200));
  std::uint32_t at = 0, words = 0;
  WriteSyncPackets(d, &at, &words);
  ASSERT_EQ(words, 22u);
  EXPECT_EQ(t.Memory(at + 4), 0x03000000u);
  EXPECT_EQ(t.Memory(at + 44 + 4), 0x01000000u);
}

TEST(GpuCommandBufferTest, OutOfMemoryMovesToTheScratchBufferAndStaysThere) {
  TestDevice t(0x400);
  GpuDevice& d = t.device;
  StartNewSegment(d, 0);
  EXPECT_EQ(AllocateCommandSpace(d, 0x400 / 4 + 8, 4), 0u);  // larger than the ring
  EXPECT_NE(d.Flags & kGpuFlagOutOfMemory, 0u);
  EXPECT_EQ(AllocateCommandSpace(d, 1, 4), 0u);

  const Words ring = t.Words(kRingStart, 0x400 / 4);
  const std::uint32_t fence = d.NextFence;
  KickOff(d);
  EXPECT_EQ(d.Cursor, kScratch);
  for (int i = 0; i < 5000; ++i) {
    if (d.Cursor > d.KickThreshold) KickOff(d);
    WriteCommandWord(d, 0xDEAD0000u + i);
    ASSERT_GE(d.Cursor, kScratch);
    ASSERT_LT(d.Cursor, kScratch + kGpuScratchBytes);
  }
  EXPECT_EQ(StartNewSegment(d, 10), 0u);
  EXPECT_EQ(d.Cursor, kScratch);
  EXPECT_EQ(AllocateCommandSpace(d, 1, 4), 0u);
  EXPECT_NE(d.Flags & kGpuFlagOutOfMemory, 0u);
  EXPECT_EQ(t.Words(kRingStart, 0x400 / 4), ring);  // the ring never saw those packets
  EXPECT_EQ(d.NextFence, fence);                    // nor a fence
}

TEST(GpuCommandBufferTest, SpaceTheGpuHasNotFreedIsRefused) {
  TestDevice t;
  GpuDevice& d = t.device;
  StartNewSegment(d, 100);
  // A fence wait one generation behind: the whole ring of this generation is busy.
  d.PendingWaitPosition = 0x3000;
  d.PendingWaitGeneration = 3;
  EXPECT_EQ(AllocateCommandSpace(d, 4, 4), 0u);
  EXPECT_NE(d.Flags & kGpuFlagOutOfMemory, 0u);
}

TEST(GpuCommandBufferTest, BusySegmentSpaceIsGrantedUpToThePendingFence) {
  GpuMemory memory(0x4000);
  GpuDevice d(memory, GpuDeviceLayout{kRingStart, kRingStart + 0x400, 0x300, 0x40000, kScratch, kFence});
  d.PendingWaitPosition = kRingStart + 0x100;
  d.PendingWaitGeneration = 0;
  std::uint32_t size = 0;
  EXPECT_EQ(RingAllocate(d, 2, size, 32), kRingStart);
  EXPECT_EQ(size, 0x100u);  // not the 0x300 minimum: the GPU is still reading beyond
  // Fewer than the wanted words before the fence: refused.
  size = 0x200;
  EXPECT_EQ(RingAllocate(d, 2, size, 32), 0u);
}

struct BusyCase {
  std::uint32_t gpuPosition, gpuGeneration, address, generation;
  bool busy;
};

TEST(GpuCommandBufferTest, FenceBusyComparesGenerationsModuloFour) {
  const BusyCase cases[] = {
      {0x3000, 0, 0x5000, 0, false},  // same generation: the GPU read it long ago
      {0x3000, 0, 0x2800, 1, false},  // next generation below the read position
      {0x3000, 0, 0x3004, 1, true},   // next generation beyond it
      {0x3000, 0, 0x2000, 2, true},   // two ahead
      {0x3000, 3, 0x2000, 4, false},  // 4 is generation 0: one ahead of 3
      {0x3000, 3, 0x3100, 4, true},
  };
  for (const BusyCase& c : cases) {
    TestDevice t;
    t.GpuReached(0, c.gpuPosition, c.gpuGeneration);
    EXPECT_EQ(IsFenceBusy(t.device, c.address, c.generation), c.busy) << c.address << " gen " << c.generation;
    EXPECT_EQ(WaitForSpace(t.device, c.address, c.generation), !c.busy);
  }
}

TEST(GpuCommandBufferTest, SpaceBusyFollowsThePendingFenceWait) {
  const BusyCase cases[] = {
      {0, 0, 0x9000, 1, false},      // no wait pending
      {0x3000, 0, 0x2000, 1, true},  // one generation after the pending one
      {0x3000, 0, 0x3004, 0, true},  // same generation, beyond the pending position
      {0x3000, 0, 0x3000, 0, false},
      {0x3000, 3, 0x2000, 0, true},  // 0 follows 3
  };
  for (const BusyCase& c : cases) {
    TestDevice t;
    t.device.PendingWaitPosition = c.gpuPosition;
    t.device.PendingWaitGeneration = c.gpuGeneration;
    EXPECT_EQ(IsSpaceBusy(t.device, c.address, c.generation), c.busy) << c.address << " gen " << c.generation;
  }
}

TEST(GpuCommandBufferTest, PassedFenceIsNotWaitedFor) {
  TestDevice t;
  GpuDevice& d = t.device;
  StartNewSegment(d, 100);
  WriteCommandWord(d, 1);
  KickOff(d);  // fence 2
  t.GpuReached(2, d.LastFencePosition, 0);
  const std::uint32_t cursor = d.Cursor, next = d.NextFence;
  EXPECT_TRUE(WaitForFence(d, 2, 0));
  EXPECT_TRUE(WaitForFence(d, 0, 0));
  EXPECT_EQ(d.Cursor, cursor);
  EXPECT_EQ(d.NextFence, next);

  // The next fence is kicked off first; the GPU has not reached it after one check.
  EXPECT_FALSE(WaitForFence(d, next, 0));
  EXPECT_EQ(d.NextFence, next + 2);
  // An older fence not yet passed is only checked.
  const std::uint32_t cursorAfter = d.Cursor;
  EXPECT_FALSE(WaitForFence(d, next, 0));
  EXPECT_EQ(d.Cursor, cursorAfter);
  t.GpuReached(next, 0, 0);
  EXPECT_TRUE(WaitForFence(d, next, 0));
}

TEST(GpuCommandBufferTest, FenceValuesCompareAcrossTheirWrap) {
  TestDevice t;
  GpuDevice& d = t.device;
  d.NextFence = 4;
  t.GpuReached(0xFFFFFFFEu, 0, 0);
  EXPECT_TRUE(IsFencePassed(d, 0xFFFFFFFCu));
  EXPECT_TRUE(IsFencePassed(d, 0xFFFFFFFEu));
  EXPECT_FALSE(IsFencePassed(d, 2));
}

TEST(GpuCommandBufferTest, NextFenceWithCpuFencesPassesAfterItsKick) {
  TestDevice t;
  GpuDevice& d = t.device;
  StartNewSegment(d, 100);
  d.Flags |= kGpuFlagFirstKickDone;
  EXPECT_TRUE(WaitForFence(d, d.NextFence, 0));
}

TEST(GpuCommandBufferTest, RememberedFenceIsWaitedForAtTheNextSegmentUnlessState100IsSet) {
  for (std::uint32_t flagWord : {1u, 0u}) {
    TestDevice t;
    GpuDevice& d = t.device;
    d.DeviceFlagWord = flagWord;
    StartNewSegment(d, 100);
    d.Ring.fenceAtNextSegment = d.NextFence;
    const std::uint32_t fence = d.NextFence;
    StartNewSegment(d, 100);
    // Waiting for the next fence kicks it off first.
    EXPECT_EQ(d.NextFence, flagWord ? fence : fence + 2) << flagWord;
    EXPECT_EQ(d.Ring.fenceAtNextSegment, flagWord ? fence : 0u) << flagWord;
  }
}

TEST(GpuCommandBufferTest, SegmentsClosedDuringAFenceWaitAreRecordedNotFenced) {
  TestDevice t;
  GpuDevice& d = t.device;
  StartNewSegment(d, 100);
  d.PendingWaitPosition = 0xFFFFFFF0u;  // far ahead: nothing here is busy
  d.PendingWaitGeneration = 0;
  for (int i = 0; i < 3; ++i) WriteCommandWord(d, i);
  const std::uint32_t fence = d.NextFence;
  CloseSegment(d);
  EXPECT_EQ(d.NextFence, fence);
  ASSERT_NE(d.Recording.segment, 0u);
  EXPECT_EQ(t.Memory(d.Recording.segment), 0u);  // no next segment yet
  EXPECT_EQ(t.Words(d.Recording.segment + 4, 2), (Words{0x81000003u, kRingStart}));
  EXPECT_EQ(d.Recording.end - d.Recording.segment, 1056u * 4);
}

// A callback allocator over a region of the arena, bumping upward.
struct BumpAllocator {
  std::uint32_t next;
  std::uint32_t end;
  std::vector<int> modes;
  static std::uint32_t Allocate(void* context, int mode, std::uint32_t* size, std::uint32_t alignment) {
    auto* self = static_cast<BumpAllocator*>(context);
    self->modes.push_back(mode);
    const std::uint32_t start = (self->next + alignment - 1) & ~(alignment - 1);
    if (start + *size > self->end) return 0;
    self->next = start + *size;
    return start;
  }
};

TEST(GpuCommandBufferTest, RecordingWithACallbackAllocatorBuildsTheSegmentList) {
  TestDevice t;
  GpuDevice& d = t.device;
  BumpAllocator bump{0x8000, 0x10000, {}};
  GpuExternalAllocator allocator;
  allocator.callback = &BumpAllocator::Allocate;
  allocator.context = &bump;
  allocator.minimumSize = 1024;
  allocator.firstSegmentLink = 0x80;
  d.Allocator = &allocator;
  d.Flags |= kGpuFlagRecording;
  const std::uint32_t first = StartNewSegment(d, 10);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(bump.modes, (std::vector<int>{2}));

  std::vector<std::uint32_t> starts;
  for (int i = 0; i < 17; ++i) {
    starts.push_back(d.Ring.segmentStart);
    WriteCommandWord(d, i);
    CloseSegment(d);
  }
  const std::uint32_t block1 = t.Memory(0x80);
  ASSERT_NE(block1, 0u);
  EXPECT_EQ(block1 % 128, 0u);
  EXPECT_EQ(t.Memory(block1 + 4), 16u);
  const std::uint32_t block2 = t.Memory(block1);
  ASSERT_NE(block2, 0u);
  EXPECT_EQ(t.Memory(block2), 0u);
  EXPECT_EQ(t.Memory(block2 + 4), 1u);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(t.Words(block1 + 8 + 8 * i, 2), (Words{0x81000001u, starts[i]})) << i;
  EXPECT_EQ(t.Words(block2 + 8, 2), (Words{0x81000001u, starts[16]}));
  EXPECT_EQ(d.NextFence, 2u);  // recording writes no fences
}

TEST(GpuCommandBufferTest, FixedBufferTakesDataFromItsTopUntilItMeetsTheCommands) {
  TestDevice t;
  GpuDevice& d = t.device;
  GpuExternalAllocator allocator;
  allocator.fixedStart = 0x4000;
  allocator.fixedSize = 0x1000;
  d.Allocator = &allocator;
  ASSERT_EQ(StartNewSegment(d, 0), 0x4000u);
  const std::uint32_t end = d.SegmentEnd, threshold = d.KickThreshold;
  EXPECT_EQ(AllocateCommandSpace(d, 16, 64), 0x4FC0u);
  EXPECT_EQ(AllocateCommandSpace(d, 1, 4), 0x4FBCu);
  EXPECT_EQ(d.SegmentEnd, end - 0x44);
  EXPECT_EQ(d.KickThreshold, threshold - 0x44);
  // Nothing closer than 164 bytes above the cursor (0x3FFC).
  EXPECT_EQ(AllocateCommandSpace(d, (0x4FBC - 0x40A0) / 4 + 1, 4), 0u);
  EXPECT_NE(d.Flags & kGpuFlagOutOfMemory, 0u);
}

TEST(GpuCommandBufferTest, DataPastTheFrameThresholdForcesTheNextPacketIntoANewSegment) {
  TestDevice t(0x10000, 100);
  GpuDevice& d = t.device;
  StartNewSegment(d, 100);
  WriteCommandWord(d, 1);
  ASSERT_NE(AllocateCommandSpace(d, 20, 4), 0u);  // 80 bytes: below
  EXPECT_GT(d.KickThreshold, d.Cursor);
  ASSERT_NE(AllocateCommandSpace(d, 20, 4), 0u);  // 160 bytes: past
  EXPECT_EQ(d.KickThreshold, d.Cursor);
  EXPECT_EQ(d.SegmentEnd, d.Cursor + 160);
  WriteCommandWord(d, 2);
  const std::uint32_t fence = d.NextFence;
  WriteScissorPackets(d, 0, 0, 10, 10);  // kicks off first
  EXPECT_EQ(d.NextFence, fence + 2);
}

TEST(GpuCommandBufferTest, WordsBeforeAnySegmentAreRefused) {
  TestDevice t;
  EXPECT_THROW(WriteCommandWord(t.device, 1), TeskException);
}

}  // namespace
}  // namespace tesk
