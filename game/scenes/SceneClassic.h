#pragma once
// SceneClassic: the classic mode. The level file gives a number of trains;
// they enter one after another, the last with the final pusher; the level
// is won when none is left to come and the track is empty, lost when a
// train reaches the end of the track. After a win an end run (wait for the
// field to calm, run the turbo snake from the track's end back to where the
// last train's head was cleared, wait again, fanfare) comes before the won
// events.
//
//   SceneClassic* scene = static_cast<SceneClassic*>(level.CreateScene(behaviour));
//
// SceneCentipede (SceneCentipede.h) grows and breaks mushrooms on top.

#include "game/playfield/TrackPosition.h"
#include "game/scenes/ClassicLevelData.h"
#include "game/scenes/SceneClassicBase.h"

namespace tesk {

class TurboSnake;
struct TurboSnakeDrops;

class SceneClassic : public SceneClassicBase {
 public:
  enum EndRunState { kCalming, kRunning, kSettling, kFanfare };

  SceneClassic(ClassicLevelData* levelData, GameCampaignBehavior* behaviour);
  ~SceneClassic() override;

  void Load(LevelData& levelData) override;
  const char* GetModeName() const override { return "Classic"; }
  std::string GetHudScreenName() const override { return "Classic_Hud"; }
  std::string GetLevelIntroScreenName() const override { return "Classic_LevelIntro"; }
  void Update(double previous, double now) override;
  void OnLastTrainCleared(SceneTrain& train) override;
  // A tracer runs the track; play begins once it is done.
  void StartLevel() override { StartTrackTracer(GetTracerName(), false); }
  void UpdateStarting() override {
    if (!GetActiveTracer()) SendFlowEvent(kStartPlaying);
  }
  bool GetTrainsRemaining() const override { return m_trainsRemaining > 0; }
  std::vector<std::string> GetAllowableTreasureFlavors() const override;
  void OnVictory() override { m_endRunStarted = true; }
  bool IsReadyToFinish() const override { return m_readyToFinish; }
  void OnDefeat() override {}
  bool IsGameWon() const override;
  bool IsGameLost() const override;
  void SpawnTrain(int a, int b, int c) override;
  double GetMinSecondsBeforeNextTrain() const override;

  virtual void BeginFanfare();
  virtual void UpdateFinish();

  int GetTrainsRemainingCount() const { return m_trainsRemaining; }
  int GetEndRunTreasureCount() const { return m_endRunTreasures; }
  // The recorded end run: from the track's end back to the last cleared
  // train's lead.
  const TrackPosition& GetEndRunStart() const { return m_endRunStart; }
  const TrackPosition& GetEndRunTarget() const { return m_endRunTarget; }
  // The running end-run mover (owned by the scene's objects), else null.
  TurboSnake* GetEndRunSnake() const { return m_endRunSnake; }
  int GetEndRunState() const { return m_endRun.GetCurrentState(); }
  bool HasEndRunStarted() const { return m_endRunStarted; }

 protected:
  ClassicLevelData* GetClassicLevel() const { return m_level; }
  void SetReadyToFinish() {
    if (m_finishLatched) return;
    m_readyToFinish = true;
    m_finishLatched = true;
  }

 private:
  void ShowTrainsRemaining() const;
  void Calming_Update();
  void Running_Update();
  void Fanfare_Entry() { BeginFanfare(); }
  void Fanfare_Update() { UpdateFinish(); }
  void StartEndRun();
  void StopEndRun();
  // Drops the snake's coins and treasures among the scene's catchables.
  TurboSnakeDrops MakeSnakeDrops();

  ClassicLevelData* m_level;
  int m_trainsRemaining = 0;
  bool m_endRunStarted = false;
  bool m_readyToFinish = false;
  bool m_finishLatched = false;
  TurboSnake* m_endRunSnake = nullptr;
  TrackPosition m_endRunStart;
  TrackPosition m_endRunTarget;
  int m_endRunTreasures = 0;
  StateMachine<SceneClassic, 4, 1> m_endRun;
};

}  // namespace tesk
