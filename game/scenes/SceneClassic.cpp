/*
 * Adds the classic rules and the post-win end run to the shared classic flow. The constructor
 * fixes the train count and wires a four-state machine: calming waits for idle objects, running
 * waits for the turbo snake, settling waits for idle again, and fanfare starts the won events and
 * then polls UpdateFinish. OnVictory only sets a flag; from then on Update drives that machine,
 * using the endpoints that OnLastTrainCleared recorded.
 */
#include "game/scenes/SceneClassic.h"

#include <algorithm>
#include <memory>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/data/LocalizedString.h"
#include "engine/core/NoCaseString.h"
#include "game/playfield/Track.h"
#include "game/playfield/TurboSnake.h"
#include "game/scenes/GameCampaignBehavior.h"

namespace tesk {

SceneClassic::SceneClassic(ClassicLevelData* levelData, GameCampaignBehavior* behaviour)
    : SceneClassicBase(levelData, behaviour), m_level(levelData), m_endRun(kCalming, "<<Not Set>>") {
  if (m_level) {
    // Adventure mode, or no behaviour at all, uses the level's base train count; other modes take
    // the count for the behaviour's difficulty.
    const bool adventure = behaviour && CompareNoCase(behaviour->GetName(), "Adventure") == 0;
    m_trainsRemaining = adventure || !behaviour ? m_level->GetNumTrainsToSpawn()
                                                : m_level->GetNumTrainsToSpawn(behaviour->GetDifficulty());
  }
  // Settling reuses the calming update, so both wait on AreAllObjectsIdle. Every step is taken on
  // event 0, and fanfare has no way out.
  m_endRun.AddUpdateCallback(kCalming, &SceneClassic::Calming_Update);
  m_endRun.AddUpdateCallback(kRunning, &SceneClassic::Running_Update);
  m_endRun.AddUpdateCallback(kSettling, &SceneClassic::Calming_Update);
  m_endRun.AddEnterCallback(kFanfare, &SceneClassic::Fanfare_Entry);
  m_endRun.AddUpdateCallback(kFanfare, &SceneClassic::Fanfare_Update);
  m_endRun.AddTransition(kCalming, 0, kRunning, &SceneClassic::StartEndRun);
  m_endRun.AddTransition(kRunning, 0, kSettling, &SceneClassic::StopEndRun);
  m_endRun.AddTransition(kSettling, 0, kFanfare);
  ShowTrainsRemaining();
}

SceneClassic::~SceneClassic() = default;

void SceneClassic::Load(LevelData& levelData) {
  SceneClassicBase::Load(levelData);
  // The base load comes first so the track exists before its starting section order is built.
  if (GetTrack() && m_level) GetTrack()->BuildStartingSectionOrder(m_level->GetStartingTrackSectionSpawnOrder());
  // The end run's snake: its pictures are in memory before the level is won.
  TurboSnake::PreloadArt();
  OnPlayedMap();
}

void SceneClassic::Update(double previous, double now) {
  SceneClassicBase::Update(previous, now);
  if (m_endRunStarted) m_endRun.Update(this);
}

void SceneClassic::ShowTrainsRemaining() const {
  LocalizedString text;
  static_cast<UnicodeString&>(text) = FormatLocalizedInt(m_trainsRemaining, "%d");
  NamedParams params;
  params.Set("Text", text);
  EventSystem::Get().FireEvent("UIDisplayNumTrainsRemaining", &params);
}

std::vector<std::string> SceneClassic::GetAllowableTreasureFlavors() const {
  return m_level ? m_level->GetTreasureFlavorList() : std::vector<std::string>();
}

// Both the spawn count and the track must be empty, so the level is not won while its last train
// still rolls.
bool SceneClassic::IsGameWon() const { return m_trainsRemaining <= 0 && GetTrains().empty(); }

bool SceneClassic::IsGameLost() const {
  for (const auto& train : GetTrains()) {
    if (train && train->CanLose() && train->HasReachedTrackEnd() && !train->HasUnsettledPieces()) return true;
  }
  return false;
}

// The three arguments are unused. The train made while one remains is flagged as the last. The
// count drops and the display refreshes even when no train could be made.
void SceneClassic::SpawnTrain(int, int, int) {
  if (m_level && GetSceneTrainLinks().makeTrain) {
    const TrainSpawnSettings settings =
        GetBehaviour() ? m_level->FindDifficultyData(GetBehaviour()->GetDifficulty()) : TrainSpawnSettings();
    AddTrain(GetSceneTrainLinks().makeTrain(GetTrack(), settings, m_trainsRemaining == 1));
  }
  --m_trainsRemaining;
  ShowTrainsRemaining();
}

double SceneClassic::GetMinSecondsBeforeNextTrain() const {
  return m_level ? m_level->GetMinSecondsBeforeNextTrainCanSpawn() : 0.0;
}

// The run starts at the track end the train reports and goes back to its lead, dropping one
// treasure per started fifth of the fraction. Without a lead ahead the positions are reset, and
// StartEndRun then makes no snake.
void SceneClassic::OnLastTrainCleared(SceneTrain& train) {
  float fraction = 0.0f;
  TrackPosition lead;
  TrackPosition end;
  if (train.GetLeadPositionAhead(lead, end, fraction)) {
    m_endRunStart = end;
    m_endRunTarget = lead;
    m_endRunTreasures = CountTreasureSteps(fraction);
  } else {
    m_endRunStart = TrackPosition();
    m_endRunTarget = TrackPosition();
    m_endRunTreasures = 0;
  }
}

// Event 0 moves calming on to running, which starts the snake, and moves settling on to fanfare.
void SceneClassic::Calming_Update() {
  if (AreAllObjectsIdle()) m_endRun.HandleEvent(0, this);
}

void SceneClassic::Running_Update() {
  // Without a snake (no track, or no recorded path) there is nothing to wait for.
  if (!m_endRunSnake || m_endRunSnake->HasArrived()) m_endRun.HandleEvent(0, this);
}

namespace {

// Where a drop of the snake starts falling: its point, brought inside the
// play field. The last train's lead may have stood off the screen (its
// train still rolling in from below when it was cleared), and the snake
// runs on to it; its drops then fall from the field's edge, where they can
// be seen and caught.
Vector2 InsideField(const Vector2& position) {
  const AABB2d field = GetSceneLinks().GetPlayfieldRect();
  return Vector2(std::clamp(position.x, field.mins.x, field.maxs.x),
                 std::clamp(position.y, field.mins.y, field.maxs.y));
}

}  // namespace

TurboSnakeDrops SceneClassic::MakeSnakeDrops() {
  TurboSnakeDrops drops;
  // Both drops capture this; the snake that calls them is added to this scene's objects.
  drops.coin = [this](const Vector2& position, Players player) {
    const SceneLinks& links = GetSceneLinks();
    if (links.makeAnkhCoin) AddCollideable(links.makeAnkhCoin(InsideField(position), player));
  };
  drops.treasure = [this](const Vector2& position, const std::vector<std::string>& flavors, Players player) {
    const SceneLinks& links = GetSceneLinks();
    if (links.spawnRandomTreasure) AddCollideable(links.spawnRandomTreasure(InsideField(position), flavors, player));
  };
  return drops;
}

// The sound and the blocker-expire event happen even when no snake can be made. Running_Update
// then advances at once, because m_endRunSnake stays null.
void SceneClassic::StartEndRun() {
  PlaySceneSound("ScorpionMove");
  EventSystem::Get().FireEvent("OnPowerupTrainBlockerExpire");
  if (!GetTrack() || !m_endRunStart.GetSection()) return;
  const bool coins = GetBehaviour() && GetBehaviour()->UsesAnkhCoins();
  auto snake = std::make_unique<TurboSnake>(m_endRunStart, m_endRunTarget, m_endRunTreasures, MakeSnakeDrops(),
                                            GetTrack(), coins, GetAllowableTreasureFlavors());
  LogSystem::Get().LogLevel(kLogLevelTrace, "ENDRUN: the turbo snake runs back from %.0f to %.0f dropping %s\n",
                            m_endRunStart.GetDistanceFromStart(), m_endRunTarget.GetDistanceFromStart(),
                            coins ? "coins" : "treasures");
  // The scene's objects own the snake; only a plain pointer is kept for Running_Update and
  // StopEndRun.
  m_endRunSnake = snake.get();
  AddObject(std::move(snake));
}

void SceneClassic::StopEndRun() {
  // The sound is stopped even when no snake ran.
  if (m_endRunSnake) m_endRunSnake->SetFinished(true);
  m_endRunSnake = nullptr;
  StopSceneSound("ScorpionMove");
}

void SceneClassic::BeginFanfare() {
  if (GetLevelData()) OnGameWonBegin(*GetLevelData());
}

// Ready once every object is idle; SetReadyToFinish latches, so later calls change nothing.
void SceneClassic::UpdateFinish() {
  if (AreAllObjectsIdle()) SetReadyToFinish();
}

}  // namespace tesk
