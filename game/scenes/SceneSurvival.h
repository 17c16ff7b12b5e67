#pragma once
// SceneSurvival: the survival mode. Trains enter without end: each once
// every train on the track is 150 units in and the level's interval has
// passed (or, after the level's longest wait, at once), faster the longer
// the level lasts, with more colours from the trains the level names. A
// first-player train reaching the end loses. Two faces, chosen by the
// campaign behaviour:
//  - timed ("Survival"): the timer counts down from the level's
//    WinTimeSeconds; from ten seconds before the end a bell rings and a
//    large number shows each second; at 0:00 the level is won, a storm
//    sweeps the remaining balls away and the fanfare plays;
//  - endless ("Endless"): the timer counts the seconds played; the level
//    can only be lost.
//
//   SceneSurvival* scene = static_cast<SceneSurvival*>(level.CreateScene(behaviour));
//
// Trains are made through GetSceneTrainLinks().makeSurvivalTrain.

#include <string>
#include <vector>

#include "engine/core/console/GameVar.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "game/scenes/SceneClassicBase.h"
#include "game/scenes/SurvivalLevelData.h"

namespace tesk {

// The countdown numbers of the last seconds.
extern GameVarStreamableType<Vector2> SurvivalEndTextFontCenterPos;
extern GameVarStreamableType<double> SurvivalEndTextLifeTime;
extern GameVarStreamableType<float> SurvivalEndTextFontHeight;
extern GameVarStreamableType<Rgba> SurvivalEndTextFontStartColor;

class SceneSurvival : public SceneClassicBase {
 public:
  // How far (track units) every train's tail must be in before the next enters.
  static constexpr float kMinTailDistanceForSpawn = 150.0f;

  SceneSurvival(SurvivalLevelData* levelData, GameCampaignBehavior* behaviour);
  ~SceneSurvival() override;

  // Also settles the trains' values for the behaviour's difficulty; a
  // difficulty whose first train would get no colour is reported here, once,
  // and no train enters.
  void Load(LevelData& levelData) override;
  void StartGame() override;
  const char* GetModeName() const override { return IsTimed() ? "Survival" : "Endless"; }
  std::string GetHudScreenName() const override { return "Survival_Hud"; }
  std::string GetLevelIntroScreenName() const override {
    return IsTimed() ? "Survival_LevelIntro" : "Endless_LevelIntro";
  }
  void Update(double previous, double now) override;
  void OnLastTrainCleared(SceneTrain&) override {}
  void OnTrainCleared(const Vector2& position, float remaining, Players player) override;
  bool GetTrainsRemaining() const override { return true; }
  std::vector<std::string> GetAllowableTreasureFlavors() const override;
  void OnVictory() override { StopSpheresRoll(); }
  bool IsReadyToFinish() const override;
  void OnDefeat() override { SetStarted(false); }
  bool IsGameWon() const override;
  bool IsGameLost() const override;
  void SpawnTrain(int a, int b, int c) override;
  double GetMinSecondsBeforeNextTrain() const override;
  bool CanSpawnTrain(int argument) const override;
  void StartLevel() override;
  void UpdateStarting() override;

  // Timed: the seconds left (never below 0); endless: the seconds played.
  float GetTimerSeconds() const;
  bool IsTimed() const;
  int GetTrainsSpawned() const { return m_trainsSpawned; }
  float GetSpeedFactor() const { return m_speedFactor; }
  double GetNextBell() const { return m_nextBell; }
  const SurvivalTrainSettings& GetTrainSettings() const { return m_settings; }

 private:
  void UpdateTimerDisplay();
  void UpdateCountdown();
  void UpdateSpeed(double step);
  bool IsStormRunning() const;

  SurvivalLevelData* m_level;
  SurvivalTrainSettings m_settings;
  // The first train (and so every train) has a colour at this difficulty.
  bool m_coloured = false;
  int m_trainsSpawned = 0;
  float m_speedFactor = 1.0f;
  // The won clean-up: first phase run, second phase answered.
  bool m_wonCleanupStarted = false;
  mutable bool m_wonCleanupDone = false;
  double m_nextBell = 11.0;
};

}  // namespace tesk
