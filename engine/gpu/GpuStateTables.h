#pragma once
// The render-state and sampler-state descriptor tables of a GpuDevice: for
// each state number a reader, a writer and the default value (a float's bits
// for float states). A writer stores the value into its field of the device
// record and sets the dirty bits of the hardware words to send again.
//
//   const GpuRenderStateDescriptor& s = GpuRenderStates()[17];
//   s.write(device, 0x80FF0000);           // device.ConstantColor = (1, 0, 0, 0.502)
//   std::uint32_t back = s.read(device);   // 0x80FF0000
//   GpuSamplerStates()[7].write(device, 3, std::bit_cast<std::uint32_t>(0.5f));
//
// Render state 50 re-applies the scissor rectangle and so writes command
// packets: the device needs a segment (StartNewSegment) before it is set.
#include <array>
#include <cstdint>

#include "engine/gpu/GpuDevice.h"

namespace tesk {

struct GpuRenderStateDescriptor {
  std::uint32_t (*read)(const GpuDevice& device);
  void (*write)(GpuDevice& device, std::uint32_t value);
  std::uint32_t defaultValue;
};

// Sampler accessors ignore writes to, and read 0 from, a sampler outside 0-31.
struct GpuSamplerStateDescriptor {
  std::uint32_t (*read)(const GpuDevice& device, int sampler);
  void (*write)(GpuDevice& device, int sampler, std::uint32_t value);
  std::uint32_t defaultValue;
};

constexpr int kGpuRenderStateCount = 101;
constexpr int kGpuSamplerStateCount = 20;

const std::array<GpuRenderStateDescriptor, kGpuRenderStateCount>& GpuRenderStates();
const std::array<GpuSamplerStateDescriptor, kGpuSamplerStateCount>& GpuSamplerStates();

}  // namespace tesk
