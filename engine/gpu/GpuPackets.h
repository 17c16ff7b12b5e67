#pragma once
// The packet words the command buffer writes. A header's bits 30-31 give the
// kind: 0 a register write (bits 0-15 the first register, bits 16-29 the
// value count - 1, the values follow), 3 a command (bits 8-15 the operation,
// bits 16-29 the data word count - 1, bit 0 predicated).
#include <cstdint>

namespace tesk::gpu_packet {

constexpr std::uint32_t Command(std::uint32_t operation, std::uint32_t dataWords, bool predicated = false) {
  return 0xC0000000u | ((dataWords - 1) << 16) | (operation << 8) | (predicated ? 1u : 0u);
}
constexpr std::uint32_t RegisterWrite(std::uint32_t firstRegister, std::uint32_t values) {
  return ((values - 1) << 16) | firstRegister;
}

constexpr std::uint32_t kSetPredicate = Command(0x60, 1);          // 0xC0006000
constexpr std::uint32_t kSetPredicateMode = Command(0x61, 1);      // 0xC0006100
constexpr std::uint32_t kPredicatedWrite4 = Command(0x2D, 4, true);  // 0xC0032D01
constexpr std::uint32_t kPredicatedWrite3 = Command(0x2D, 3, true);  // 0xC0022D01
constexpr std::uint32_t kWaitIdle = Command(0x3B, 1);              // 0xC0003B00
constexpr std::uint32_t kMemoryWrite = Command(0x58, 3);           // 0xC0025800
constexpr std::uint32_t kFlushRange = Command(0x3C, 5);            // 0xC0043C00
constexpr std::uint32_t kFlushControl = RegisterWrite(0xA31, 1);   // 0x00000A31
constexpr std::uint32_t kFlushBounds = RegisterWrite(0x102F, 2);   // 0x0001102F
constexpr std::uint32_t kScissorRegs = RegisterWrite(0x2080, 3);   // 0x00022080

// A segment-list entry: (kSegmentEntry | size in words), start address.
constexpr std::uint32_t kSegmentEntry = 0x81000000u;

static_assert(kSetPredicate == 0xC0006000u && kSetPredicateMode == 0xC0006100u);
static_assert(kPredicatedWrite4 == 0xC0032D01u && kPredicatedWrite3 == 0xC0022D01u);
static_assert(kWaitIdle == 0xC0003B00u && kMemoryWrite == 0xC0025800u && kFlushRange == 0xC0043C00u);
static_assert(kFlushControl == 0x00000A31u && kFlushBounds == 0x0001102Fu && kScissorRegs == 0x00022080u);

}  // namespace tesk::gpu_packet
