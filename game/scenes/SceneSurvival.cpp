/*
 * Drives the survival level on SceneClassicBase. Load picks the train settings for the behaviour's
 * difficulty; StartGame holds the clock until the track tracer has run; each Update refreshes the
 * timer, rings the last-seconds countdown when timed and raises the track speed. CanSpawnTrain
 * gates entry on colour, track direction, tail distance and a forced wait, and SpawnTrain passes
 * the settings and a running train count to the train-making link. A timed level is won when the
 * played seconds reach WinTimeSeconds; IsReadyToFinish then runs a two-phase clean-up: fanfare and
 * sandstorm first, then a single true once everything is idle and the storm has ended.
 */
#include "game/scenes/SceneSurvival.h"

#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/data/LocalizedString.h"
#include "engine/ui/GameUI.h"
#include "game/playfield/EffectSandstorm.h"
#include "game/playfield/GameObjectSurvivalText.h"
#include "game/playfield/Track.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/TimeText.h"

namespace tesk {

// The countdown numbers stand at the play field's centre.
GameVarStreamableType<Vector2> SurvivalEndTextFontCenterPos("SurvivalEndTextFontCenterPos", Vector2(455.0f, 256.0f),
                                                            true, "(No description)");
// Passed with the other three values to each countdown number made in UpdateCountdown.
GameVarStreamableType<double> SurvivalEndTextLifeTime("SurvivalEndTextLifeTime", 0.75, true, "(No description)");
GameVarStreamableType<float> SurvivalEndTextFontHeight("SurvivalEndTextFontHeight", 228.0f, true,
                                                       "(No description)");
GameVarStreamableType<Rgba> SurvivalEndTextFontStartColor("SurvivalEndTextFontStartColor", Rgba(246, 186, 82, 240),
                                                          true, "(No description)");

namespace {

// The storm that ends a won level, seconds.
constexpr double kStormSeconds = 2.0;

}  // namespace

SceneSurvival::SceneSurvival(SurvivalLevelData* levelData, GameCampaignBehavior* behaviour)
    : SceneClassicBase(levelData, behaviour), m_level(levelData) {}

SceneSurvival::~SceneSurvival() = default;

// With no behaviour the level is endless.
bool SceneSurvival::IsTimed() const { return GetBehaviour() && GetBehaviour()->HasSurvivalTimeLimit(); }

void SceneSurvival::Load(LevelData& levelData) {
  SceneClassicBase::Load(levelData);
  OnPlayedMap();
  if (!m_level) return;
  // Without a behaviour the level's base settings are used.
  m_settings = GetBehaviour() ? m_level->FindDifficultyData(GetBehaviour()->GetDifficulty()) : m_level->BaseTrainSettings;
  // Only the first train's colours are checked; CanSpawnTrain refuses every spawn when it has
  // none.
  m_coloured = m_settings.HasColoursForTrain(1);
  if (!m_coloured) {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "Level %s gives its first train no ball colour at difficulty %s: no train can enter.\n",
                                m_level->GetName().c_str(),
                                GetBehaviour() ? GetBehaviour()->GetDifficulty().GetCurrentDifficultyName() : "none");
  }
}

void SceneSurvival::StartGame() {
  SceneClassicBase::StartGame();
  // The clock stands while the tracer runs the track.
  SetStarted(false);
  if (GetTrack() && GetBehaviour()) {
    // Sets the base speed before any step; UpdateSpeed then replaces it each update with the
    // multiplier times the growing factor.
    GetTrack()->SetSceneSpeedFactor(GetBehaviour()->GetDifficulty().GetSurvivalTrainSpeedMultiplier());
  }
}

void SceneSurvival::Update(double previous, double now) {
  SceneClassicBase::Update(previous, now);
  UpdateTimerDisplay();
  if (IsTimed()) UpdateCountdown();
  UpdateSpeed(now - previous);
}

float SceneSurvival::GetTimerSeconds() const {
  const float played = static_cast<float>(GetSecondsPlayed());
  if (!IsTimed()) return played;
  const float left = (m_level ? m_level->WinTimeSeconds : 0.0f) - played;
  // Example: WinTimeSeconds 180 and 175.4 s played leave 4.6; past the end it stays 0.
  return left > 0.0f ? left : 0.0f;
}

void SceneSurvival::UpdateTimerDisplay() {
  const float seconds = GetTimerSeconds();
  // Within what the whole-second count holds, however long an endless level runs.
  const float shown = std::min(seconds, 4.0e9f);
  NamedParams params;
  params.Set("Text", FormatMinutesSeconds(static_cast<std::uint32_t>(shown)));
  EventSystem::Get().FireEvent("UIDisplaySurvivalTimer", &params);
}

void SceneSurvival::UpdateCountdown() {
  const float t = GetTimerSeconds();
  // m_nextBell starts at 11, so the first bell rings once the timer drops below 11.
  if (!(t < m_nextBell) || m_nextBell < 0.0) return;
  // Example: at 10.98 the bell is set to 10 and "10" shows; the next bell rings below 10, and so
  // on down to "0" shown below 1. A frame that jumps from 9.5 to 7.2 shows 7 and skips 8. Once the
  // timer rests at 0 it is no longer below the bell of 0, so nothing more rings.
  m_nextBell = std::floor(t);
  PlaySceneSound("TimerBell");
  LogSystem::Get().LogLevel(kLogLevelTrace, "SURVIVAL: countdown %d\n", static_cast<int>(t));
  const UnicodeString text = FormatLocalizedInt(static_cast<int>(t), "%d");
  AddObject(std::make_unique<GameObjectSurvivalText>(text, SurvivalEndTextFontCenterPos.value,
                                                     SurvivalEndTextFontStartColor.value,
                                                     SurvivalEndTextLifeTime.value, SurvivalEndTextFontHeight.value));
}

void SceneSurvival::UpdateSpeed(double step) {
  if (!GetBehaviour()) return;
  const GameDifficulty& difficulty = GetBehaviour()->GetDifficulty();
  // Grows linearly with elapsed time: an increase of 0.01 per second gives a factor of 1.6 after
  // 60 seconds.
  m_speedFactor += difficulty.GetSurvivalTrainSpeedIncreasePerSecond() * static_cast<float>(step);
  if (GetTrack()) GetTrack()->SetSceneSpeedFactor(difficulty.GetSurvivalTrainSpeedMultiplier() * m_speedFactor);
}

void SceneSurvival::StartLevel() {
  StartTrackTracer(GetTracerName(), false);
  EventSystem::Get().FireEvent("PlayGodEffect");
  if (GameUI* ui = GetGameUI()) ui->PlayUIAnim("Survival_Hud", "ShowTimer");
}

void SceneSurvival::UpdateStarting() {
  // The clock stays stopped while the tracer is still on the track.
  if (GetActiveTracer()) return;
  SetStarted(true);
  SendFlowEvent(kStartPlaying);
}

void SceneSurvival::OnTrainCleared(const Vector2& position, float remaining, Players player) {
  // Once the won clean-up has begun, trains swept away by the storm drop nothing.
  if (!m_wonCleanupStarted) SceneClassicBase::OnTrainCleared(position, remaining, player);
}

std::vector<std::string> SceneSurvival::GetAllowableTreasureFlavors() const {
  return m_level ? m_level->AllowableTreasureFlavors : std::vector<std::string>();
}

bool SceneSurvival::IsStormRunning() const {
  // The storm joins the objects on the next frame: until then it is pending.
  if (GetPendingObjectCount() > 0) return true;
  for (const auto& object : GetObjects()) {
    if (dynamic_cast<const EffectSandstorm*>(object.get()) && !object->IsFinished()) return true;
  }
  return false;
}

bool SceneSurvival::IsReadyToFinish() const {
  // After the clean-up has answered true once, every later call answers false, so the finish
  // happens once.
  if (m_wonCleanupDone) return false;
  if (!m_wonCleanupStarted) {
    if (!AreAllObjectsIdle()) return false;
    // The family's Winning update polls this answer every frame; the
    // clean-up's two phases run as it is asked.
    auto* self = const_cast<SceneSurvival*>(this);
    // Phase one, run on the first call with all objects idle: the blocker powerup expires, the
    // fanfare fires and a storm covering the play field is added.
    self->m_wonCleanupStarted = true;
    EventSystem::Get().FireEvent("OnPowerupTrainBlockerExpire");
    if (GetLevelData()) self->OnGameWonBegin(*GetLevelData());
    const AABB2d field = GetSceneLinks().GetPlayfieldRect();
    self->AddObject(std::make_unique<EffectSandstorm>(kStormSeconds, field.mins, field.maxs));
    LogSystem::Get().LogLevel(kLogLevelTrace, "SURVIVAL: the storm rises\n");
    return false;
  }
  // The storm counts as idle; the clean-up waits for it to blow over too.
  if (!AreAllObjectsIdle() || IsStormRunning()) return false;
  m_wonCleanupDone = true;
  LogSystem::Get().LogLevel(kLogLevelTrace, "SURVIVAL: the storm has blown over\n");
  return true;
}

bool SceneSurvival::IsGameWon() const {
  // Never won when endless; timed, it compares the played seconds, not the clamped timer.
  return IsTimed() && m_level && m_level->WinTimeSeconds <= GetSecondsPlayed();
}

bool SceneSurvival::IsGameLost() const {
  for (const auto& train : GetTrains()) {
    if (!train) continue;
    const Players player = train->GetPlayer();
    // Only first-player or unowned trains can lose the level.
    if (player != PLAYER_1 && player != PLAYER_NONE) continue;
    // The train must be allowed to lose, be at the track's end and have no pieces still settling.
    if (train->CanLose() && train->HasReachedTrackEnd() && !train->HasUnsettledPieces()) return true;
  }
  return false;
}

bool SceneSurvival::CanSpawnTrain(int argument) const {
  // Without a colour for the first train nothing ever enters.
  if (!m_coloured) return false;
  if (GetTrack() && GetTrack()->IsReversed()) return false;
  float nearest = std::numeric_limits<float>::max();
  for (const auto& train : GetTrains()) {
    // With no trains nearest stays at the float maximum, so the distance check passes.
    if (train) nearest = std::min(nearest, train->GetTailDistanceFromStart());
  }
  // Every tail must be at least 150 units in before another train enters.
  if (nearest < kMinTailDistanceForSpawn) return false;
  const float force = m_level ? m_level->MaxSecondsUntilForceTrainToSpawn : 0.0f;
  // Example: a forced wait of 12 s and 12.3 s since the last spawn lets a train in whatever the
  // base rule says; 0 turns the forced wait off.
  if (force > 0.0f && force <= GetSecondsSinceLastSpawn()) return true;
  return SceneClassicBase::CanSpawnTrain(argument);
}

void SceneSurvival::SpawnTrain(int, int, int) {
  // Counted before the link check, so the number passed to the maker is 1 for the first train.
  ++m_trainsSpawned;
  LogSystem::Get().LogLevel(kLogLevelTrace, "SURVIVAL: train %d enters at %.1f s\n", m_trainsSpawned,
                            GetSecondsPlayed());
  if (!GetSceneTrainLinks().makeSurvivalTrain) return;
  AddTrain(GetSceneTrainLinks().makeSurvivalTrain(GetTrack(), m_settings, m_trainsSpawned, GetSecondsPlayed()));
}

double SceneSurvival::GetMinSecondsBeforeNextTrain() const {
  return m_level ? m_level->MinSecondsBeforeNextTrainCanSpawn : 0.0;
}

}  // namespace tesk
