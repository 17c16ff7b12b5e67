/*
 * Implements bounds-checked 32-bit word reads and writes on a zero-filled byte arena. Words are
 * copied in host byte order.
 */
#include "engine/gpu/GpuMemory.h"

#include <cstring>

#include "engine/core/Assert.h"

namespace tesk {

GpuMemory::GpuMemory(std::uint32_t bytes) : bytes_(bytes, 0) {}

std::uint32_t GpuMemory::Read32(std::uint32_t address) const {
  // The address <= size test comes first so that size - address cannot wrap around. With an 8-byte
  // arena, address 8 gives 0 bytes left and fails.
  TESK_ASSERT(address % 4 == 0 && address <= bytes_.size() && bytes_.size() - address >= 4, "GpuMemory",
              "Word read at 0x%08X outside the %zu-byte arena", address, bytes_.size());
  std::uint32_t value;
  std::memcpy(&value, bytes_.data() + address, 4);
  return value;
}

void GpuMemory::Write32(std::uint32_t address, std::uint32_t value) {
  TESK_ASSERT(address % 4 == 0 && address <= bytes_.size() && bytes_.size() - address >= 4, "GpuMemory",
              "Word write at 0x%08X outside the %zu-byte arena", address, bytes_.size());
  std::memcpy(bytes_.data() + address, &value, 4);
}

}  // namespace tesk
