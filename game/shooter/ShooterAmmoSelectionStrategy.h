#pragma once
// ShooterAmmoSelectionStrategy: how a game mode picks the shooter's next
// ball. The scene owns one and asks it which ball to load (SelectNextAmmo),
// whether a held colour is still worth holding (IsFlavorStillAvailable) and
// which colour a colour powerup takes (PickFlavor). The five kinds:
//
//   Classic        steers toward danger: near an endangered lead it prefers
//                  chain-reaction colours, else draws among the colours on
//                  the player's trains without repeating the held one
//   Battle         draws among the player's and the no-player trains
//   TreasureHunter draws among all trains, skipping a nearly cleared held colour
//   Nile           draws among all trains (the held colour may repeat)
//   Puzzle         hands out the puzzle's fixed queue
//
// The strategies read the trains through AmmoSelectionContext (the scene
// provides it): each train's flavour counts and danger queries, the level's
// allowable flavours for the fallback, and the puzzle's queue. Random picks
// use the game's generator (engine/core/Random.h). A fallback among the
// allowable names keeps only names the ball set knows; with none left it
// logs once and no ball is given.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/playfield/GamePieceFlavor.h"
#include "game/shooter/ShotLinks.h"

namespace tesk {

class ShooterAmmo;

// Flavour to count (or weight), in the order of the flavour definitions.
using FlavorCountTable = std::map<GamePieceFlavor, int>;

// What a strategy reads of one train.
class AmmoTrain {
 public:
  virtual ~AmmoTrain() = default;
  virtual Players GetPlayer() const = 0;
  // Adds the train's balls per flavour to the table (never Wild balls nor
  // balls of a match waiting for removal).
  virtual void GetFlavorsPresent(FlavorCountTable& table, bool onTrackOnly, bool excludeForceBalls) const = 0;
  virtual bool IsLeadPieceInDanger() const { return false; }
  virtual float GetLeadDistanceToEnd() const { return 0.0f; }
  // The colour that would start a chain reaction among the first `count`
  // pieces from the lead; not set when none.
  virtual GamePieceFlavor FindDangerChainReactionFlavor(int count) const { return GamePieceFlavor(); }
  // Colour to weight of the chain-reaction candidates.
  virtual FlavorCountTable FindChainReactionFlavors() const { return {}; }
};

// What a strategy reads of its scene.
class AmmoSelectionContext {
 public:
  virtual ~AmmoSelectionContext() = default;
  // The scene's trains, in the order of its train list.
  virtual std::vector<const AmmoTrain*> GetTrains() const = 0;
  // The level's allowable flavour names.
  virtual std::vector<std::string> GetAllowableFlavors() const = 0;
  // The front of the puzzle's ammunition queue (null when empty).
  virtual std::unique_ptr<ShooterAmmo> PopFrontAmmo() { return nullptr; }
};

class ShooterAmmoSelectionStrategy : public SceneAmmoStrategy {
 public:
  explicit ShooterAmmoSelectionStrategy(AmmoSelectionContext& context) : m_context(context) {}

  // A new ammunition owned by the caller, or null when there is none to give.
  virtual std::unique_ptr<ShooterAmmo> SelectNextAmmo(const GamePieceFlavor* held, Players player,
                                                      bool excludeForceBalls) = 0;
  virtual bool IsFlavorStillAvailable(const GamePieceFlavor& flavor, Players player, bool excludeForceBalls) = 0;
  virtual GamePieceFlavor PickFlavor(Players player, bool excludeForceBalls) = 0;

  // --- the scene's calls ---------------------------------------------------
  std::unique_ptr<SceneShot> NextAmmo(const GamePieceFlavor* current, Players player, int argument) override;
  bool AcceptsFlavor(const GamePieceFlavor* flavor, Players player, int argument) override;
  // The picked flavour stays valid until the next call.
  const GamePieceFlavor* RandomFlavor(int player, int excludeForceBalls) override;

  // Helpers shared by the kinds (public for tests).
  // The sum of the tables of the trains whose player passes the filter.
  FlavorCountTable CountFlavors(Players player, bool includeNoPlayer, bool allTrains, bool onTrackOnly,
                                bool excludeForceBalls) const;
  // A uniform pick among the table's keys (not set for an empty table).
  static GamePieceFlavor UniformPick(const FlavorCountTable& table);
  // A colour among the level's allowable names known to that player's set.
  GamePieceFlavor FallbackFlavor(Players setPlayer, bool excludeForceBall);

 protected:
  AmmoSelectionContext& m_context;

 private:
  GamePieceFlavor m_picked;
  bool m_loggedNoFallback = false;
};

class ClassicShooterAmmoSelectionStrategy : public ShooterAmmoSelectionStrategy {
 public:
  using ShooterAmmoSelectionStrategy::ShooterAmmoSelectionStrategy;
  std::unique_ptr<ShooterAmmo> SelectNextAmmo(const GamePieceFlavor* held, Players player,
                                              bool excludeForceBalls) override;
  bool IsFlavorStillAvailable(const GamePieceFlavor& flavor, Players player, bool excludeForceBalls) override;
  GamePieceFlavor PickFlavor(Players player, bool excludeForceBalls) override;

 private:
  std::unique_ptr<ShooterAmmo> PlainSelection(const GamePieceFlavor* held, Players player, bool excludeForceBalls);
  std::unique_ptr<ShooterAmmo> DangerSelection(const AmmoTrain& train, const GamePieceFlavor* held,
                                               bool excludeForceBalls);
};

class BattleAmmoSelectionStrategy : public ShooterAmmoSelectionStrategy {
 public:
  using ShooterAmmoSelectionStrategy::ShooterAmmoSelectionStrategy;
  std::unique_ptr<ShooterAmmo> SelectNextAmmo(const GamePieceFlavor* held, Players player,
                                              bool excludeForceBalls) override;
  bool IsFlavorStillAvailable(const GamePieceFlavor& flavor, Players player, bool excludeForceBalls) override;
  GamePieceFlavor PickFlavor(Players player, bool excludeForceBalls) override;
};

class TreasureHunterAmmoSelectionStrategy : public ShooterAmmoSelectionStrategy {
 public:
  using ShooterAmmoSelectionStrategy::ShooterAmmoSelectionStrategy;
  std::unique_ptr<ShooterAmmo> SelectNextAmmo(const GamePieceFlavor* held, Players player,
                                              bool excludeForceBalls) override;
  bool IsFlavorStillAvailable(const GamePieceFlavor& flavor, Players player, bool excludeForceBalls) override;
  GamePieceFlavor PickFlavor(Players player, bool excludeForceBalls) override;
};

class NileShooterAmmoSelectionStrategy : public ShooterAmmoSelectionStrategy {
 public:
  using ShooterAmmoSelectionStrategy::ShooterAmmoSelectionStrategy;
  std::unique_ptr<ShooterAmmo> SelectNextAmmo(const GamePieceFlavor* held, Players player,
                                              bool excludeForceBalls) override;
  bool IsFlavorStillAvailable(const GamePieceFlavor& flavor, Players player, bool excludeForceBalls) override;
  GamePieceFlavor PickFlavor(Players player, bool excludeForceBalls) override;
};

class PuzzleShooterAmmoSelectionStrategy : public ShooterAmmoSelectionStrategy {
 public:
  using ShooterAmmoSelectionStrategy::ShooterAmmoSelectionStrategy;
  std::unique_ptr<ShooterAmmo> SelectNextAmmo(const GamePieceFlavor* held, Players player,
                                              bool excludeForceBalls) override;
  bool IsFlavorStillAvailable(const GamePieceFlavor&, Players, bool) override { return true; }
  GamePieceFlavor PickFlavor(Players player, bool excludeForceBalls) override;
};

}  // namespace tesk
