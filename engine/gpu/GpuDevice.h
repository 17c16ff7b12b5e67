#pragma once
// The record of a GPU device fed with 32-bit command packets: the command
// write cursor, a ring of command memory with a generation count, the fence
// record the GPU reports its progress in, an optional external allocator,
// and the render and sampler state that the state tables (GpuStateTables.h)
// read and write. The operations on it live in GpuCommandBuffer.h.
//
//   GpuMemory memory(1 << 20);
//   GpuDevice device(memory, GpuDeviceLayout{...});
//   StartNewSegment(device, 0);
//   ... write packets ...
//   KickOff(device);
//
// Every address in the record is an offset into the device's GpuMemory; the
// headers of bound targets and sampler textures are host-side records (13
// words each) that no packet ever points at.
#include <array>
#include <atomic>
#include <cstdint>

#include "engine/gpu/GpuMemory.h"

namespace tesk {

// The 13 words of a texture or target header (word 7: kind in bits 16-19;
// word 11: bits 2-5 the smallest level kept, bits 6-9 the last level).
using GpuResourceHeader = std::array<std::uint32_t, 13>;

// Bits of GpuDevice::Flags (four flag bytes read as one little-endian word).
enum : std::uint32_t {
  kGpuFlagRecording = 1u << 0,         // byte 0 bit 0
  kGpuFlagTileSecondRect = 1u << 1,    // byte 0 bit 1: tiles also get the second rectangle
  kGpuFlagTilingWhenBound = 1u << 2,   // byte 0 bit 2: tile when the tiling set is bound
  kGpuFlagTilingAlways = 1u << 3,      // byte 0 bit 3
  kGpuFlagOutOfMemory = 1u << 10,      // byte 1 bit 2
  kGpuFlagFirstKickDone = 1u << 14,    // byte 1 bit 6
  kGpuFlagRingWrapped = 1u << 21,      // byte 2 bit 5
  kGpuFlagAuxiliary = 1u << 26,        // byte 3 bit 2
};

// Where the device's pieces lie in its memory. Every address is nonzero and
// 32-byte aligned; the scratch buffer needs kGpuScratchBytes.
struct GpuDeviceLayout {
  std::uint32_t ringStart = 0;
  std::uint32_t ringEnd = 0;
  std::uint32_t minimumSegmentBytes = 0;
  std::uint32_t frameThresholdBytes = 0x40000;  // data bytes per segment before a new one is forced
  std::uint32_t scratch = 0;
  std::uint32_t fenceRecord = 0;          // two words: completed fence, read position | generation
};

constexpr std::uint32_t kGpuScratchBytes = 4800 + 256;
constexpr int kGpuSamplerCount = 32;
constexpr int kGpuMaxTiles = 16;

// The pending flush range, packed for one 64-bit compare-exchange: start in
// the low word, end in the high word; (0xFFFFFFFF, 0) when there is none.
constexpr std::uint64_t PackGpuRange(std::uint32_t start, std::uint32_t end) {
  return static_cast<std::uint64_t>(start) | (static_cast<std::uint64_t>(end) << 32);
}
constexpr std::uint64_t kGpuNoPendingRange = PackGpuRange(0xFFFFFFFFu, 0);

// The optional external allocator: a fixed buffer, or a callback that runs
// under one process-wide lock. Callback modes: 1 data, 2 a command segment;
// it may raise *size and answers an address or 0. In a fixed buffer the
// commands grow up from its start and the data move down from its top; it is
// out of memory when the two meet.
struct GpuExternalAllocator {
  using Callback = std::uint32_t (*)(void* context, int mode, std::uint32_t* size, std::uint32_t alignment);
  std::uint32_t fixedStart = 0;
  std::uint32_t fixedSize = 0;
  std::uint32_t fixedTop = 0;  // data move down from the top of the fixed buffer
  Callback callback = nullptr;
  void* context = nullptr;
  std::uint32_t minimumSize = 0;
  std::uint32_t firstSegmentLink = 0;  // word that receives the first segment-list block
};

struct GpuRing {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t minimumSegmentBytes = 0;
  std::uint32_t dataPosition = 0;        // 0: right after the current segment
  std::uint32_t generation = 0;
  std::uint32_t secondaryPosition = 0;   // fill point at the ring start for the next generation
  std::uint32_t segmentStart = 0;
  std::uint32_t bytesSinceSegment = 0;   // the frame total
  std::uint32_t threshold = 0;
  std::uint32_t fenceAtNextSegment = 0;  // waited for when the next segment starts; 0 none
};

struct GpuScissorTile {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t offsetX = 0, offsetY = 0;
};

struct GpuDevice {
  GpuDevice(GpuMemory& memory, const GpuDeviceLayout& layout);
  GpuDevice(const GpuDevice&) = delete;
  GpuDevice& operator=(const GpuDevice&) = delete;

  GpuMemory& Memory;

  // Command stream.
  std::uint32_t Cursor = 0;         // the last word written; the next goes after it
  std::uint32_t SegmentEnd = 0;
  std::uint32_t KickThreshold = 0;  // the cursor may pass it once before a kick-off

  // Render and sampler state (GpuStateTables.h).
  std::uint64_t DirtyMask0 = 0;
  std::uint64_t DirtyMask1 = 0;
  std::uint64_t DirtyMask2 = 0;
  std::uint32_t DeviceControlFlags = 0;
  std::array<std::array<std::uint32_t, 6>, kGpuSamplerCount> SamplerFetch{};
  std::array<std::uint32_t, 4> TargetControl{};
  std::uint32_t StencilSideWord = 0;
  std::uint32_t SampleMaskWord = 0;
  std::uint32_t ColorMaskWord = 0;
  std::array<float, 4> ConstantColor{};  // red, green, blue, alpha
  std::array<std::uint8_t, 3> BackReferenceBytes{};
  std::array<std::uint8_t, 3> FrontReferenceBytes{};
  float AlphaReference = 0;
  std::uint32_t WrapWord0 = 0;
  std::uint32_t WrapWord1 = 0;
  std::uint32_t StateWordA = 0;
  std::uint32_t StateWordB = 0;
  std::uint32_t StateWordC = 0;
  std::uint32_t StateWordD = 0;
  std::uint32_t StateWordE = 0;
  std::uint32_t StateWordF = 0;
  std::array<std::uint32_t, 4> PairedFactorCopy{};
  std::array<std::uint16_t, 2> Fixed44Copy{};  // state 44 * 8, twice
  std::uint16_t Fixed45Copy = 0;               // state 45 * 16
  std::uint16_t Fixed47Copy = 0;               // state 47 * 16
  std::uint16_t Fixed99Copy = 0;               // state 99 * 8
  std::uint32_t StateWordG = 0;
  float Float59 = 0;
  float Float58 = 0;
  std::uint32_t StateWordH = 0;
  std::uint32_t StateWordI = 0;
  float Float87 = 0, Float89 = 0, Float86 = 0, Float88 = 0;
  std::uint16_t Word49 = 0;
  std::array<float, 4> OffsetFloats{};  // state 51 * 16, state 52, state 51 * 16, state 52
  std::uint32_t PairedFactorWord = 0;
  std::uint32_t PairedFactorFlags = 0;
  // Written values kept for reading back.
  std::uint32_t Stored10 = 0, Stored27 = 0, Stored46 = 0, Stored50 = 0, Stored94 = 0;
  std::array<std::uint32_t, 4> StoredColorMask{};   // states 53-56
  std::array<std::uint32_t, 4> StoredTargetState{}; // states 77-80
  float Stored44 = 0, Stored45 = 0, Stored47 = 0;
  // Per sampler: state 9 (level index), state 8, state 13, flag byte (10-12).
  std::array<std::uint8_t, kGpuSamplerCount> SamplerLevelIndex{};
  std::array<std::uint8_t, kGpuSamplerCount> SamplerState8{};
  std::array<std::uint8_t, kGpuSamplerCount> SamplerState13{};
  std::array<std::uint8_t, kGpuSamplerCount> SamplerFlagByte{};
  std::array<GpuResourceHeader*, kGpuSamplerCount> SamplerTexture{};
  std::array<GpuResourceHeader*, 4> ColorTarget{};
  GpuResourceHeader* DepthTarget = nullptr;
  std::uint32_t DeviceFlagWord = 0;  // bit 0: state 100

  // Fences.
  std::uint32_t FenceRecord = 0;  // address of (completed fence, read position | generation)
  std::uint32_t NextFence = 2;    // advances by 2
  std::uint32_t GpuWritesFences = 0;  // 0: the CPU writes the fence record at once after the first kick

  std::uint32_t Flags = 0;  // kGpuFlag...

  alignas(32) std::atomic<std::uint64_t> PendingRange{kGpuNoPendingRange};

  // A fence wait in progress: read position and generation; position 0 when none.
  std::uint32_t PendingWaitPosition = 0;
  std::uint32_t PendingWaitGeneration = 0;
  std::uint32_t LastFencePosition = 0;
  std::uint32_t LastFenceGeneration = 0;

  // Segments recorded while a fence wait is pending: blocks of a link word
  // and 1055 data words taken from the ring's data space.
  struct RecordingWriter {
    std::uint32_t segment = 0, write = 0, end = 0;
  } Recording;

  GpuExternalAllocator* Allocator = nullptr;
  // Segment list of a recording with a callback allocator: 136-byte blocks
  // {link, entry count, 16 entries of (0x81000000 | words, start)}.
  struct SegmentListWriter {
    std::uint32_t block = 0, write = 0, end = 0;
  } SegmentList;

  GpuRing Ring;
  std::uint32_t Scratch = 0;

  // Scissor.
  std::int32_t ScissorLeft = 0, ScissorTop = 0, ScissorRight = 0, ScissorBottom = 0;
  std::array<float, 4> Viewport{};  // x, y, width, height
  std::uint32_t WindowScissorTopLeft = 0;
  std::uint32_t WindowScissorBottomRight = 0;
  std::uint32_t TileCount = 0;
  std::array<GpuScissorTile, kGpuMaxTiles> Tiles{};
  GpuResourceHeader* TilingSet = nullptr;
  std::uint32_t PredicateWord = 0;       // the two words written after the tiles
  std::uint32_t WordAfterPredicate = 0;
};

// The process-wide switch that makes a device's first kick-off wait for the
// fence before the last one.
void SetGpuFirstKickWait(bool enabled);
bool GpuFirstKickWait();

}  // namespace tesk
