#pragma once
// The bound of the player's own script files ("GameVars.txt", "Binds.cfg"):
// a file longer than this is not read at start-up (it goes aside whole), so
// the writers of those files keep within it, refusing a value or binding
// that would take the file past it.
//
//   if (text.size() > kMaxUserScriptSize) ...refuse...

#include <cstdint>

namespace tesk {

// No saved variables or bindings come near it (a few kilobytes each).
inline constexpr std::uintmax_t kMaxUserScriptSize = std::uintmax_t{1} << 20;

}  // namespace tesk
