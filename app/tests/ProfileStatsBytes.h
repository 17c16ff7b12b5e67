#pragma once
// Reading a player's saved statistics straight from the bytes of the
// player's file, for end-to-end tests that check what a game left on disk
// without starting another.
//
//   const std::size_t at = GlobalStatsAt(bytes);   // 0: not found
//   std::uint32_t coins; std::memcpy(&coins, bytes.data() + at, 4);
//   const SavedProgress progress = ReadSavedProgress(bytes);   // coins, artifacts, cities, powerup levels
//   const std::vector<std::uint32_t> levels = ReadPowerupLevels(bytes);   // the chunk "Powerups"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// What a player has won, as the statistics chunk of their file holds it.
struct SavedProgress {
  bool read = false;  // the chunk was found and read this far
  std::uint32_t coins = 0;
  std::vector<std::string> artifacts;  // given artifacts
  std::vector<std::string> cities;     // visited cities
  std::vector<std::uint32_t> powerupLevels;  // the chunk "Powerups", one a rule
  bool operator==(const SavedProgress&) const = default;
};

// The chunks of a player's file: name -> (version, data); empty when the
// file does not hold whole chunks.
inline std::map<std::string, std::pair<std::uint32_t, std::string>> Chunks(const std::string& bytes) {
  std::map<std::string, std::pair<std::uint32_t, std::string>> chunks;
  std::size_t at = 4;
  auto u32 = [&](std::uint32_t* v) {
    if (at + 4 > bytes.size()) return false;
    std::memcpy(v, bytes.data() + at, 4);
    at += 4;
    return true;
  };
  while (at < bytes.size()) {
    std::uint32_t length = 0, version = 0, size = 0;
    if (!u32(&length) || length > bytes.size() - at) return {};
    const std::string name = bytes.substr(at, length);
    at += length;
    if (!u32(&version) || !u32(&size) || size > bytes.size() - at) return {};
    chunks[name] = {version, bytes.substr(at, size)};
    at += size;
  }
  return chunks;
}

// The values of the chunk "Powerups" of a player's file (empty without it).
inline std::vector<std::uint32_t> ReadPowerupLevels(const std::string& bytes) {
  const auto chunks = Chunks(bytes);
  const auto powerups = chunks.find("Powerups");
  if (powerups == chunks.end()) return {};
  const std::string& data = powerups->second.second;
  std::vector<std::uint32_t> levels(data.size() / 4);
  if (!levels.empty()) std::memcpy(levels.data(), data.data(), levels.size() * 4);
  return levels;
}

// Reads the chunk "Stats system" of a player's file (its layout is
// game/stats/StatsChunkFormat.h) as far as the visited cities.
inline SavedProgress ReadSavedProgress(const std::string& bytes) {
  SavedProgress progress;
  std::size_t at = 4, end = 0;
  bool ok = true;
  auto u32 = [&](std::uint32_t* v) {
    if (!ok || at + 4 > end) return ok = false;
    std::memcpy(v, bytes.data() + at, 4);
    at += 4;
    return true;
  };
  auto text = [&](std::string* s) {
    std::uint32_t n = 0;
    if (!u32(&n) || n > end - at) return ok = false;
    *s = bytes.substr(at, n);
    at += n;
    return true;
  };
  auto values = [&](std::vector<std::uint32_t>* v) {
    std::uint32_t n = 0;
    if (!u32(&n) || n > (end - at) / 4) return ok = false;
    v->resize(n);
    for (std::uint32_t& value : *v) u32(&value);
    return ok;
  };
  auto names = [&](std::vector<std::string>* list) {
    std::uint32_t n = 0;
    if (!u32(&n) || n > (end - at) / 4) return ok = false;
    list->resize(n);
    for (std::string& name : *list) text(&name);
    return ok;
  };
  // The chunks, to the statistics'.
  end = bytes.size();
  for (;;) {
    std::string name;
    std::uint32_t version = 0, size = 0;
    if (!text(&name) || !u32(&version) || !u32(&size) || size > end - at) return progress;
    if (name == "Stats system") {
      end = at + size;
      break;
    }
    at += size;
  }
  std::string skipped;
  std::vector<std::uint32_t> global, other;
  text(&skipped);  // the saved adventure's difficulty
  values(&global);
  for (int block = 0; block < 3; ++block) values(&other);
  text(&skipped);  // the current city
  std::uint32_t maps = 0;
  u32(&maps);
  for (std::uint32_t m = 0; ok && m < maps; ++m) {
    text(&skipped);
    values(&other);
  }
  std::vector<std::string> fragments;
  names(&progress.artifacts);
  names(&fragments);
  names(&fragments);
  for (int s = 0; s < 3; ++s) text(&skipped);
  names(&progress.cities);
  if (!ok || global.empty()) return SavedProgress();
  progress.coins = global[0];
  progress.powerupLevels = ReadPowerupLevels(bytes);
  progress.read = true;
  return progress;
}

}  // namespace tesk::testing
