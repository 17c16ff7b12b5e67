/*
 * Builds the piece lists of new trains for each game mode. Every BuildTrain allocates its pusher
 * and TrainBall pieces with new and returns the raw pointers. Each places them with LayOutPieces,
 * either through the Place helper or directly, and most also give all pieces a start velocity.
 * Classic, Survival and Nile share BuildStreaked and differ in start section, pusher owner,
 * reverse handling, announcement and the streak odds their constructors compute. Colours come from
 * KnownBallFlavorNames, and each failure returns an empty list. The puzzle kind lays out
 * placeholder balls for gaps and deletes them afterwards.
 */
#include "game/playfield/TrainBuildingStrategies.h"

#include <algorithm>
#include <optional>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "engine/core/StringHelpers.h"
#include "game/playfield/Track.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/TrainGameVars.h"
#include "game/playfield/TrainPusher.h"
#include "game/playfield/TrainPusherThatHovers.h"

namespace tesk {

namespace {

// A ball keeps the previous colour when this draw is at most the odds, so odds of 0.25 redraw the
// colour roughly three times in four.
float UnitDraw() { return static_cast<float>(Random()) / static_cast<float>(kRandomMax); }

TrainPusherKind PusherKindFor(bool final) { return final ? PUSHER_FINAL : PUSHER_NORMAL; }

// The start speed is the product of the scene speed factor, the speed modifier and the start
// position's value; for example 2 × 0.5 × 3 gives 3.
float StartVelocity(const Track* track, const TrackPosition& start) {
  return track->GetSceneSpeedFactor() * track->GetSpeedModifier() * start.GetValue();
}

// Fires "OnTrainCreated" with the whole configured flavour list rather than the filtered one, then
// "OnTrainEnter" with the start section's name, then plays the spawn sound. `start` must not be
// null.
void Announce(const std::vector<std::string>& flavors, const TrackSection* start) {
  NamedParams created;
  created.Set("FlavorList", flavors);
  EventSystem::Get().FireEvent("OnTrainCreated", &created);
  NamedParams enter;
  enter.Set("TrackSectionName", start->m_name);
  EventSystem::Get().FireEvent("OnTrainEnter", &enter);
  PlayTrainSound("TrainSpawn");
}

// A null track counts as a missing section: the error is logged and null is returned, which
// callers treat as building nothing.
TrackSection* FindSectionOrLog(Track* track, const std::string& name) {
  TrackSection* section = track ? track->GetSectionByName(name) : nullptr;
  if (!section) {
    LogSystem::Get().LogColored(Rgba::kRed, "Error constructing train, can't find track section '%s'.\n",
                                name.c_str());
  }
  return section;
}

// Lays the list out with every piece first at the start: behind the start
// (the lead stays there) or ahead of it (the first entry stays there).
void Place(TrainBuildingStrategy& strategy, std::vector<TrainPiece*>& list, TrackPosition start, bool behind) {
  // Every piece is first put at the start itself, so all stand on the track before LayOutPieces
  // spreads them. With `behind`, the last index (the lead) stays at the start and index 0 ends
  // furthest back.
  if (list.empty()) return;
  for (TrainPiece* piece : list) piece->SetTrackPosition(start);
  const int last = static_cast<int>(list.size()) - 1;
  if (behind) {
    strategy.LayOutPieces(list, last, 0, start);
  } else {
    strategy.LayOutPieces(list, 0, last, start);
  }
}

}  // namespace

std::vector<std::string> KnownBallFlavorNames(const std::vector<std::string>& names, Players player) {
  std::vector<std::string> known;
  for (const std::string& name : names) {
    const GamePieceFlavorDef* def = GamePieceFlavor::GetDefForFlavorName(name, player);
    if (def && !def->forceBall) known.push_back(name);
  }
  return known;
}

ClassicTrainBuildingStrategy::ClassicTrainBuildingStrategy(int count, float streakOdds,
                                                           std::vector<std::string> flavors)
    : TrainBuildingStrategy(1), m_count(count), m_odds(streakOdds), m_flavors(std::move(flavors)) {}

std::vector<TrainPiece*> ClassicTrainBuildingStrategy::BuildStreaked(Track* track, TrackSection* start,
                                                                     Players player, Players pusherPlayer,
                                                                     bool reverseStart, bool announce) {
  std::vector<TrainPiece*> list;
  // Flavours are looked up in the caller's player set only for a negative facing; otherwise player
  // 1's set is used.
  const Players setPlayer = m_facing < 0 ? player : PLAYER_1;
  const std::vector<std::string> names = KnownBallFlavorNames(m_flavors, setPlayer);
  // Having no usable name is logged, but a null start alone returns the empty list without a
  // message here.
  if (names.empty() || !start) {
    if (names.empty()) {
      LogSystem::Get().LogColored(Rgba::kRed, "No known ball flavour to build a train from (%d names).\n",
                                  static_cast<int>(m_flavors.size()));
    }
    return list;
  }
  // The first colour is drawn before the loop and each ball may redraw it, so even the first ball
  // can differ from this draw.
  GamePieceFlavor colour = GamePieceFlavor::GetRandomFlavor(names, setPlayer, true);
  list.push_back(new TrainPusher(m_final, pusherPlayer, PusherKindFor(m_final)));
  for (int i = 0; i < m_count; ++i) {
    if (UnitDraw() > m_odds) colour = GamePieceFlavor::GetRandomFlavor(names, setPlayer, true);
    auto* ball = new TrainBall(colour);
    ball->SetPlayer(player);
    list.push_back(ball);
  }
  TrackPosition position(start);
  Place(*this, list, position, true);
  float velocity = StartVelocity(track, TrackPosition(start));
  // On a reversed track a classic train starts backwards at the reverse target speed instead of
  // the computed one. Survival and Nile pass false here and keep the computed speed.
  if (reverseStart && track->IsReversed()) velocity = -ReverseTargetVelocity.Get();
  SetPieceListVelocities(list, velocity);
  if (announce) Announce(m_flavors, start);
  return list;
}

std::vector<TrainPiece*> ClassicTrainBuildingStrategy::BuildTrain(Track* track, Train*, Players player, int) {
  TrackSection* start = track ? track->GetNextStartingSection() : nullptr;
  return BuildStreaked(track, start, player, player, true, true);
}

SurvivalTrainBuildingStrategy::SurvivalTrainBuildingStrategy(int count, float streakOdds,
                                                             const std::map<int, std::vector<std::string>>& upgrades,
                                                             int trainsSpawned, double playSeconds)
    : ClassicTrainBuildingStrategy(count, streakOdds, {}) {
  // Collects the flavours unlocked by trains 0 to trainsSpawned - 1, in that order. For example,
  // upgrades {0: red, 2: blue} with 3 trains spawned gives red, blue. With no key below
  // trainsSpawned the list stays empty and the build only logs.
  for (int i = 0; i < trainsSpawned; ++i) {
    auto it = upgrades.find(i);
    if (it != upgrades.end()) m_flavors.insert(m_flavors.end(), it->second.begin(), it->second.end());
  }
  const float span = SurvivalTimeToReachMinimumSpawnStreak.Get();
  const float t = static_cast<float>(playSeconds);
  if (span > 0.0f) m_odds = streakOdds - streakOdds * SurvivalMaxSpawnStreakDecrease.Get() * std::max(t, span) / span;
}

std::vector<TrainPiece*> SurvivalTrainBuildingStrategy::BuildTrain(Track* track, Train*, Players player, int) {
  TrackSection* start = track ? track->GetNextStartingSection() : nullptr;
  return BuildStreaked(track, start, player, PLAYER_1, false, true);
}

BattleTrainBuildingStrategy::BattleTrainBuildingStrategy(float streakOdds, std::vector<std::string> flavors,
                                                         int facing)
    : ClassicTrainBuildingStrategy(0, streakOdds, std::move(flavors)) {
  // Any negative facing becomes -1, and everything else, zero included, becomes 1.
  m_facing = facing < 0 ? -1 : 1;
}

std::vector<TrainPiece*> BattleTrainBuildingStrategy::BuildTrain(Track* track, Train*, Players player, int extra) {
  std::vector<TrainPiece*> list;
  const std::vector<std::string> names = KnownBallFlavorNames(m_flavors, player);
  TrackSection* start = nullptr;
  if (track) start = m_facing < 0 ? track->GetFirstSection() : track->GetNextStartingSection();
  if (names.empty() || !start) {
    if (names.empty()) {
      LogSystem::Get().LogColored(Rgba::kRed, "No known ball flavour to build a train from (%d names).\n",
                                  static_cast<int>(m_flavors.size()));
    }
    return list;
  }
  GamePieceFlavor colour = GamePieceFlavor::GetRandomFlavor(names, player, true);
  // The ball count comes from `extra`, not m_count, which this kind sets to 0.
  for (int i = 0; i < extra; ++i) {
    if (UnitDraw() > m_odds) colour = GamePieceFlavor::GetRandomFlavor(names, player, true);
    auto* ball = new TrainBall(colour);
    ball->SetPlayer(player);
    list.push_back(ball);
  }
  auto* pusher = new TrainPusher(m_final, player, PusherKindFor(m_final));
  TrackPosition position(start);
  // Facing backwards: the train starts from the first section, and the pusher is rotated 180
  // degrees and appended. That makes it the highest index, which the base layout treats as the
  // tail end for a negative facing. Index 0 stands at the start with the rest laid ahead.
  if (m_facing < 0) {
    pusher->SetAngleOffset(180.0f);
    list.push_back(pusher);
    for (TrainPiece* piece : list) piece->SetTrackPosition(position);
    LayOutPieces(list, 0, static_cast<int>(list.size()) - 1, position);
  } else {
    // Facing forwards: the pusher takes index 0, and the last ball, the lead, stands at the start
    // with the others behind it.
    list.insert(list.begin(), pusher);
    for (TrainPiece* piece : list) piece->SetTrackPosition(position);
    LayOutPieces(list, static_cast<int>(list.size()) - 1, 0, position);
  }
  Announce(m_flavors, start);
  return list;
}

NileTrainBuildingStrategy::NileTrainBuildingStrategy(std::string section, int count, float streakOdds,
                                                     std::vector<std::string> flavors, double playSeconds)
    : ClassicTrainBuildingStrategy(count, streakOdds, std::move(flavors)), m_section(std::move(section)) {
  const float begin = CTNTimeToStartIncreasingSpawnStreak.Get();
  const float span = CTNTimeToReachMaximumSpawnStreak.Get() - begin;
  const float past = std::min(1.0f, std::max(0.0f, static_cast<float>(playSeconds) - begin));
  const float growth = span > 0.0f ? past / span : 0.0f;
  m_odds = streakOdds + growth * (1.0f - streakOdds) * CTNMaxSpawnStreakChange.Get();
}

std::vector<TrainPiece*> NileTrainBuildingStrategy::BuildTrain(Track* track, Train*, Players player, int) {
  return BuildStreaked(track, FindSectionOrLog(track, m_section), player, PLAYER_1, false, false);
}

SpecificTrainBuildingStrategy::SpecificTrainBuildingStrategy(std::vector<std::string> flavors, std::string section)
    : TrainBuildingStrategy(1), m_flavors(std::move(flavors)), m_section(std::move(section)) {}

std::vector<TrainPiece*> SpecificTrainBuildingStrategy::BuildTrain(Track* track, Train*, Players player, int) {
  std::vector<TrainPiece*> list;
  TrackSection* start = FindSectionOrLog(track, m_section);
  if (!start) return list;
  // With `behind` false, this index-0 pusher stands at the section start and the balls are laid
  // out ahead of it in list order.
  list.push_back(new TrainPusher(m_final, PLAYER_1, PusherKindFor(m_final)));
  for (const std::string& name : m_flavors) {
    // Flavours come from player 1's set whatever `player` is; an unset flavour is skipped without
    // logging.
    const GamePieceFlavor flavor(GamePieceFlavor::GetDefForFlavorName(name, PLAYER_1));
    if (!flavor.IsSet()) continue;
    auto* ball = new TrainBall(flavor);
    ball->SetPlayer(player);
    list.push_back(ball);
  }
  TrackPosition position(start);
  Place(*this, list, position, false);
  SetPieceListVelocities(list, StartVelocity(track, TrackPosition(start)));
  return list;
}

PuzzleTrainBuildingStrategy::PuzzleTrainBuildingStrategy(std::string section, int offset,
                                                         std::vector<std::string> flavors)
    : TrainBuildingStrategy(1), m_section(std::move(section)), m_offset(offset), m_flavors(std::move(flavors)) {}

std::vector<TrainPiece*> PuzzleTrainBuildingStrategy::BuildTrain(Track* track, Train*, Players player, int) {
  std::vector<TrainPiece*> list;
  TrackSection* section = track ? track->GetSectionByName(m_section) : nullptr;
  if (!section) {
    LogSystem::Get().LogColored(Rgba::kRed, "Attempted to build a train on invalid track section name %s\n",
                                m_section.c_str());
    return list;
  }
  auto* pusher = new TrainPusher(m_final, PLAYER_1, PusherKindFor(m_final));
  pusher->SetPlayer(player);
  // Puzzle flags are set before any track move; for a TrainBall this keeps SetTrackPosition from
  // raising the section enter/exit events during layout.
  pusher->SetPuzzleFlag();
  list.push_back(pusher);
  // Parallel to the list: whether the piece only keeps a gap's place.
  std::vector<bool> placeholder(1, false);
  std::optional<std::vector<std::string>> known;
  for (const std::string& name : m_flavors) {
    GamePieceFlavor flavor;
    // A "Gap" name, in any letter case, builds a Wild ball that only holds the gap's width during
    // layout.
    const bool gap = CompareNoCaseCString(name, "Gap") == 0;
    flavor = GamePieceFlavor(GamePieceFlavor::GetDefForFlavorName(gap ? std::string("Wild") : name, PLAYER_1));
    if (!flavor.IsSet()) {
      if (!gap) {
        LogSystem::Get().LogColored(
            Rgba::kRed, "Unknown piece flavor \"%s\" found while trying to build a train in puzzle mode\n",
            name.c_str());
        continue;
      }
      // No wild ball in the set: any known ball keeps the gap's place.
      if (!known) known = KnownBallFlavorNames(m_flavors, PLAYER_1);
      if (known->empty()) continue;
      flavor = GamePieceFlavor(GamePieceFlavor::GetDefForFlavorName(known->front(), PLAYER_1));
    }
    auto* ball = new TrainBall(flavor);
    ball->SetPuzzleFlag();
    list.push_back(ball);
    placeholder.push_back(gap);
  }
  TrackPosition start(section);
  // The train starts m_offset further along from the named section's start.
  start.Advance(static_cast<float>(m_offset));
  for (TrainPiece* piece : list) piece->SetTrackPosition(start);
  LayOutPieces(list, 0, static_cast<int>(list.size()) - 1, start);
  for (TrainPiece* piece : list) piece->NormalizeAngle();
  // The placeholders go in one pass; the piece after each stands apart.
  std::size_t kept = 0;
  // Removes the placeholders in place, keeping order. For example, [pusher, A, gap, B] becomes
  // [pusher, A, B]; B is unjoined so it stands apart from A, and the gap ball is deleted.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!placeholder[i]) {
      list[kept++] = list[i];
      continue;
    }
    if (i + 1 < list.size()) list[i + 1]->SetJoined(false);
    delete list[i];
  }
  list.resize(kept);
  return list;
}

TreasureHunterTrainBuildingStrategy::TreasureHunterTrainBuildingStrategy(std::vector<std::string> flavors,
                                                                         TrackSection* section)
    : TrainBuildingStrategy(1), m_flavors(std::move(flavors)), m_section(section) {}

std::vector<TrainPiece*> TreasureHunterTrainBuildingStrategy::BuildTrain(Track* track, Train*, Players player, int) {
  std::vector<TrainPiece*> list;
  const std::vector<std::string> names = KnownBallFlavorNames(m_flavors, PLAYER_1);
  if (names.empty() || !m_section || !track) {
    if (names.empty()) {
      LogSystem::Get().LogColored(Rgba::kRed, "No known ball flavour to build a train from (%d names).\n",
                                  static_cast<int>(m_flavors.size()));
    }
    return list;
  }
  const GamePieceFlavor colour = GamePieceFlavor::GetRandomFlavor(names, PLAYER_1, true);
  // Two balls of one colour from player 1's set follow a hovering pusher, with the lead placed at
  // the scene's section.
  list.push_back(new TrainPusherThatHovers());
  for (int i = 0; i < 2; ++i) {
    auto* ball = new TrainBall(colour);
    ball->SetPlayer(player);
    list.push_back(ball);
  }
  const TrackPosition start(m_section);
  Place(*this, list, start, true);
  SetPieceListVelocities(list, StartVelocity(track, start));
  NamedParams enter;
  enter.Set("TrackSectionName", m_section->m_name);
  EventSystem::Get().FireEvent("OnTrainEnter", &enter);
  return list;
}

// Unlike the base rule, joining happens during the walk. Each piece not yet joined is joined, and
// both it and its predecessor are unmarked for destruction. Match holds are left alone.
void PuzzleTrainBuildingStrategy::LayOutPieces(std::vector<TrainPiece*>& list, int first, int last,
                                               TrackPosition& start) {
  const int count = static_cast<int>(list.size());
  if (first < 0 || first >= count || last < 0 || last >= count) return;
  list[static_cast<std::size_t>(first)]->SetTrackPosition(start);
  if (first == last) return;
  const int d = last < first ? -1 : 1;
  // Walking backwards, the first piece is joined up front and the final one is left unjoined.
  // Walking forwards, the first piece is never joined here.
  if (d < 0) list[static_cast<std::size_t>(first)]->SetJoined(true);
  for (int i = first + d;; i += d) {
    TrainPiece* previous = list[static_cast<std::size_t>(i - d)];
    TrainPiece* piece = list[static_cast<std::size_t>(i)];
    // Advances by the previous piece's radius to the touching point, then by this piece's radius
    // to its centre.
    start.Advance(static_cast<float>(d) * Train::RadiusOf(*previous));
    piece->SetTrackPosition(start);
    start.Advance(static_cast<float>(d) * Train::RadiusOf(*piece));
    piece->SetTrackPosition(start);
    const bool leaveLast = d < 0 && i == last;
    if (!piece->IsJoined() && !leaveLast) {
      piece->SetJoined(true);
      piece->UnmarkForDestruction();
      previous->UnmarkForDestruction();
    }
    if (i == last) break;
  }
}

}  // namespace tesk
