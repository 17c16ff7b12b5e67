#pragma once
// SceneTreasureHunter: the treasure-hunter mode, a timed level that cannot
// be lost. While the level's time lasts, short trains (a hovering pusher
// and two balls) enter at the track's starting sections - each section once
// before any is used again - each at its own random speed; a cleared train
// drops as many treasures as the player's current run of matching shots
// (at most TreasureHunterMaxTreasuresPerTrain); trains that reach the end
// leave the track. Once the time is over and the last train is gone, the
// level is won:
//
//   Scene* scene = level.CreateScene(behaviour);   // a SceneTreasureHunter
//   scene->Load(level);
//   scene->StartPlaying();                         // Idle -> Playing
//
// Every frame it fires "UIDisplayTreasureHunterTimer" with the time left
// in tenths. Game-flow states 0 Idle, 1 Playing, 2 Done; events 0
// StartGame, 1 Finish. Main thread only.

#include <memory>
#include <vector>

#include "engine/core/StateMachine.h"
#include "engine/core/console/GameVar.h"
#include "game/scenes/SceneWithTrains.h"

namespace tesk {

class SceneAmmoStrategy;
class TrackSection;
class TreasureHunterLevelData;

// The most treasures one cleared train can drop.
extern GameVarStreamableType<int> TreasureHunterMaxTreasuresPerTrain;

class SceneTreasureHunter : public SceneWithTrains {
 public:
  enum FlowState { kIdle, kPlaying, kDone, kNumStates };
  enum FlowEvent { kStartGame, kFinish, kNumEvents };

  SceneTreasureHunter(TreasureHunterLevelData* levelData, GameCampaignBehavior* behaviour);
  ~SceneTreasureHunter() override;

  void StartGame() override;
  const char* GetModeName() const override { return "TreasureHunter"; }
  std::string GetHudScreenName() const override { return "TreasureHunter_Hud"; }
  std::string GetLevelIntroScreenName() const override { return "TreasureHunter_LevelIntro"; }
  void Update(double previous, double now) override;

  void SpawnPendingTrackTracer() override {}
  void OnLastTrainCleared(SceneTrain&) override {}
  void OnTrainCleared(const Vector2& position, float remaining, Players player) override;
  // True while the level's time lasts.
  bool GetTrainsRemaining() const override;

  virtual void UpdateTrainSpawning();
  // The arguments are not used.
  virtual void SpawnTrain(int a, int b, int c);

  int GetFlowState() const { return m_flow.GetCurrentState(); }
  double GetNextSpawnInterval() const { return m_nextSpawnInterval; }
  double GetSecondsSinceLastSpawn() const { return m_secondsSinceLastSpawn; }
  const std::vector<TrackSection*>& GetSectionPool() const { return m_sectionPool; }
  // The time left as the heads-up display shows it ("%.1f").
  UnicodeString GetTimerText() const;

 private:
  void Playing_Update();
  void OnFinish();
  void UpdateTimerDisplay();

  TreasureHunterLevelData* m_level;
  StateMachine<SceneTreasureHunter, kNumStates, kNumEvents> m_flow;
  double m_secondsSinceLastSpawn = 0.0;
  double m_nextSpawnInterval = 0.0;
  bool m_wonBegun = false;
  std::vector<TrackSection*> m_sectionPool;
  std::unique_ptr<SceneAmmoStrategy> m_ammoStrategy;
  // Set once a track without starting sections was reported.
  bool m_reportedNoStart = false;
  // Set once a train that came out without balls was reported.
  bool m_reportedEmptyTrain = false;
};

}  // namespace tesk
