#pragma once
// The memory a GPU device shares with its GPU: one byte arena addressed by
// 32-bit offsets. Command packets carry 32-bit addresses, so everything they
// point at (command segments, data, the fence record) lives here and is named
// by its offset, never by a host pointer. Offset 0 is the null address: the
// first bytes of the arena are never handed out.
//
//   GpuMemory memory(1 << 20);
//   memory.Write32(0x1000, 0xC0003B00);
//   std::uint32_t word = memory.Read32(0x1000);
//
// Every access is checked: an address outside the arena, or not 4-aligned
// for a word, fails a TESK_ASSERT (a fault of the caller, never of the data).
#include <cstdint>
#include <vector>

namespace tesk {

class GpuMemory {
 public:
  explicit GpuMemory(std::uint32_t bytes);

  std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }

  std::uint32_t Read32(std::uint32_t address) const;
  void Write32(std::uint32_t address, std::uint32_t value);

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace tesk
