/*
 * One process-wide registry of ball sets. Each set maps flavor names to definitions, and each
 * player's slot points at a current set in the registry's map. Flavor lookups go through the
 * asking player's current set, so a set must be chosen (SetCurrentSets or ChooseDefaultSets) after
 * the sets are filled in. Flavors keep pointers into the sets, so they must not outlive Clear.
 */
#include "game/playfield/GamePieceFlavor.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/Random.h"
#include "engine/core/engineCommon.h"

namespace tesk {

std::uint64_t NextFlavorDefSerial() {
  // A relaxed atomic counter: each call gets a distinct serial, starting at 0, from any thread.
  static std::atomic<std::uint64_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {

// PLAYER_NONE and PLAYER_1 map to slot 0 without a log. Any other value logs the complaint and
// also falls back to slot 0.
int SetIndexFor(Players player, const char* complaint) {
  switch (player) {
    case PLAYER_NONE:
    case PLAYER_1:
      return 0;
    case PLAYER_2:
      return 1;
  }
  LogSystem::Get().LogColored(Rgba::kRed, "%s\n", complaint);
  return 0;
}
}  // namespace

bool BallSetRegistry::IsAvailableFlavor(const std::string& lowerName) const {
  // Exact comparison, so the caller passes the name already in lower case.
  return std::find(m_availableFlavors.begin(), m_availableFlavors.end(), lowerName) != m_availableFlavors.end();
}

const BallSet* BallSetRegistry::FindSet(const std::string& name) const {
  // The name is lowered before lookup, so keys only match if they are stored in lower case.
  auto it = m_sets.find(ToLower(name));
  return it == m_sets.end() ? nullptr : &it->second;
}

const BallSet* BallSetRegistry::GetCurrentSet(Players player) const {
  // Every value except PLAYER_2, PLAYER_NONE included, reads slot 0.
  return m_current[player == PLAYER_2 ? 1 : 0];
}

bool BallSetRegistry::SetCurrentSets(const std::string& name) {
  auto it = m_sets.find(ToLower(name));
  if (it == m_sets.end()) return false;
  m_current[0] = &it->second;
  auto next = std::next(it);
  // The second player gets the next set in the map's order, wrapping to the first. Example: sets
  // a, b and c, choosing c gives player 2 set a. With a single set, both players share it.
  m_current[1] = next == m_sets.end() ? &m_sets.begin()->second : &next->second;
  return true;
}

void BallSetRegistry::ChooseDefaultSets() {
  if (m_sets.empty()) {
    m_current[0] = m_current[1] = nullptr;
    return;
  }
  // The key comes from the map itself, so this call always succeeds.
  SetCurrentSets(m_sets.begin()->first);
}

void BallSetRegistry::Clear() {
  m_availableFlavors.clear();
  m_sets.clear();
  m_current[0] = m_current[1] = nullptr;
  m_shopSelection = kDefaultSetName;
}

BallSetRegistry& GetBallSetRegistry() {
  static BallSetRegistry registry;
  return registry;
}

const GamePieceFlavorDef* GamePieceFlavor::GetDefForFlavorName(const std::string& name, Players player) {
  const BallSetRegistry& registry = GetBallSetRegistry();
  const int index = SetIndexFor(
      player, "GamePieceFlavor::GetDefForFlavorName - Player parameter is undefined or set to PLAYER_NONE.");
  const BallSet* set = registry.GetCurrentSet(index == 1 ? PLAYER_2 : PLAYER_1);
  // Null while no set is current, for example before any set is chosen or after Clear.
  if (!set) return nullptr;
  auto it = set->flavors.find(ToLower(name));
  return it == set->flavors.end() ? nullptr : &it->second;
}

GamePieceFlavor GamePieceFlavor::FromName(const std::string& name, Players player) {
  return GamePieceFlavor(GetDefForFlavorName(name, player));
}

GamePieceFlavor GamePieceFlavor::GetRandomFlavor(const std::vector<std::string>& names, Players player,
                                                 bool excludeForceBall) {
  // Only usable names are drawn from, so a list without one cannot keep the
  // draw going round; a name listed twice stays twice as likely.
  std::vector<const GamePieceFlavorDef*> usable;
  usable.reserve(names.size());
  for (const std::string& name : names) {
    const GamePieceFlavorDef* def = GetDefForFlavorName(name, player);
    if (!def) {
      LogSystem::Get().Log("Could not find flavor named %s.\n", name.c_str());
      continue;
    }
    // Force balls are left out only when the caller asks for it.
    if (excludeForceBall && def->forceBall) continue;
    usable.push_back(def);
  }
  if (usable.empty()) {
    LogSystem::Get().LogColored(Rgba::kRed, "No usable flavor among the %d names asked for.\n",
                                static_cast<int>(names.size()));
    return GamePieceFlavor();
  }
  // The Random() result is reduced modulo the number of usable entries to pick one index.
  return GamePieceFlavor(usable[static_cast<std::size_t>(Random()) % usable.size()]);
}

std::string GamePieceFlavor::GetCurrentSetSoundPostfix(Players player) {
  const int index = SetIndexFor(
      player, "GamePieceFlavor::GetCurrentSetSoundPostfix - Player parameter is undefined or set to none.");
  const BallSet* set = GetBallSetRegistry().GetCurrentSet(index == 1 ? PLAYER_2 : PLAYER_1);
  // An empty postfix when that player has no current set.
  return set ? set->soundPostfix : std::string();
}

int GamePieceFlavor::CountBallSetsUnlockedAt(int points) {
  int count = 0;
  for (const auto& [name, set] : GetBallSetRegistry().GetSets()) {
    // Counts every set whose requirement is at or below the points, in any order.
    if (set.pointsRequired <= points) ++count;
  }
  return count;
}

std::string GamePieceFlavor::GetBallRollAnimName(int variant) const {
  // Empty when the flavor has no definition or no animation for that variant.
  if (!m_def) return std::string();
  auto it = m_def->rollAnims.find(variant);
  return it == m_def->rollAnims.end() ? std::string() : it->second;
}

bool GamePieceFlavor::Matches(const GamePieceFlavor& other) const {
  // Names match ignoring case. A wild flavor on either side matches anything, even a flavor
  // without a definition.
  if (m_def && other.m_def && CompareNoCase(m_def->name, other.m_def->name) == 0) return true;
  return IsWild() || other.IsWild();
}

}  // namespace tesk
