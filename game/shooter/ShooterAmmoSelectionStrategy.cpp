/*
 * Chooses the next shot for a shooter, one strategy per game mode. The int-argument entry points
 * turn their flag into a bool and call each mode's SelectNextAmmo and IsFlavorStillAvailable.
 * CountFlavors gathers flavour counts from the context's trains, filtered by owner, and drops
 * empty or unset entries. PickFlavor picks uniformly from that table, or falls back to the level's
 * allowable flavours when the table is empty. Most modes redraw to avoid handing out a colour that
 * matches the held one. Puzzle instead pops from a prepared list in the context.
 */
#include "game/shooter/ShooterAmmoSelectionStrategy.h"

#include <cfloat>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterGameVars.h"

namespace tesk {

namespace {

// Redraws give up after this many tries (a table whose every colour matches
// the held one cannot keep the draw going).
constexpr int kMaxRedraws = 1000;

// DangerSelection compares this draw of Random() scaled by 32767 with a percentage variable, and
// also uses it to scale its weighted walk.
float UnitDraw() { return static_cast<float>(Random() / 32767.0); }

// Whether the held flavour matches k: a held handle without flavour matches
// only a Wild one.
bool HeldMatches(const GamePieceFlavor& held, const GamePieceFlavor& k) {
  if (!held.IsSet()) return k.IsWild();
  return held.Matches(k);
}

bool Given(const GamePieceFlavor* held) { return held != nullptr; }

int CountOf(const FlavorCountTable& table, const GamePieceFlavor& flavor) {
  auto it = table.find(flavor);
  // A flavour absent from the table counts as 0.
  return it == table.end() ? 0 : it->second;
}

std::unique_ptr<ShooterAmmo> Ball(const GamePieceFlavor& flavor) { return BallProjectile::Make(flavor); }

}  // namespace

// --- shared -----------------------------------------------------------------

std::unique_ptr<SceneShot> ShooterAmmoSelectionStrategy::NextAmmo(const GamePieceFlavor* current, Players player,
                                                                  int argument) {
  // A nonzero argument means force balls are excluded.
  return SelectNextAmmo(current, player, argument != 0);
}

bool ShooterAmmoSelectionStrategy::AcceptsFlavor(const GamePieceFlavor* flavor, Players player, int argument) {
  // Shots without a colour (the special shots) are always kept.
  if (!flavor || !flavor->IsSet()) return true;
  return IsFlavorStillAvailable(*flavor, player, argument != 0);
}

const GamePieceFlavor* ShooterAmmoSelectionStrategy::RandomFlavor(int player, int excludeForceBalls) {
  // The pick is kept in m_picked, so the returned pointer stays valid until the next call. An
  // unset pick gives null.
  m_picked = PickFlavor(static_cast<Players>(player), excludeForceBalls != 0);
  return m_picked.IsSet() ? &m_picked : nullptr;
}

FlavorCountTable ShooterAmmoSelectionStrategy::CountFlavors(Players player, bool includeNoPlayer, bool allTrains,
                                                            bool onTrackOnly, bool excludeForceBalls) const {
  FlavorCountTable table;
  for (const AmmoTrain* train : m_context.GetTrains()) {
    if (!train) continue;
    const Players owner = train->GetPlayer();
    // With allTrains set, the owner is ignored. Otherwise only the player's trains count, plus
    // unowned trains when includeNoPlayer is set. For PLAYER_1 with includeNoPlayer, PLAYER_1 and
    // PLAYER_NONE trains count and PLAYER_2 trains are skipped. Every counted train writes into
    // the same table.
    if (!allTrains && owner != player && !(includeNoPlayer && owner == PLAYER_NONE)) continue;
    train->GetFlavorsPresent(table, onTrackOnly, excludeForceBalls);
  }
  // A count of nothing is no colour on the field.
  std::erase_if(table, [](const auto& entry) { return entry.second <= 0 || !entry.first.IsSet(); });
  return table;
}

GamePieceFlavor ShooterAmmoSelectionStrategy::UniformPick(const FlavorCountTable& table) {
  if (table.empty()) return GamePieceFlavor();
  auto it = table.begin();
  // Each key is equally likely whatever its count: with red 5 and blue 1, each is one of two keys.
  std::advance(it, static_cast<std::size_t>(Random()) % table.size());
  return it->first;
}

GamePieceFlavor ShooterAmmoSelectionStrategy::FallbackFlavor(Players setPlayer, bool excludeForceBall) {
  std::vector<std::string> usable;
  for (const std::string& name : m_context.GetAllowableFlavors()) {
    const GamePieceFlavorDef* def = GamePieceFlavor::GetDefForFlavorName(name, setPlayer);
    // A name counts only if a definition exists for it for that player. Force-ball definitions are
    // also dropped when excluded.
    if (def && !(excludeForceBall && def->forceBall)) usable.push_back(name);
  }
  if (usable.empty()) {
    // The warning is logged once per strategy object. Later calls return the unset flavour
    // silently.
    if (!m_loggedNoFallback) {
      m_loggedNoFallback = true;
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "None of the level's allowable flavours is in the ball set; no ammunition.\n");
    }
    return GamePieceFlavor();
  }
  return GamePieceFlavor::GetRandomFlavor(usable, setPlayer, excludeForceBall);
}

// --- Classic ----------------------------------------------------------------

std::unique_ptr<ShooterAmmo> ClassicShooterAmmoSelectionStrategy::SelectNextAmmo(const GamePieceFlavor* held,
                                                                                 Players player,
                                                                                 bool excludeForceBalls) {
  const AmmoTrain* danger = nullptr;
  float nearest = FLT_MAX;
  for (const AmmoTrain* train : m_context.GetTrains()) {
    // Among the player's trains whose lead piece is in danger, the nearest to its end wins. With
    // distances 120 and 80, the 80 train is used; on a tie the first found is kept.
    if (!train || train->GetPlayer() != player || !train->IsLeadPieceInDanger()) continue;
    const float distance = train->GetLeadDistanceToEnd();
    if (distance < nearest) {
      nearest = distance;
      danger = train;
    }
  }
  if (danger) return DangerSelection(*danger, held, excludeForceBalls);
  return PlainSelection(held, player, excludeForceBalls);
}

std::unique_ptr<ShooterAmmo> ClassicShooterAmmoSelectionStrategy::PlainSelection(const GamePieceFlavor* held,
                                                                                 Players player,
                                                                                 bool excludeForceBalls) {
  // An empty on-track table means no ball, even though PickFlavor could fall back.
  const FlavorCountTable table = CountFlavors(player, false, false, true, excludeForceBalls);
  if (table.empty()) return nullptr;
  GamePieceFlavor chosen = PickFlavor(player, excludeForceBalls);
  // Redraws happen only when another colour exists and the held shot is a non-wild ball. After
  // kMaxRedraws tries, a matching pick is kept.
  if (table.size() > 1 && Given(held) && !held->IsWild()) {
    for (int tries = 0; tries < kMaxRedraws && HeldMatches(*held, chosen); ++tries) {
      chosen = PickFlavor(player, excludeForceBalls);
    }
  }
  return Ball(chosen);
}

std::unique_ptr<ShooterAmmo> ClassicShooterAmmoSelectionStrategy::DangerSelection(const AmmoTrain& train,
                                                                                  const GamePieceFlavor* held,
                                                                                  bool excludeForceBalls) {
  // The chain-reaction flavour is used only when a shot is held and the flavour does not match it.
  if (static_cast<float>(PercentChanceDangerAmmoSelectionPicksChainReaction) > UnitDraw()) {
    const GamePieceFlavor f = train.FindDangerChainReactionFlavor(NumBallsToPerformDangerChainReactionPickOn);
    if (f.IsSet() && Given(held) && !HeldMatches(*held, f)) {
      if (auto ball = Ball(f)) return ball;
    }
  }
  const FlavorCountTable weights = train.FindChainReactionFlavors();
  FlavorCountTable present;
  train.GetFlavorsPresent(present, true, excludeForceBalls);
  // The held colour is plentiful when this train has more than one of it on track. Such keys are
  // then left out of the weighted pick.
  const bool heldPlentiful = Given(held) && CountOf(present, *held) > 1;

  float total = 0.0f;
  for (const auto& [k, w] : weights) {
    if (!k.IsSet()) continue;
    if (heldPlentiful && HeldMatches(*held, k)) continue;
    total += static_cast<float>(w) * 250.0f;
  }
  // Each weight counts 250. With red 2 and blue 1 and nothing held, the total is 750, and a draw
  // of 0.5 gives target 375. Red's running 500 reaches it first, so red is chosen.
  const float target = UnitDraw() * total;
  float running = 0.0f;
  for (const auto& [k, w] : weights) {
    if (!k.IsSet()) continue;
    if (heldPlentiful && HeldMatches(*held, k) && w > 1) continue;
    running += static_cast<float>(w) * 250.0f;
    if (running >= target) {
      // A key without a ball look is passed over; the walk goes on.
      if (auto ball = Ball(k)) return ball;
    }
  }
  // Reached when no key produced a ball. The plain pick then works for the train's owner.
  return PlainSelection(held, train.GetPlayer(), excludeForceBalls);
}

bool ClassicShooterAmmoSelectionStrategy::IsFlavorStillAvailable(const GamePieceFlavor& flavor, Players player,
                                                                 bool excludeForceBalls) {
  if (flavor.IsWild()) return true;
  // The whole train counts here, not only pieces on track, so a colour still queued off track
  // keeps a held shot valid.
  const FlavorCountTable table = CountFlavors(player, false, false, false, excludeForceBalls);
  return table.contains(flavor);
}

GamePieceFlavor ClassicShooterAmmoSelectionStrategy::PickFlavor(Players player, bool excludeForceBalls) {
  const FlavorCountTable table = CountFlavors(player, false, false, true, excludeForceBalls);
  if (!table.empty()) return UniformPick(table);
  // The fallback always uses player 1's definitions and excludes force balls, whatever was asked.
  return FallbackFlavor(PLAYER_1, true);
}

// --- Battle -----------------------------------------------------------------

std::unique_ptr<ShooterAmmo> BattleAmmoSelectionStrategy::SelectNextAmmo(const GamePieceFlavor* held, Players player,
                                                                         bool excludeForceBalls) {
  // Battle also counts unowned trains.
  const FlavorCountTable table = CountFlavors(player, true, false, true, excludeForceBalls);
  if (table.empty()) return nullptr;
  GamePieceFlavor chosen = PickFlavor(player, excludeForceBalls);
  if (Given(held) && !held->IsWild() && table.size() != 1) {
    // The first pick is always replaced at least once. The loop stops at a pick that neither
    // matches the held shot nor is a force ball.
    for (int tries = 0; tries < kMaxRedraws; ++tries) {
      chosen = PickFlavor(player, excludeForceBalls);
      if (!HeldMatches(*held, chosen) && !chosen.IsForceBall()) break;
      // With exactly two colours, one failed redraw settles it: the first key is taken unless it
      // is a force ball, in which case the second is.
      if (table.size() == 2) {
        auto first = table.begin();
        chosen = first->first.IsForceBall() ? std::next(first)->first : first->first;
        break;
      }
    }
  }
  return Ball(chosen);
}

bool BattleAmmoSelectionStrategy::IsFlavorStillAvailable(const GamePieceFlavor& flavor, Players player,
                                                         bool excludeForceBalls) {
  // Wild and force balls are always kept.
  if (flavor.IsWild() || flavor.IsForceBall()) return true;
  return CountFlavors(player, true, false, false, excludeForceBalls).contains(flavor);
}

GamePieceFlavor BattleAmmoSelectionStrategy::PickFlavor(Players player, bool excludeForceBalls) {
  const FlavorCountTable table = CountFlavors(player, true, false, true, excludeForceBalls);
  if (!table.empty()) return UniformPick(table);
  return FallbackFlavor(player, excludeForceBalls);
}

// --- TreasureHunter and Nile --------------------------------------------------

namespace {
GamePieceFlavor PickAmongAllTrains(ShooterAmmoSelectionStrategy& strategy) {
  // All trains count, and force balls are never excluded.
  const FlavorCountTable table = strategy.CountFlavors(PLAYER_NONE, false, true, true, false);
  if (!table.empty()) return ShooterAmmoSelectionStrategy::UniformPick(table);
  return strategy.FallbackFlavor(PLAYER_1, true);
}
}  // namespace

std::unique_ptr<ShooterAmmo> TreasureHunterAmmoSelectionStrategy::SelectNextAmmo(const GamePieceFlavor* held, Players,
                                                                                 bool excludeForceBalls) {
  const FlavorCountTable table = CountFlavors(PLAYER_NONE, false, true, true, excludeForceBalls);
  if (table.empty()) return nullptr;
  std::vector<GamePieceFlavor> candidates;
  for (const auto& [k, count] : table) {
    // A held colour with two or fewer pieces is left out when other colours exist. With red 2 and
    // blue 4 and red held, only blue remains; the pick is then uniform over what is left.
    if (Given(held) && !held->IsWild() && HeldMatches(*held, k) && count <= 2 && table.size() > 1) continue;
    candidates.push_back(k);
  }
  if (candidates.empty()) return nullptr;
  return Ball(candidates[static_cast<std::size_t>(Random()) % candidates.size()]);
}

bool TreasureHunterAmmoSelectionStrategy::IsFlavorStillAvailable(const GamePieceFlavor& flavor, Players,
                                                                 bool excludeForceBalls) {
  // There is no wild exception here: a wild shot is kept only while the table holds it.
  return CountFlavors(PLAYER_NONE, false, true, true, excludeForceBalls).contains(flavor);
}

GamePieceFlavor TreasureHunterAmmoSelectionStrategy::PickFlavor(Players, bool) { return PickAmongAllTrains(*this); }

std::unique_ptr<ShooterAmmo> NileShooterAmmoSelectionStrategy::SelectNextAmmo(const GamePieceFlavor*, Players player,
                                                                              bool excludeForceBalls) {
  // The held shot is ignored. The exclusion flag affects only this emptiness check, since
  // PickFlavor ignores it.
  if (CountFlavors(PLAYER_NONE, false, true, true, excludeForceBalls).empty()) return nullptr;
  return Ball(PickFlavor(player, excludeForceBalls));
}

bool NileShooterAmmoSelectionStrategy::IsFlavorStillAvailable(const GamePieceFlavor& flavor, Players,
                                                              bool excludeForceBalls) {
  if (flavor.IsWild()) return true;
  return CountFlavors(PLAYER_NONE, false, true, true, excludeForceBalls).contains(flavor);
}

GamePieceFlavor NileShooterAmmoSelectionStrategy::PickFlavor(Players, bool) { return PickAmongAllTrains(*this); }

// --- Puzzle -----------------------------------------------------------------

std::unique_ptr<ShooterAmmo> PuzzleShooterAmmoSelectionStrategy::SelectNextAmmo(const GamePieceFlavor*, Players,
                                                                                bool) {
  // The context's prepared list decides the shot. Held flavour, player and flag are ignored.
  return m_context.PopFrontAmmo();
}

GamePieceFlavor PuzzleShooterAmmoSelectionStrategy::PickFlavor(Players, bool) {
  // Puzzle's random pick is always the wild flavour for player 1.
  return GamePieceFlavor::FromName("wild", PLAYER_1);
}

}  // namespace tesk
