#pragma once
// Reading a player's saved statistics straight from the bytes of the
// player's file, for end-to-end tests that check what a game left on disk
// without starting another.
//
//   const std::size_t at = GlobalStatsAt(bytes);   // 0: not found
//   std::uint32_t coins; std::memcpy(&coins, bytes.data() + at, 4);

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace tesk::testing {

// Where the global statistics of the chunk "Stats system" begin in a
// player's file (after the chunk's version and size and the saved
// adventure difficulty), or 0: the coins owned are the first of the 17.
inline std::size_t GlobalStatsAt(const std::string& bytes) {
  const std::string name = "Stats system";
  std::size_t at = bytes.find(name);
  if (at == std::string::npos) return 0;
  at += name.size() + 8;
  std::uint32_t length = 0, count = 0;
  if (at + 4 > bytes.size()) return 0;
  std::memcpy(&length, bytes.data() + at, 4);
  at += 4 + length;
  if (length > 4096 || at + 4 > bytes.size()) return 0;
  std::memcpy(&count, bytes.data() + at, 4);
  at += 4;
  return count == 17 && at + 17 * 4 <= bytes.size() ? at : 0;
}

}  // namespace tesk::testing
