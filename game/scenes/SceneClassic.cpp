#include "game/scenes/SceneClassic.h"

#include "engine/core/EventSystem.h"
#include "engine/data/LocalizedString.h"
#include "engine/core/NoCaseString.h"
#include "game/playfield/Track.h"
#include "game/scenes/GameCampaignBehavior.h"

namespace tesk {

SceneClassic::SceneClassic(ClassicLevelData* levelData, GameCampaignBehavior* behaviour)
    : SceneClassicBase(levelData, behaviour), m_level(levelData), m_endRun(kCalming, "<<Not Set>>") {
  if (m_level) {
    const bool adventure = behaviour && CompareNoCase(behaviour->GetName(), "Adventure") == 0;
    m_trainsRemaining = adventure || !behaviour ? m_level->GetNumTrainsToSpawn()
                                                : m_level->GetNumTrainsToSpawn(behaviour->GetDifficulty());
  }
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
  if (GetTrack() && m_level) GetTrack()->BuildStartingSectionOrder(m_level->GetStartingTrackSectionSpawnOrder());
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

bool SceneClassic::IsGameWon() const { return m_trainsRemaining <= 0 && GetTrains().empty(); }

bool SceneClassic::IsGameLost() const {
  for (const auto& train : GetTrains()) {
    if (train && train->CanLose() && train->HasReachedTrackEnd() && !train->HasUnsettledPieces()) return true;
  }
  return false;
}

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

void SceneClassic::SpawnMatchReward(const Vector2& position, Players player) {
  const SceneLinks& links = GetSceneLinks();
  if (GetBehaviour() && GetBehaviour()->UsesAnkhCoins()) {
    if (links.makeAnkhCoin) AddCollideable(links.makeAnkhCoin(position, player));
    return;
  }
  if (links.spawnRandomTreasure) AddCollideable(links.spawnRandomTreasure(position, GetAllowableTreasureFlavors(), player));
}

void SceneClassic::OnLastTrainCleared(SceneTrain& train) {
  float fraction = 0.0f;
  m_endRunTreasures = train.GetLeadPositionAhead(fraction) ? CountTreasureSteps(fraction) : 0;
}

void SceneClassic::SpawnPendingTrackTracer() {
  if (GetActiveTracer() || !(IsTracerPending() || IsTracerLooping())) return;
  if (GetTracerName().empty()) {
    StartTrackTracer("tracer", false);
  } else {
    StartTrackTracer(GetTracerName(), IsTracerReversed());
  }
  ClearTracerPending();
}

void SceneClassic::Calming_Update() {
  if (AreAllObjectsIdle()) m_endRun.HandleEvent(0, this);
}

void SceneClassic::Running_Update() {
  // The end-run mover drops its treasures along the track; until the
  // playfield's mover is linked in, the run ends at once.
  m_endRun.HandleEvent(0, this);
}

void SceneClassic::StartEndRun() {
  PlaySceneSound("ScorpionMove");
  EventSystem::Get().FireEvent("OnPowerupTrainBlockerExpire");
}

void SceneClassic::StopEndRun() { StopSceneSound("ScorpionMove"); }

void SceneClassic::BeginFanfare() {
  if (GetLevelData()) OnGameWonBegin(*GetLevelData());
}

void SceneClassic::UpdateFinish() {
  if (AreAllObjectsIdle()) SetReadyToFinish();
}

}  // namespace tesk
