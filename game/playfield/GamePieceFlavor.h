#pragma once
// GamePieceFlavor: a ball's colour. A flavour is a small handle on one
// flavour definition of a ball set (its name, tint, rolling animation and
// whether it is the wild ball or the force ball). Ball sets are alternative
// looks of the whole palette, read once at start-up from
// "GamePieceFlavors.txt" (GamePieceFlavorParser.h) into the program-wide
// registry; each player has a current set.
//
//   GamePieceFlavor red = GamePieceFlavor::FromName("red", PLAYER_1);
//   if (red.Matches(other)) ...                       // same name, or either wild
//   GamePieceFlavor any = GamePieceFlavor::GetRandomFlavor({"red", "blue"}, PLAYER_1, true);
//
// A handle stays valid for the program run; it keeps pointing at the
// definition of the set that was current when it was made, so a ball keeps
// its look when the player changes sets. Names are kept lower-cased; lookups
// lower-case the asked name. Main thread only, except the start-up read.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Rgba.h"
#include "game/playfield/Players.h"

namespace tesk {

// One flavour as one ball set draws it.
// The next number in the order definitions are made in, over the whole run.
std::uint64_t NextFlavorDefSerial();

struct GamePieceFlavorDef {
  std::string name;  // lower-cased
  bool wild = false;
  bool forceBall = false;
  Rgba tint = Rgba(255, 255, 255, 255);
  // Roll animation names by variant; the file fills variant 0.
  std::map<int, std::string> rollAnims;
  // When the definition was made: handles are ordered by it, so a table
  // keyed by flavour reads in the same order in every run (addresses differ
  // from run to run, and with them any order taken from them).
  std::uint64_t serial = NextFlavorDefSerial();
};

// A purchasable look for all balls.
struct BallSet {
  std::string name;  // lower-cased; also the key
  std::string displayName;
  std::string description;
  // Appended to sound cue names while the set is in use.
  std::string soundPostfix;
  int cost = 0;
  int pointsRequired = 0;
  // Definitions by lower-cased flavour name. Their addresses never change.
  std::map<std::string, GamePieceFlavorDef> flavors;
};

// The program-wide table of ball sets, the available flavour names and the
// current set of each player.
class BallSetRegistry {
 public:
  // The name of the free set every profile starts with.
  static constexpr const char* kDefaultSetName = "normal";

  std::vector<std::string>& GetAvailableFlavors() { return m_availableFlavors; }
  bool IsAvailableFlavor(const std::string& lowerName) const;
  // Sets by lower-cased name, in byte order.
  std::map<std::string, BallSet>& GetSets() { return m_sets; }
  const std::map<std::string, BallSet>& GetSets() const { return m_sets; }
  // The set of that name (lower-cased before the lookup), or null.
  const BallSet* FindSet(const std::string& name) const;

  // The player's current set: the second player's for PLAYER_2, else the
  // first player's. Null before any set was read.
  const BallSet* GetCurrentSet(Players player) const;
  // The first player takes the set of that name, the second player the set
  // after it in name order (the first set when it is the last). False, and
  // nothing changes, for an unknown name.
  bool SetCurrentSets(const std::string& name);
  // The first set for the first player, the next one for the second (after
  // reading the file).
  void ChooseDefaultSets();

  // The set the shop shows ("normal" at start).
  const std::string& GetShopSelection() const { return m_shopSelection; }
  void SetShopSelection(const std::string& name) { m_shopSelection = name; }

  // Forgets every set and name (tests; handles made before are left
  // dangling).
  void Clear();

 private:
  std::vector<std::string> m_availableFlavors;
  std::map<std::string, BallSet> m_sets;
  const BallSet* m_current[2] = {nullptr, nullptr};
  std::string m_shopSelection = kDefaultSetName;
};

BallSetRegistry& GetBallSetRegistry();

class GamePieceFlavor {
 public:
  GamePieceFlavor() = default;
  explicit GamePieceFlavor(const GamePieceFlavorDef* def) : m_def(def) {}

  // The flavour of that name in the player's current set; empty when the
  // set has none.
  static GamePieceFlavor FromName(const std::string& name, Players player);
  static const GamePieceFlavorDef* GetDefForFlavorName(const std::string& name, Players player);
  // A random usable flavour of the list (known to the player's set, and not
  // the force ball when excluded), each usable name as likely as its share
  // of the list. With no usable name: the empty flavour, logged once per
  // list.
  static GamePieceFlavor GetRandomFlavor(const std::vector<std::string>& names, Players player,
                                         bool excludeForceBall);
  static std::string GetCurrentSetSoundPostfix(Players player);
  // How many sets are unlocked at that point total.
  static int CountBallSetsUnlockedAt(int points);

  bool IsSet() const { return m_def != nullptr; }
  const GamePieceFlavorDef* GetDef() const { return m_def; }
  std::string GetName() const { return m_def ? m_def->name : std::string(); }
  bool IsWild() const { return m_def && m_def->wild; }
  bool IsForceBall() const { return m_def && m_def->forceBall; }
  Rgba GetTint() const { return m_def ? m_def->tint : Rgba(255, 255, 255, 255); }
  std::string GetBallRollAnimName(int variant) const;

  // Same name ignoring case, or either one wild. Two empty flavours do not
  // match; an empty one matches only a wild one.
  bool Matches(const GamePieceFlavor& other) const;

  bool operator==(const GamePieceFlavor& other) const { return m_def == other.m_def; }
  bool operator!=(const GamePieceFlavor& other) const { return m_def != other.m_def; }
  // By definition identity, so flavours can key maps: definitions in the
  // order they were made (no flavour first), the same in every run.
  bool operator<(const GamePieceFlavor& other) const {
    const std::uint64_t mine = m_def ? m_def->serial + 1 : 0, theirs = other.m_def ? other.m_def->serial + 1 : 0;
    if (mine != theirs) return mine < theirs;
    return std::less<const void*>()(m_def, other.m_def);  // a copied definition
  }

 private:
  const GamePieceFlavorDef* m_def = nullptr;
};

}  // namespace tesk
