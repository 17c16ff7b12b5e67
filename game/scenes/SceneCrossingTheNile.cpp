/*
 * Runs the Crossing the Nile mode. One win train of fixed flavours rides the win section and every
 * section linked after it, while each spawnable river line adds a train whenever its nearest
 * train's tail has moved far enough from the start. The flow machine goes Idle → Intro → Playing,
 * then either Beaten → Finishing when the win train is cleared, or straight to Finishing when it
 * runs out of track, and from there to Won or Lost. In the intro the track first runs fast and
 * then slows to normal. Load must run before StartGame, because Load creates the win train that
 * every check watches. The match and shot handlers registered in the constructor drive the chain
 * indicators, the powerup and treasure drops, and the active-play clock that new river trains
 * receive.
 */
#include "game/scenes/SceneCrossingTheNile.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <limits>
#include <set>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/Random.h"
#include "engine/core/TeskException.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackSection.h"
#include "game/playfield/Train.h"
#include "game/playfield/TrainBuildingStrategies.h"
#include "game/playfield/TrainPiece.h"
#include "game/powerups/PowerupEffectDurationDisplay.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneLinks.h"

namespace tesk {

// Speed-modifier units taken off per second of frame step while the intro winds down. For example,
// with a scene speed factor of 1, a modifier of 3 and a step of 0.25 s: 3 − 9 × 0.25 = 0.75, which
// is ≤ 1, so play begins.
GameVarStreamableType<float> CTNIntroSlowdownRate("CTNIntroSlowdownRate", 9.0f, true, "(No description)");
// A floor, not a cap, on the active-play seconds credited per shot. With the default, a shot 2 s
// after the last adds 13, and one 20 s after adds 20.
GameVarStreamableType<float> TimeBetweenShotsToBeConsideredActivelyPlaying(
    "TimeBetweenShotsToBeConsideredActivelyPlaying", 13.0f, true, "(No description)");

namespace {

// Treasures a cleared win train drops.
constexpr int kWinTreasures = 8;

// Returns the fallback unless params.Get writes a value for that name.
template <class T>
T ParamOr(const NamedParams& params, const char* name, T fallback) {
  T value = fallback;
  params.Get(name, &value);
  return value;
}

void Fire(const char* name) { EventSystem::Get().FireEvent(name); }

// Case-insensitive equality. The size check rejects names of different lengths before comparing.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// Null when the scene train has no Train, or the Train has no lead piece.
const TrackSection* LeadSection(const SceneTrain& train) {
  const Train* real = GetTrainOf(const_cast<SceneTrain&>(train));
  const TrainPiece* lead = real ? real->GetLeadPiece() : nullptr;
  return lead ? lead->GetTrackPosition().GetSection() : nullptr;
}

// The sections from `first` along the next links, each once (a chain that
// comes back to an earlier section ends there).
template <class Visit>
void WalkSections(TrackSection* first, Visit visit) {
  // insert(...).second is false on a repeat, so a looping chain is walked once round; a null next
  // link also ends the walk.
  std::set<const TrackSection*> visited;
  for (TrackSection* section = first; section && visited.insert(section).second; section = section->m_next) {
    visit(*section);
  }
}

}  // namespace

SceneCrossingTheNile::SceneCrossingTheNile(CrossingTheNileLevelData* levelData, GameCampaignBehavior* behaviour)
    : SceneWithTrains(levelData, behaviour), m_level(levelData), m_flow(kIdle, "<<Not Set>>") {
  // The strategy is made only when the link factory exists. The scene owns it through m_ammo, and
  // the destructor unhooks it before m_ammo frees it.
  if (GetSceneTrainLinks().makeNileAmmoStrategy) {
    m_ammo = GetSceneTrainLinks().makeNileAmmoStrategy(*this);
    SetAmmoStrategy(m_ammo.get());
  }
  m_flow.AddUpdateCallback(kIdle, &SceneCrossingTheNile::Idle_Update);
  m_flow.AddUpdateCallback(kIntro, &SceneCrossingTheNile::Intro_Update);
  m_flow.AddUpdateCallback(kPlaying, &SceneCrossingTheNile::Playing_Update);
  m_flow.AddUpdateCallback(kBeaten, &SceneCrossingTheNile::Beaten_Update);
  m_flow.AddEnterCallback(kFinishing, &SceneCrossingTheNile::Finishing_Entry);
  m_flow.AddUpdateCallback(kFinishing, &SceneCrossingTheNile::Finishing_Update);
  m_flow.AddExitCallback(kFinishing, &SceneCrossingTheNile::Finishing_Exit);
  // Playing has two exits: kLevelBeaten goes through kBeaten, which waits for idle objects, while
  // kWinTrainLost goes straight to kFinishing.
  m_flow.AddTransition(kIdle, kStartGame, kIntro);
  m_flow.AddTransition(kIntro, kIntroDone, kPlaying);
  m_flow.AddTransition(kPlaying, kLevelBeaten, kBeaten);
  m_flow.AddTransition(kBeaten, kBeatenSettled, kFinishing);
  m_flow.AddTransition(kPlaying, kWinTrainLost, kFinishing);
  m_flow.AddTransition(kFinishing, kFinishWon, kWon);
  m_flow.AddTransition(kFinishing, kFinishLost, kLost);

  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  // These handlers keep the chain counts, the powerup and treasure drops, and the active-play
  // seconds up to date.
  events.RegisterHandler("OnChainReactionMatch", boost::bind(&SceneCrossingTheNile::OnChainReactionMatch, this, _1));
  events.RegisterHandler("OnShotNoMatch", boost::bind(&SceneCrossingTheNile::OnShotNoMatch, this, _1));
  events.RegisterHandler("OnShot", boost::bind(&SceneCrossingTheNile::OnShot, this, _1));
}

SceneCrossingTheNile::~SceneCrossingTheNile() {
  // Only a strategy this scene installed is unhooked.
  if (m_ammo) SetAmmoStrategy(nullptr);
}

// Without a track or level data, only the base load runs. Otherwise each line's section gets its
// speed, and the win section plus every section after it gets the win train's speed. A win section
// name that is not on the track throws a level-file error.
void SceneCrossingTheNile::Load(LevelData& levelData) {
  SceneWithTrains::Load(levelData);
  Track* track = GetTrack();
  if (!track || !m_level) return;
  for (const NileTrainLine& line : m_level->lines) track->SetSectionSpeedByName(line.TrackSection, line.Speed);
  TrackSection* winSection = track->GetSectionByName(m_level->WinTrain.TrackSection);
  if (!winSection) {
    throw TeskException("The win train's section '" + m_level->WinTrain.TrackSection + "' of " + m_level->GetName() +
                            ".lvl is not on the track " + track->GetTrackPath().ToString() + ".",
                        "Level file error");
  }
  WalkSections(winSection,
               [&](TrackSection& section) { track->SetSectionSpeedByName(section.m_name, m_level->WinTrain.Speed); });
  // The trains stand while the level's intro screens show; the river lines
  // fill at ten times the speed once the game starts.
  track->SetSpeedModifier(0.0f);
  AddObject(std::make_unique<PowerupEffectDurationDisplay>());
  auto strategy = std::make_unique<SpecificTrainBuildingStrategy>(m_level->WinTrain.Flavors, winSection->m_name);
  strategy->SetFinal(true);
  AddTrain(MakeSceneTrain(std::move(strategy), track, PLAYER_1, 1, 25));
  // The train just added is taken as the last in the list; an empty list leaves null.
  m_winTrain = GetTrains().empty() ? nullptr : GetTrains().back().get();
}

// Call after Load. The roll sound starts here and is stopped in Intro_Update once play begins; the
// game event moves Idle to Intro.
void SceneCrossingTheNile::StartGame() {
  PlaySpheresRoll();
  if (GetTrack()) GetTrack()->SetSpeedModifier(kIntroSpeed);
  LogSystem::Get().LogLevel(kLogLevelTrace, "NILE: the river lines fill at %.0f times the speed\n", kIntroSpeed);
  Send(kStartGame);
}

void SceneCrossingTheNile::Update(double previous, double now) {
  // The base update runs first, so trains it removes are already gone before the win-train check.
  SceneWithTrains::Update(previous, now);
  // The win train lives in the train list; should it ever be taken over by
  // another train, it is forgotten rather than left dangling.
  if (m_winTrain) {
    const auto& trains = GetTrains();
    const bool present = std::any_of(trains.begin(), trains.end(), [this](const auto& t) { return t.get() == m_winTrain; });
    if (!present) {
      LogSystem::Get().LogColored(Rgba::kRed, "The win train joined another train and is no longer watched.\n");
      m_winTrain = nullptr;
    }
  }
  // Stored before the flow update, so Intro_Update's slowdown uses this frame's step.
  m_lastStep = now - previous;
  m_flow.Update(this);
}

void SceneCrossingTheNile::UpdateVisuals() {
  SceneWithTrains::UpdateVisuals();
  LoadShooterAimerSprites();
}

void SceneCrossingTheNile::GetAimTarget(Vector2& target) const {
  // A negative x, which is also the value used when there is no indicator, means there is no path
  // point.
  const Vector2 first = GetTargetingIndicator() ? GetTargetingIndicator()->GetFirstPathPoint() : Vector2(-1, -1);
  if (first.x >= 0.0f) {
    target = first;
    return;
  }
  // Falls back to the column above player 1's shooter (x 0 without one), at y 0.
  target = Vector2(GetShooter1() ? GetShooter1()->GetPosition().x : 0.0f, 0.0f);
}

// --- river trains ----------------------------------------------------------------------

bool SceneCrossingTheNile::IsOnLine(const TrackSection* section, const NileTrainLine& line) const {
  if (!section) return false;
  if (SameName(section->m_name, line.TrackSection)) return true;
  return section->m_previous && SameName(section->m_previous->m_name, line.TrackSection);
}

float SceneCrossingTheNile::GetLineLeadDistance(const NileTrainLine& line) const {
  // Stays at float max when no train leads on the line. SpawnLineTrains then sees a huge distance
  // and spawns at once.
  float nearest = std::numeric_limits<float>::max();
  for (const auto& entry : GetTrains()) {
    if (!entry || !IsOnLine(LeadSection(*entry), line)) continue;
    if (const Train* train = GetTrainOf(*entry)) nearest = std::min(nearest, train->GetTailDistanceFromStart());
  }
  return nearest;
}

void SceneCrossingTheNile::SpawnLineTrains() {
  if (!m_level) return;
  for (const NileTrainLine& line : m_level->lines) {
    if (!line.Spawnable) continue;
    const float d = GetLineLeadDistance(line);
    // A tail at or behind the start (d ≤ 0) blocks spawning. For example, with
    // LengthWhenNextTrainSpawns 200, a tail at 150 waits and one at 200 spawns.
    if (d > 0.0f && d >= line.LengthWhenNextTrainSpawns) SpawnTrains(line);
  }
}

void SceneCrossingTheNile::SpawnTrains(const NileTrainLine& line) {
  Track* track = GetTrack();
  // A line naming a section the track lacks is logged and skipped, every time it is due.
  if (!track || !track->GetSectionByName(line.TrackSection)) {
    LogSystem::Get().LogColored(Rgba::kRed, "Error finding track section %s when spawning trains.\n",
                                line.TrackSection.c_str());
    return;
  }
  // The strategy gets the active-play seconds that OnShot has gathered so far.
  auto strategy = std::make_unique<NileTrainBuildingStrategy>(line.TrackSection, line.NumSpheresToSpawnWith,
                                                              line.ColorSpawnStreak,
                                                              m_level->AvailableGamePieceFlavors, m_activeSeconds);
  AddTrain(MakeSceneTrain(std::move(strategy), track, PLAYER_1, 1, 25));
}

void SceneCrossingTheNile::DeleteExitedTrains() {
  // The win train is never deleted here, even once it leaves the track; CheckWinTrainLost decides
  // its end.
  DeleteTrainsWhere([this](const SceneTrain& train) { return &train != m_winTrain && train.HasFullyExitedTrack(); });
}

// --- the flow ------------------------------------------------------------------------

void SceneCrossingTheNile::Idle_Update() { CheckLevelBeaten(); }

// True once any train other than the win train has reached the track end with its lead anywhere on
// a spawnable line's chain from the line's section onward. One such train is enough for the whole
// river. Lines whose section is missing are ignored. With no level data the river counts as
// filled.
bool SceneCrossingTheNile::AreRiverLinesFilled() const {
  if (!m_level) return true;
  Track* track = GetTrack();
  bool canSpawn = false;
  for (const NileTrainLine& line : m_level->lines) {
    if (!line.Spawnable || !track || !track->GetSectionByName(line.TrackSection)) continue;
    canSpawn = true;
    for (const auto& entry : GetTrains()) {
      if (!entry || entry.get() == m_winTrain || !entry->HasReachedTrackEnd()) continue;
      bool onLine = false;
      const TrackSection* lead = LeadSection(*entry);
      WalkSections(track->GetSectionByName(line.TrackSection), [&](TrackSection& section) {
        onLine = onLine || &section == lead;
      });
      if (onLine) return true;
    }
  }
  // Without a line that can send a train the river never fills: the intro
  // winds down at once.
  return !canSpawn;
}

void SceneCrossingTheNile::Intro_Update() {
  // Outside Playing, CheckLevelBeaten only sets m_clearedBeforePlay.
  SpawnLineTrains();
  CheckLevelBeaten();
  Track* track = GetTrack();
  // Returns the modifier to 1, moves to Playing and stops the roll sound.
  auto beginPlay = [&] {
    if (track) track->SetSpeedModifier(1.0f);
    Send(kIntroDone);
    StopSpheresRoll();
  };
  // The raft's train is cleared: nothing is left to play for, and the river
  // may never fill (its trains cleared as well). Play begins at once at
  // normal speed, and its first frame wins.
  if (m_clearedBeforePlay) {
    beginPlay();
    return;
  }
  if (!AreRiverLinesFilled()) return;
  if (!track) {
    beginPlay();
    return;
  }
  // The effective speed (factor × modifier) minus this frame's slowdown. At or below 1, play
  // begins; otherwise the result becomes the new modifier.
  const float m = track->GetSceneSpeedFactor() * track->GetSpeedModifier() -
                  CTNIntroSlowdownRate.value * static_cast<float>(m_lastStep);
  if (m <= 1.0f) {
    LogSystem::Get().LogLevel(kLogLevelTrace, "NILE: play begins at normal speed with %d trains on the river\n",
                              static_cast<int>(GetTrains().size()) - (m_winTrain ? 1 : 0));
    beginPlay();
  } else {
    track->SetSpeedModifier(m);
  }
}

void SceneCrossingTheNile::Playing_Update() {
  // Order matters: ammo is refilled and new trains spawned before exited trains are deleted. The
  // win check runs before the loss check.
  RefillAmmo(false, 1);
  SpawnLineTrains();
  DeleteExitedTrains();
  CheckLevelBeaten();
  CheckWinTrainLost();
}

void SceneCrossingTheNile::CheckLevelBeaten() {
  // Beaten once the win train has at most one piece left.
  if (!m_winTrain || m_winTrain->GetNumPieces() > 1) return;
  if (GetState() != kPlaying) {
    // Cleared before play began: the train scene keeps it, and the first
    // playing frame wins.
    m_clearedBeforePlay = true;
    return;
  }
  // Stays default-constructed when the train or its lead piece is missing, so the treasures drop
  // there.
  Vector2 position;
  if (const Train* train = GetTrainOf(*m_winTrain); train && train->GetLeadPiece()) {
    position = train->GetLeadPiece()->GetPosition();
  }
  const Players player = m_winTrain->GetPlayer();
  if (GetSceneLinks().spawnRandomTreasure && m_level) {
    // Drops kWinTreasures treasures of the level's kinds for the win train's player, only when the
    // treasure link is set.
    for (int i = 0; i < kWinTreasures; ++i) {
      AddCollideable(GetSceneLinks().spawnRandomTreasure(position, m_level->AllowableTreasureFlavors, player));
    }
  }
  LogSystem::Get().LogLevel(kLogLevelTrace, "NILE: the win train is cleared at (%.0f, %.0f)\n", position.x, position.y);
  ForgetWinTrain();
  // Read by Finishing_Entry, Finishing_Update and Finishing_Exit to pick the win path.
  m_endEvent = kFinishWon;
  Send(kLevelBeaten);
  NamedParams params;
  // Whole seconds played, truncated to unsigned int.
  params.Set("SecondsLasted", static_cast<unsigned int>(GetSecondsPlayed()));
  EventSystem::Get().FireEvent("OnGameWonBegin", &params);
  Fire("CrossingTheNileLevelBeaten");
  DiscardShooterAmmo();
}

void SceneCrossingTheNile::CheckWinTrainLost() {
  if (!m_winTrain) return;
  const Train* train = GetTrainOf(*m_winTrain);
  if (!train) return;
  const TrainPiece* lead = train->GetLeadPiece();
  float remaining = 0.0f;
  // Sums the lead's whole section, including the part already passed, plus every section linked
  // after it. For example, 300 + 200 gives 500, and a train 520 long has run out.
  if (lead) {
    WalkSections(lead->GetTrackPosition().GetSection(),
                 [&](TrackSection& section) { remaining += section.m_length; });
  }
  // A win train whose last section is longer than the train would otherwise
  // roll off the end and the level never finish: reaching the end of the
  // track is running its course too.
  const bool ranOut = train->GetLength() >= remaining || train->HasReachedTrackEnd();
  // A ball still being inserted delays the loss until a later frame.
  if (!ranOut || train->HasInsertingBall()) return;
  LogSystem::Get().LogLevel(kLogLevelTrace, "NILE: the win train has run its course\n");
  ForgetWinTrain();
  m_endEvent = kFinishLost;
  Fire("OnGameLostBegin");
  Send(kWinTrainLost);
  DiscardShooterAmmo();
}

void SceneCrossingTheNile::Beaten_Update() {
  // Finishing waits until every object is idle.
  if (AreAllObjectsIdle()) Send(kBeatenSettled);
}

void SceneCrossingTheNile::Finishing_Entry() {
  // Only a win calls OnGameWonBegin; both endings stop the track.
  if (m_endEvent == kFinishWon && GetLevelData()) OnGameWonBegin(*GetLevelData());
  if (GetTrack()) GetTrack()->SetSpeedModifier(0.0f);
}

void SceneCrossingTheNile::Finishing_Update() {
  // m_endEvent was set by whichever check ended play, and selects Won or Lost.
  if (AreAllObjectsIdle()) Send(static_cast<Event>(m_endEvent));
}

// Every train is deleted before the result is reported. With no level data nothing is reported.
void SceneCrossingTheNile::Finishing_Exit() {
  m_winTrain = nullptr;
  DeleteAllTrains();
  if (!GetLevelData()) return;
  if (m_endEvent == kFinishLost) {
    OnGameLost(*GetLevelData());
  } else {
    PlaySceneSound("NEF_AMAZING");
    OnGameWon(*GetLevelData());
  }
}

// --- matches and shots ----------------------------------------------------------------

void SceneCrossingTheNile::OnChainReactionMatch(const NamedParams& params) {
  const int balls = ParamOr(params, "NumPieces", 0);
  const GamePieceFlavor flavor = ParamOr(params, "Flavor", GamePieceFlavor());
  const Vector2 position = ParamOr(params, "Position", Vector2());
  const Players player = ParamOr(params, "Player", PLAYER_NONE);
  const Train* matched = ParamOr<Train*>(params, "Train", nullptr);
  const Train* win = m_winTrain ? GetTrainOf(*m_winTrain) : nullptr;
  // The match that leaves the win train with one piece. For example, 4 pieces minus a 3-ball
  // match: 4 == 3 + 1. That match gets no powerup.
  const bool final = win && matched == win && win->GetNumPieces() == balls + 1;
  bool spawn = false;
  if (player == PLAYER_1 || player == PLAYER_NONE) {
    ++m_matches1;
    // Player 1 (or none) cycles the indicators: the 1st match shows 1, the 2nd 2, the 3rd 3 plus a
    // powerup, and the 4th starts over at 1. Player 2 shows no indicators.
    switch (m_matches1 % 3) {
      case 1:
        Fire("UIDisplayNoChainIndicators");
        Fire("UIDisplayChainIndicator1");
        break;
      case 2:
        Fire("UIDisplayChainIndicator2");
        break;
      default:
        Fire("UIDisplayChainIndicator3");
        spawn = !final;
        break;
    }
  } else {
    ++m_matches2;
    spawn = m_matches2 % 3 == 0 && !final;
  }
  const SceneTrainLinks& links = GetSceneTrainLinks();
  // The spawn also needs powerup spawning switched on and the link set. The level's allowed list
  // is passed only when level data exists.
  if (spawn && IsPowerupSpawningOn() && links.spawnPowerupForFlavor) {
    const std::vector<std::string>* allowed = m_level ? &m_level->AllowablePowerups : nullptr;
    AddCollideable(links.spawnPowerupForFlavor(*this, flavor, position, IsAnyTrainInDanger(), allowed, player));
  }
  // Balls are capped at 7: 5 balls give limit 500, 6 give 750, 7 or more give 1000. Tested with ≤
  // on a remainder of 0..999, 5 balls pass on 501 values, and 7 or more always pass.
  const int k = std::min(balls, 7);
  if (k > 4) {
    const int limit = k == 5 ? 500 : k == 6 ? 750 : 1000;
    if (Random() % 1000 <= limit && GetSceneLinks().spawnRandomTreasure && m_level) {
      AddCollideable(GetSceneLinks().spawnRandomTreasure(position, m_level->AllowableTreasureFlavors, player));
    }
  }
}

void SceneCrossingTheNile::OnShotNoMatch(const NamedParams& params) {
  const Players player = ParamOr(params, "Player", PLAYER_NONE);
  // A miss resets only the shooting player's count. Player 1 (or none) also clears the indicators.
  if (player == PLAYER_1 || player == PLAYER_NONE) {
    m_matches1 = 0;
    Fire("UIDisplayNoChainIndicators");
  } else {
    m_matches2 = 0;
  }
}

void SceneCrossingTheNile::OnShot(const NamedParams&) {
  const double since = GetSecondsPlayed() - m_timeOfLastShot;
  // Shots at 10 s and 15 s add 13 with the default; shots at 10 s and 40 s add 30.
  m_activeSeconds += std::max(since, static_cast<double>(TimeBetweenShotsToBeConsideredActivelyPlaying.value));
  m_timeOfLastShot = GetSecondsPlayed();
}

}  // namespace tesk
