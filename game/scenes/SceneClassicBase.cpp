/*
 * Runs the flow shared by the classic modes: a state machine that goes from idle through starting,
 * playing, winning or losing, and won or lost, to the end of the stage and back to idle. It is
 * stepped by SendFlowEvent and by the per-state updates run from Update. While playing, it checks
 * for a win or loss, keeps ammo stocked, spawns trains, and places golden scarabs or the artifact.
 * Handlers bound in the constructor count match chains, roll rewards, score map shootables and
 * start the scorpion. Subclasses supply the rules through IsGameWon, IsGameLost, SpawnTrain,
 * GetTrainsRemaining and IsReadyToFinish.
 */
#include "game/scenes/SceneClassicBase.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <limits>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/fx/anim/AnimSystem.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/MapShootable.h"
#include "game/playfield/PlayfieldFlags.h"
#include "game/playfield/Track.h"
#include "game/playfield/Train.h"
#include "game/powerups/PowerupEffectDurationDisplay.h"
#include "game/powerups/PowerupEffectTrainBlocker.h"
#include "game/powerups/Scorpion.h"
#include "game/scenes/CampaignDataLink.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneTrackMovers.h"
#include "game/shooter/ShooterAmmo.h"

namespace tesk {

GameVarBool ShouldSpawnArtifact("ShouldSpawnArtifact", false, false,
                                "Indicates whether an artifact should be spawned in this level.");
// The minimum and maximum, in seconds, of the random wait between two map shootables.
GameVarStreamableType<float> MinTimeBeforeSpawningAnotherMapShootable("MinTimeBeforeSpawningAnotherMapShootable",
                                                                      20.0f, true, "(No description)");
GameVarStreamableType<float> MaxTimeBeforeSpawningAnotherMapShootable("MaxTimeBeforeSpawningAnotherMapShootable",
                                                                      25.0f, true, "(No description)");
GameVarStreamableType<int> GoldenScarabPointValue("GoldenScarabPointValue", 500, true, "(No description)");
GameVarStreamableType<int> ArtifactPointValue("ArtifactPointValue", 500, true, "(No description)");
GameVarStreamableType<int> NumCanopicJarAnims("NumCanopicJarAnims", 4, true, "(No description)");
GameVarStreamableType<int> CanopicJarPointValue("CanopicJarPointValue", 1000, true, "(No description)");

namespace {

const char* const kScarabAnim = "golden_scarab_01_idle";
const char* const kChestAnim = "TreasureChest";

// A placeable definition drawn from the named animation (none when the
// animations are not loaded: the object then has no picture).
PlaceableDefinition MapShootableDefinition(const char* anim, const Vector2& position) {
  PlaceableDefinition definition;
  definition.name = anim;
  AnimSystem* anims = GetAnimSystem();
  definition.anim = anims ? anims->CreateAnimInstance(anim, nullptr) : nullptr;
  definition.position = position;
  return definition;
}

template <class T>
T ParamOr(const NamedParams& params, const char* name, T fallback) {
  // Returns fallback unless Get writes the named value into it.
  T value = fallback;
  params.Get(name, &value);
  return value;
}

void Fire(const char* name) { EventSystem::Get().FireEvent(name); }

}  // namespace

// m_secondsSinceSpawn starts at the largest float, so the first train is never held back by the
// minimum gap.
SceneClassicBase::SceneClassicBase(LevelData* levelData, GameCampaignBehavior* behaviour)
    : SceneWithTrains(levelData, behaviour),
      m_secondsSinceSpawn(std::numeric_limits<float>::max()),
      m_flow(kIdle, "<<Not Set>>") {
  // The strategy is owned here and lent to the base. The destructor clears the base's pointer
  // while the strategy is still alive.
  if (GetSceneTrainLinks().makeClassicAmmoStrategy) {
    m_ammoStrategyOwned = GetSceneTrainLinks().makeClassicAmmoStrategy(*this);
    SetAmmoStrategy(m_ammoStrategyOwned.get());
  }
  // The running powerups' rings in the heads-up display.
  AddObject(std::make_unique<PowerupEffectDurationDisplay>());
  m_flow.AddEnterCallback(kStarting, &SceneClassicBase::Starting_Entry);
  m_flow.AddUpdateCallback(kStarting, &SceneClassicBase::Starting_Update);
  m_flow.AddUpdateCallback(kPlaying, &SceneClassicBase::Playing_Update);
  m_flow.AddUpdateCallback(kLosing, &SceneClassicBase::Losing_Update);
  m_flow.AddUpdateCallback(kWinning, &SceneClassicBase::Winning_Update);
  m_flow.AddEnterCallback(kEndOfStage, &SceneClassicBase::EndOfStage_Entry);
  m_flow.AddUpdateCallback(kEndOfStage, &SceneClassicBase::OnAdvanceLevel);
  // kStartGame leads to starting and kStartPlaying to playing. A detected win or loss leads to
  // winning or losing and runs its begin action, and the settled event leads to won or lost.
  // kStageEnding reaches the end of the stage from won or straight from playing, and kStageDone
  // returns to idle.
  m_flow.AddTransition(kIdle, kStartGame, kStarting);
  m_flow.AddTransition(kPlaying, kLossDetected, kLosing, &SceneClassicBase::OnGameLostBeginAction);
  m_flow.AddTransition(kWinning, kLossDetected, kWinning, &SceneClassicBase::OnGameWonBeginAction);
  m_flow.AddTransition(kLosing, kLossSettled, kLost, &SceneClassicBase::FinishLoss);
  m_flow.AddTransition(kPlaying, kWinDetected, kWinning, &SceneClassicBase::OnGameWonBeginAction);
  m_flow.AddTransition(kLosing, kWinDetected, kLosing, &SceneClassicBase::OnGameLostBeginAction);
  m_flow.AddTransition(kWinning, kWinSettled, kWon, &SceneClassicBase::FinishWin);
  m_flow.AddTransition(kStarting, kStartPlaying, kPlaying);
  m_flow.AddTransition(kWon, kStageEnding, kEndOfStage);
  m_flow.AddTransition(kEndOfStage, kStageDone, kIdle);
  m_flow.AddTransition(kPlaying, kStageEnding, kEndOfStage);

  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  events.RegisterHandler("OnChainReactionMatch",
                         boost::bind(&SceneClassicBase::OnChainReactionMatch, this, _1));
  events.RegisterHandler("OnShotNoMatch", boost::bind(&SceneClassicBase::OnShotNoMatch, this, _1));
  events.RegisterHandler("OnShotGoldenScarab", boost::bind(&SceneClassicBase::OnShotGoldenScarab, this, _1));
  events.RegisterHandler("OnShotArtifact", boost::bind(&SceneClassicBase::OnShotArtifact, this, _1));
  events.RegisterHandler("OnCatchPowerupScorpion",
                         boost::bind(&SceneClassicBase::OnCatchPowerupScorpion, this, _1));
  events.RegisterHandlerWithPriority("BeginEndOfStage", 1,
                                     boost::bind(&SceneClassicBase::OnBeginEndOfStage, this, _1));
  // The first wait is drawn here but only runs down once HasStarted is true.
  RollMapShootableCountdown();
}

SceneClassicBase::~SceneClassicBase() {
  if (m_ammoStrategyOwned) SetAmmoStrategy(nullptr);
}

void SceneClassicBase::Load(LevelData& levelData) {
  SceneWithTrains::Load(levelData);
  // The scarab preload needs a behaviour that allows scarabs, and the scorpion preload needs a
  // track with a first section. Both objects are destroyed at the end of their block.
  if (GetBehaviour() && GetBehaviour()->AllowsGoldenScarabs()) {
    // Built and dropped at once: its pictures are in memory before play.
    GoldenScarab preload(MapShootableDefinition(kScarabAnim, Vector2()));
  }
  if (Track* track = GetTrack(); track && track->GetFirstSection()) {
    Scorpion preload(10, TrackPosition(track->GetFirstSection()), track, PLAYER_1);
  }
}

void SceneClassicBase::StartGame() { SendFlowEvent(kStartGame); }

void SceneClassicBase::Update(double previous, double now) {
  // The step is kept for Playing_Update, which runs from m_flow.Update below and passes it to
  // train spawning.
  m_lastStep = now - previous;
  SceneWithTrains::Update(previous, now);
  if (HasStarted()) m_secondsUntilMapShootable -= m_lastStep;
  // With no shot in flight the next one may come at once: the reload delay
  // only keeps a shot from following one still on its way.
  if (GetProjectiles().empty()) {
    if (SceneShooter* shooter = GetShooter1()) shooter->ResetReloadCountdown();
  }
  m_flow.Update(this);
  // Fires on every frame in which all trains' leads are before the track start, including frames
  // with no trains.
  OnAllTrainsOffStart();
  UpdateScorpion();
}

void SceneClassicBase::UpdateVisuals() {
  SceneWithTrains::UpdateVisuals();
  LoadShooterAimerSprites();
}

// A negative x, or (-1, -1) when there is no indicator, means no path. The target then lies on the
// field's min-y edge at the shooter's x, or at x 0 without a shooter.
void SceneClassicBase::GetAimTarget(Vector2& target) const {
  const Vector2 first = GetTargetingIndicator() ? GetTargetingIndicator()->GetFirstPathPoint() : Vector2(-1, -1);
  if (first.x >= 0.0f) {
    target = first;
    return;
  }
  const AABB2d field = GetSceneLinks().GetPlayfieldRect();
  target = Vector2(GetShooter1() ? GetShooter1()->GetPosition().x : 0.0f, field.mins.y);
}

// --- train spawning ----------------------------------------------------------------

bool SceneClassicBase::CanSpawnTrain(int) const {
  // There are three gates: no train's tail may sit in a spawn-restrictive section, the minimum gap
  // since the last spawn must have passed unless the track is empty, and the subclass must have
  // trains left. The argument is unused.
  for (const auto& train : GetTrains()) {
    if (train && train->IsTailPieceInSpawnRestrictiveSection()) return false;
  }
  if (!(m_secondsSinceSpawn > GetMinSecondsBeforeNextTrain()) && !GetTrains().empty()) return false;
  return GetTrainsRemaining();
}

// The sphere-roll sound stops 2 seconds after a spawn, and each spawn restarts it. A two-player
// game spawns a second train in the same step.
void SceneClassicBase::UpdateTrainSpawning(double step) {
  m_secondsSinceSpawn += step;
  if (m_secondsSinceSpawn > 2.0 && m_spheresRollPlaying) {
    StopSpheresRoll();
    m_spheresRollPlaying = false;
  }
  if (!CanSpawnTrain(1)) return;
  SpawnTrain(1, 1, 25);
  if (s_isTwoPlayerGame == 1) SpawnTrain(1, 1, 25);
  PlaySpheresRoll();
  m_secondsSinceSpawn = 0.0;
  m_spheresRollPlaying = true;
}

// --- the flow ------------------------------------------------------------------------

void SceneClassicBase::Playing_Update() {
  // Win is checked before loss, so a frame that meets both counts as a win. Either way, both
  // players' highlights go off and the rest of the step is skipped.
  if (IsGameWon()) {
    SendFlowEvent(kWinDetected);
    SetTrainHighlights(PLAYER_1, false, 0.5);
    SetTrainHighlights(PLAYER_2, false, 0.5);
    return;
  }
  if (IsGameLost()) {
    SendFlowEvent(kLossDetected);
    SetTrainHighlights(PLAYER_1, false, 0.5);
    SetTrainHighlights(PLAYER_2, false, 0.5);
    return;
  }
  DropUnusableAmmo(1);
  RefillAmmo(false, 1);
  UpdateTrainSpawning(m_lastStep);
  UpdateMapShootables();
}

void SceneClassicBase::Losing_Update() {
  // Settled once every train has fully left the track; with no trains this holds at once.
  const bool gone = std::all_of(GetTrains().begin(), GetTrains().end(),
                                [](const auto& train) { return !train || train->HasFullyExitedTrack(); });
  if (gone) SendFlowEvent(kLossSettled);
}

void SceneClassicBase::Winning_Update() {
  // Waits on the subclass, which in SceneClassic turns true only after the end run and fanfare.
  // The trains are deleted before the won state is entered.
  if (!IsReadyToFinish()) return;
  DeleteAllTrains();
  SendFlowEvent(kWinSettled);
}

void SceneClassicBase::DiscardShotsInFlight() {
  DiscardShooterAmmo();
  const_cast<std::vector<std::unique_ptr<SceneShot>>&>(GetProjectiles()).clear();
}

// The seconds played are truncated to a whole number. OnVictory runs last, after shots are dropped
// and the event is fired.
void SceneClassicBase::OnGameWonBeginAction() {
  StopSpheresRoll();
  DiscardShotsInFlight();
  NamedParams params;
  params.Set("SecondsLasted", static_cast<unsigned int>(GetSecondsPlayed()));
  EventSystem::Get().FireEvent("OnGameWonBegin", &params);
  OnVictory();
}

// The sphere roll plays through the loss until FinishLoss stops it.
void SceneClassicBase::OnGameLostBeginAction() {
  DiscardShotsInFlight();
  PlaySpheresRoll();
  m_spheresRollPlaying = false;
  Fire("OnGameLostBegin");
  OnDefeat();
}

void SceneClassicBase::FinishLoss() {
  StopSpheresRoll();
  if (GetLevelData()) OnGameLost(*GetLevelData());
}

void SceneClassicBase::FinishWin() {
  if (GetLevelData()) OnGameWon(*GetLevelData());
}

void SceneClassicBase::EndOfStage_Entry() {
  // The held canopic jars fly into the display; the stage waits for them.
  if (GetSceneLinks().makeCanopicJarAward) {
    if (auto jars = GetSceneLinks().makeCanopicJarAward()) AddObject(std::move(jars));
  }
}

// Runs as the end-of-stage update, so it waits until every object, the flying jars included, is
// idle before advancing and returning to idle.
void SceneClassicBase::OnAdvanceLevel() {
  if (!AreAllObjectsIdle()) return;
  Fire("AdvanceLevel");
  SendFlowEvent(kStageDone);
}

// Registered with priority 1; it turns the broadcast into the flow's stage-ending event.
void SceneClassicBase::OnBeginEndOfStage(const NamedParams&) { SendFlowEvent(kStageEnding); }

void SceneClassicBase::OnAllTrainsOffStart() {
  const bool allBefore = std::all_of(GetTrains().begin(), GetTrains().end(), [](const auto& train) {
    return !train || train->IsLeadPieceBeforeTrackStart();
  });
  if (allBefore) Fire("OnAllTrainsOffStart");
}

// --- matches and treasures -------------------------------------------------------------

void SceneClassicBase::OnChainReactionMatch(const NamedParams& params) {
  // The chain count is kept per player, with PLAYER_NONE counted as player 1, and only player 1
  // drives the indicators. count % 3 cycles 1, 2, 0: the third, sixth and later multiples of three
  // play MatchThree and may release a powerup, unless it is the final match or powerups are off.
  // The fourth restarts the indicators at one.
  const int balls = ParamOr(params, "NumPieces", 0);
  const GamePieceFlavor flavor = ParamOr(params, "Flavor", GamePieceFlavor());
  const Vector2 position = ParamOr(params, "Position", Vector2());
  const Players player = ParamOr(params, "Player", PLAYER_NONE);
  const bool first = player == PLAYER_1 || player == PLAYER_NONE;
  int& count = first ? m_matches1 : m_matches2;
  ++count;
  LogSystem::Get().LogLevel(kLogLevelTrace, "MATCH: %d balls by player %d, %d in a row\n", balls,
                            static_cast<int>(player), count);
  bool third = false;
  switch (count % 3) {
    case 1:
      if (first) {
        Fire("UIDisplayNoChainIndicators");
        Fire("UIDisplayChainIndicator1");
      }
      PlaySceneSound("MatchOne");
      break;
    case 2:
      if (first) Fire("UIDisplayChainIndicator2");
      PlaySceneSound("MatchTwo");
      break;
    default:
      if (first) Fire("UIDisplayChainIndicator3");
      PlaySceneSound("MatchThree");
      third = true;
      break;
  }
  if (third && !IsFinalMatch(balls) && IsPowerupSpawningOn() && GetSceneTrainLinks().spawnPowerupForFlavor) {
    AddCollideable(GetSceneTrainLinks().spawnPowerupForFlavor(*this, flavor, position,
                                                              IsAnyTrainInDanger(), nullptr, player));
  }
  RollMatchReward(balls, position, player);
}

// A shot with no match ends that player's chain; only player 1's reset clears the indicators.
void SceneClassicBase::OnShotNoMatch(const NamedParams& params) {
  const Players player = ParamOr(params, "Player", PLAYER_NONE);
  if (player == PLAYER_1 || player == PLAYER_NONE) {
    m_matches1 = 0;
    Fire("UIDisplayNoChainIndicators");
  } else {
    m_matches2 = 0;
  }
}

// Balls are capped at 7. Up to 4 balls give no roll (-1), 5 give 500, 6 give 750, and 7 or more
// give 1000.
int SceneClassicBase::MatchRewardLimit(int balls) {
  const int k = std::min(balls, 7);
  if (k <= 4) return -1;
  return k == 5 ? 500 : k == 6 ? 750 : 1000;
}

void SceneClassicBase::RollMatchReward(int balls, const Vector2& position, Players player) {
  const int limit = MatchRewardLimit(balls);
  if (limit < 0) return;
  // Random() % 1000 never exceeds 999, so a limit of 1000 always spawns, while 500 passes for
  // remainders 0 through 500.
  if (Random() % 1000 <= limit) SpawnMatchReward(position, player);
}

// --- map shootables ------------------------------------------------------------------

void SceneClassicBase::RollMapShootableCountdown() {
  // The scaled draw places the wait between the two bounds; with the defaults 20 and 25, a draw at
  // 0.4 of the range gives 22 seconds.
  const float low = MinTimeBeforeSpawningAnotherMapShootable.value;
  const float high = MaxTimeBeforeSpawningAnotherMapShootable.value;
  m_secondsUntilMapShootable = low + (static_cast<float>(Random()) / 32767.0f) * (high - low);
}

void SceneClassicBase::UpdateMapShootables() {
  // Needs spawn points and an expired wait. The artifact comes first while ShouldSpawnArtifact is
  // set and player 1 has not shot it, so it returns after each wait. Otherwise a scarab comes when
  // scarabs are allowed and the campaign data has one. When neither spawns, the wait stays expired
  // and the check repeats each frame.
  if (!GetMap() || GetMap()->GetSpawnPoints().empty()) return;
  if (m_secondsUntilMapShootable > 0.0) return;
  const GameCampaignBehavior* behaviour = GetBehaviour();
  const bool scarabs = behaviour && behaviour->AllowsGoldenScarabs();
  const bool allowed = (behaviour && behaviour->AllowsMapShootables()) || scarabs || ShouldSpawnArtifact;
  if (!allowed) return;
  if (ShouldSpawnArtifact && !m_artifactShot) {
    SpawnMapShootable(true);
  } else if (scarabs && CampaignDataLink::HasScarab()) {
    SpawnMapShootable(false);
  }
}

// The caller must ensure a map with spawn points. A probe along (0, 800) from each point tests for
// a train hit. Points with a train in line are preferred, and any point is used when none has one.
Vector2 SceneClassicBase::ChooseSpawnPoint() const {
  const std::vector<Vector2>& points = GetMap()->GetSpawnPoints();
  std::vector<Vector2> aboveTrains;
  for (const Vector2& point : points) {
    DummyProjectile probe(point, Vector2(0.0f, 800.0f), 16.0f);
    float step = 1.0f;
    const SceneTrainPiece* piece = nullptr;
    if (FindTrainHit(piece, probe, step, PLAYER_NONE)) aboveTrains.push_back(point);
  }
  if (!aboveTrains.empty()) return aboveTrains[static_cast<std::size_t>(Random()) % aboveTrains.size()];
  return points[static_cast<std::size_t>(Random()) % points.size()];
}

void SceneClassicBase::SpawnMapShootable(bool chest) {
  const PlaceableDefinition definition = MapShootableDefinition(chest ? kChestAnim : kScarabAnim, ChooseSpawnPoint());
  if (chest) {
    AddCollideable(std::make_unique<ShootableArtifact>(definition));
  } else {
    AddCollideable(std::make_unique<GoldenScarab>(definition));
  }
  // Each spawn draws a fresh wait.
  RollMapShootableCountdown();
}

void SceneClassicBase::SpawnMatchReward(const Vector2& position, Players player) {
  const SceneLinks& links = GetSceneLinks();
  // Coin modes drop an ankh coin; other modes drop a random treasure from the level's allowed
  // flavors. Either drop needs its link to be installed.
  if (GetBehaviour() && GetBehaviour()->UsesAnkhCoins()) {
    if (links.makeAnkhCoin) AddCollideable(links.makeAnkhCoin(position, player));
    return;
  }
  if (links.spawnRandomTreasure) {
    AddCollideable(links.spawnRandomTreasure(position, GetAllowableTreasureFlavors(), player));
  }
}

// Starts only when no tracer is running and one is pending or looping. An unnamed tracer starts as
// "tracer", unreversed, and the pending mark is cleared either way.
void SceneClassicBase::SpawnPendingTrackTracer() {
  if (GetActiveTracer() || !(IsTracerPending() || IsTracerLooping())) return;
  if (GetTracerName().empty()) {
    StartTrackTracer("tracer", false);
  } else {
    StartTrackTracer(GetTracerName(), IsTracerReversed());
  }
  ClearTracerPending();
}

void SceneClassicBase::ReleaseScarabCoins(const Vector2& position, Players player) {
  // Without a behaviour the default difficulty's coin count is used. Nothing drops when the coin
  // link is missing.
  const int coins = GetBehaviour() ? GetBehaviour()->GetDifficulty().GetGoldenScarabNumCoins()
                                   : GameDifficulty().GetGoldenScarabNumCoins();
  if (!GetSceneLinks().makeAnkhCoin) return;
  for (int i = 0; i < coins; ++i) AddCollideable(GetSceneLinks().makeAnkhCoin(position, player));
}

void SceneClassicBase::OnShotGoldenScarab(const NamedParams& params) {
  const Vector2 position = ParamOr(params, "Position", Vector2());
  const Players player = ParamOr(params, "Player", PLAYER_NONE);
  AddScore(GoldenScarabPointValue.value, 1, 0, position, Rgba(255, 255, 0, 255), true, 0, player);
  // The praise sound plays only for player 1 or no player; the score and coins go to whoever shot.
  if (player == PLAYER_1 || player == PLAYER_NONE) PlaySceneSound("NEF_WELLDONE");
  ReleaseScarabCoins(position, player);
}

void SceneClassicBase::OnShotArtifact(const NamedParams& params) {
  const Vector2 position = ParamOr(params, "Position", Vector2());
  const Players player = ParamOr(params, "Player", PLAYER_NONE);
  LogSystem::Get().LogLevel(kLogLevelTrace, "MAPSHOOTABLE: the artifact shot at (%.0f, %.0f) by player %d\n",
                            position.x, position.y, static_cast<int>(player));
  AddScore(ArtifactPointValue.value, 1, 0, position, Rgba(255, 255, 0, 255), true, 0, player);
  // Only a player 1 or unnamed shot marks the artifact as taken, which stops UpdateMapShootables
  // from placing it again.
  if (player == PLAYER_1 || player == PLAYER_NONE) {
    PlaySceneSound("NEF_EXCELLENT");
    m_artifactShot = true;
  }
  AddLocalizedFloatingText(position + Vector2(0.0f, -32.0f), "#ArtifactShot", Rgba(255, 180, 0, 255));
  ReleaseScarabCoins(position, player);
}

int SceneClassicBase::CountTreasureSteps(float remaining) {
  // A fraction outside 0..1 (a zero starting distance gives infinity or
  // NaN) is clamped, so the count stays within 0..5.
  if (!(remaining > 0.0f)) return 0;
  remaining = std::min(remaining, 1.0f);
  int count = 0;
  float sum = 0.0f;
  // Gives one step per started fifth. For 0.5 the sum runs 0.2, 0.4, 0.6, giving 3; 1.0 gives 5,
  // and exactly 0.2 gives 1.
  while (remaining > sum && count < 5) {
    sum += 0.2f;
    ++count;
  }
  return count;
}

void SceneClassicBase::OnTrainCleared(const Vector2& position, float remaining, Players player) {
  // The sound plays even when no treasure can be made.
  PlaySceneSound("CollapseBonusScarab");
  const int count = CountTreasureSteps(remaining);
  if (!GetSceneLinks().spawnRandomTreasure) return;
  const std::vector<std::string> flavors = GetAllowableTreasureFlavors();
  // A train cleared while its tail is still coming in has its last piece
  // off the screen: its treasures rise from the nearest point of the play
  // field, where the player sees them, instead of being lost unseen at once.
  const AABB2d field = GetSceneLinks().GetPlayfieldRect();
  const Vector2 from(std::clamp(position.x, field.mins.x, field.maxs.x),
                     std::clamp(position.y, field.mins.y, field.maxs.y));
  for (int i = 0; i < count; ++i) {
    AddCollideable(GetSceneLinks().spawnRandomTreasure(from, flavors, player));
  }
}

// --- the scorpion powerup ---------------------------------------------------------------

void SceneClassicBase::OnCatchPowerupScorpion(const NamedParams& params) {
  // Only one scorpion runs at a time. It goes to the catching player's train (PLAYER_NONE counts
  // as player 1) whose lead passes QueryLeadRange and lies nearest the track end, and it starts at
  // that train's tail.
  if (m_scorpion || GetTrains().empty()) return;
  Players player = ParamOr(params, "Player", PLAYER_NONE);
  if (player == PLAYER_NONE) player = PLAYER_1;
  const int balls = ParamOr(params, "NumBalls", 0);
  const bool blockerActive = PowerupEffectTrainBlocker::IsActive();
  Train* nearest = nullptr;
  float nearestDistance = 0.0f;
  for (Train* train : RealTrainsOf(*this)) {
    if (train->GetPlayer() != player || !train->QueryLeadRange(blockerActive)) continue;
    const float distance = train->GetLeadDistanceToEnd();
    if (!nearest || distance < nearestDistance) {
      nearest = train;
      nearestDistance = distance;
    }
  }
  if (!nearest || !nearest->GetTailPiece()) return;
  // The scene's objects own the scorpion; the plain pointer only lets UpdateScorpion feed it and
  // see when it is done.
  auto scorpion = std::make_unique<Scorpion>(balls, nearest->GetTailPosition(), GetTrack(), nearest->GetPlayer());
  m_scorpion = scorpion.get();
  LogSystem::Get().LogLevel(kLogLevelTrace, "POWERUP: the scorpion starts at (%.0f, %.0f) to eat %d balls\n",
                            m_scorpion->GetPosition().x, m_scorpion->GetPosition().y, balls);
  AddObject(std::move(scorpion));
}

void SceneClassicBase::UpdateScorpion() {
  // When EatFrom reports true the scorpion is done, and clearing the pointer lets the next caught
  // scorpion start.
  if (!m_scorpion || !m_scorpion->EatFrom(RealTrainsOf(*this))) return;
  LogSystem::Get().LogLevel(kLogLevelTrace, "POWERUP: the scorpion stops at (%.0f, %.0f)\n", m_scorpion->GetPosition().x,
                            m_scorpion->GetPosition().y);
  m_scorpion = nullptr;
}

}  // namespace tesk
