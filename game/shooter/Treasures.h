#pragma once
// Treasures: the registry of treasure kinds (flavours) read from
// "TreasureFlavors.txt", and the maker of the falling coins and treasures
// the play releases. The game's preload fills it once; afterwards the
// scenes ask it for new catchables, which they own:
//
//   GetTreasures().Load("TreasureFlavors.txt");        // preload thread, once
//   scene.AddCollideable(GetTreasures().SpawnAnkhCoin(at, PLAYER_1));
//   scene.AddCollideable(GetTreasures().SpawnRandomTreasure(at, level.Flavors(), player));
//
// The file holds one or more blocks
//
//   Flavor Ruby
//   {
//     TreasureAnim "Treasure_Ruby"        // the falling treasure's animation
//     Points 100
//     Collision { disc offset=(0,0) radius=14 }   // optional; else one disc
//   }
//
// A second block of a known name (any case) writes into that flavour again.
// A flavour is never removed, so catchables keep pointers to it.

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/console/GameVar.h"
#include "engine/core/math/Vector2.h"
#include "game/playfield/CollisionDisc.h"
#include "game/playfield/Players.h"

namespace tesk {

class FallingCatchable;
class ParseBuffer;

extern GameVarStreamableType<int> AnkhCoinPointValue;
extern GameVarStreamableType<float> CoinFallingAcceleration;
extern GameVarStreamableType<float> GemFallingAcceleration;
extern GameVarStreamableType<float> TreasureMultiplier;

struct TreasureFlavor {
  std::string name;
  // Only the first is used: the falling treasure's animation sequence.
  std::vector<std::string> animationNames{std::string()};
  int points = 0;
  // Empty: one disc from the animation's size.
  std::vector<CollisionDisc> collision;
};

class Treasures {
 public:
  // Reads the file under "GameDataPath" (includes expanded). A file that
  // cannot be read or holds an error is logged with its name and line and
  // the flavours read before the error are kept.
  void Load(const std::string& fileName);
  // The same over a text; errors are thrown (TeskException) to the caller.
  void LoadText(const std::string& text, const std::string& name);
  void Clear();

  // The first flavour of that name (case ignored); with `create`, a new
  // one of that name when none is.
  TreasureFlavor* FindFlavor(const std::string& name, bool create);
  const std::deque<TreasureFlavor>& GetFlavors() const { return m_flavors; }
  // A random flavour among those of the names the registry knows; null when
  // it knows none of them. An unknown name is logged the first time it is met.
  TreasureFlavor* PickRandomTreasureFlavor(const std::vector<std::string>& names);

  // New catchables with the launch velocity; null when no flavour fits.
  std::unique_ptr<FallingCatchable> SpawnRandomTreasure(const Vector2& position,
                                                        const std::vector<std::string>& names, Players player);
  std::unique_ptr<FallingCatchable> SpawnTreasureByName(const Vector2& position, const std::string& name,
                                                        Players player);
  // Plays "SpawnCoin".
  std::unique_ptr<FallingCatchable> SpawnAnkhCoin(const Vector2& position, Players player);

 private:
  void Parse(ParseBuffer& buffer);
  void ParseFlavor(ParseBuffer& buffer);

  std::deque<TreasureFlavor> m_flavors;
  std::set<std::string> m_reported;
  bool m_reportedNone = false;
};

Treasures& GetTreasures();

// Whether the player owns the artifact "CowOfHathor": the campaign data's
// answer once it is installed (tests install their own), no until then.
bool PlayerHasCowOfHathor();
void SetCowOfHathorAnswer(std::function<bool()> answer);

// The value a catch shows and pays: the base value times TreasureMultiplier
// (at least 1) while the player owns the Cow of Hathor, truncated.
int TreasureCatchValue(int base);

}  // namespace tesk
