#pragma once
// A device over a small arena for the GPU tests: fence record at 0x40,
// scratch buffer at 0x100, the ring after it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gpu/GpuCommandBuffer.h"
#include "engine/gpu/GpuDevice.h"

namespace tesk::gpu_test {

constexpr std::uint32_t kFence = 0x40;
constexpr std::uint32_t kScratch = 0x100;
constexpr std::uint32_t kRingStart = 0x2000;

struct TestDevice {
  explicit TestDevice(std::uint32_t ringBytes = 0x10000, std::uint32_t threshold = 0x40000)
      : memory(kRingStart + ringBytes + 0x1000),
        device(memory, GpuDeviceLayout{kRingStart, kRingStart + ringBytes, 0, threshold, kScratch, kFence}) {}

  std::vector<std::uint32_t> Words(std::uint32_t at, std::uint32_t count) const {
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < count; ++i) words.push_back(memory.Read32(at + 4 * i));
    return words;
  }
  std::uint32_t Memory(std::uint32_t at) const { return memory.Read32(at); }
  // The GPU reports its progress.
  void GpuReached(std::uint32_t fence, std::uint32_t position, std::uint32_t generation) {
    memory.Write32(kFence, fence);
    memory.Write32(kFence + 4, position | (generation & 3));
  }

  GpuMemory memory;
  GpuDevice device;
};

}  // namespace tesk::gpu_test
