#pragma once
// SceneClassicBase: the common base of the classic family (classic,
// centipede, battle, survival). A game-flow machine carries the level from
// Idle through Starting and Playing to Winning/Won or Losing/Lost and on to
// the end of the stage; trains enter on time (the first at once, then after
// the mode's minimum interval or when the track is empty); consecutive
// matches drive the chain indicators, the match sounds and a powerup on
// every third match; long matches may drop a reward; a cleared train
// releases treasures by how far it had still to go; after a random
// interval a golden scarab or a treasure chest appears at one of the map's
// spawn points (one above a train when there is one) and pays points and
// coins when shot:
//
//   class SceneClassic : public SceneClassicBase { ... the slots below ... };
//   scene->StartPlaying();       // StartGame: Idle -> Starting
//
// Game-flow states 0 Idle, 1 Starting, 2 Playing, 3 Losing, 4 Lost,
// 5 Winning, 6 Won, 7 EndOfStage; events 0 StartGame, 1 StartPlaying,
// 2 WinDetected, 3 WinSettled, 4 LossDetected, 5 LossSettled, 6 StageEnding,
// 7 StageDone. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/StateMachine.h"
#include "engine/core/console/GameVar.h"
#include "game/scenes/SceneWithTrains.h"

namespace tesk {

class MapShootable;
class Scorpion;

// Map shootables: whether this level places treasure chests (the
// adventure's level loader sets it), and the interval between two.
extern GameVarBool ShouldSpawnArtifact;
extern GameVarStreamableType<float> MinTimeBeforeSpawningAnotherMapShootable;
extern GameVarStreamableType<float> MaxTimeBeforeSpawningAnotherMapShootable;
extern GameVarStreamableType<int> GoldenScarabPointValue;
extern GameVarStreamableType<int> ArtifactPointValue;

class SceneClassicBase : public SceneWithTrains {
 public:
  enum FlowState { kIdle, kStarting, kPlaying, kLosing, kLost, kWinning, kWon, kEndOfStage };
  enum FlowEvent {
    kStartGame,
    kStartPlaying,
    kWinDetected,
    kWinSettled,
    kLossDetected,
    kLossSettled,
    kStageEnding,
    kStageDone
  };

  SceneClassicBase(LevelData* levelData, GameCampaignBehavior* behaviour);
  ~SceneClassicBase() override;

  // The train scene's load, then the golden scarab's art (when the
  // campaign allows scarabs) and the scorpion's are loaded once.
  void Load(LevelData& levelData) override;
  void StartGame() override;
  void Update(double previous, double now) override;
  void UpdateVisuals() override;
  void GetAimTarget(Vector2& target) const override;
  void OnTrainCleared(const Vector2& position, float remaining, Players player) override;

  // --- the modes' slots ------------------------------------------------------------
  virtual std::vector<std::string> GetAllowableTreasureFlavors() const = 0;
  virtual void OnVictory() = 0;
  virtual bool IsReadyToFinish() const = 0;
  virtual void OnDefeat() = 0;
  virtual bool IsGameWon() const = 0;
  virtual bool IsGameLost() const = 0;
  virtual void SpawnTrain(int a, int b, int c) = 0;
  virtual double GetMinSecondsBeforeNextTrain() const = 0;
  // What a lucky match drops: a coin where the behaviour pays in coins,
  // else a treasure of the level's kinds.
  virtual void SpawnMatchReward(const Vector2& position, Players player);
  // The tracer the level asked for: its own, or the plain one.
  void SpawnPendingTrackTracer() override;
  virtual bool CanSpawnTrain(int argument) const;
  virtual void UpdateTrainSpawning(double step);
  virtual void StartLevel() {}
  virtual void UpdateStarting() { SendFlowEvent(kStartPlaying); }

  int GetFlowState() const { return m_flow.GetCurrentState(); }
  void SendFlowEvent(int event) { m_flow.HandleEvent(event, this); }
  double GetSecondsSinceLastSpawn() const { return m_secondsSinceSpawn; }
  int GetMatchCount(Players player) const { return player == PLAYER_2 ? m_matches2 : m_matches1; }
  // The scorpion powerup's mover while one runs (owned by the objects).
  Scorpion* GetActiveScorpion() const { return m_scorpion; }

  // Treasures for a cleared train: the number of 0.2 steps that reach the
  // fraction still ahead of it (clamped to 0..1, so at most 5).
  static int CountTreasureSteps(float remaining);
  // The reward limit of a match of n balls out of 1000 (-1: none).
  static int MatchRewardLimit(int balls);

  // --- map shootables ------------------------------------------------------------
  double GetSecondsUntilMapShootable() const { return m_secondsUntilMapShootable; }
  void SetSecondsUntilMapShootable(double seconds) { m_secondsUntilMapShootable = seconds; }
  bool WasArtifactShot() const { return m_artifactShot; }
  // The spawn point a new map shootable takes: one whose straight drop of
  // a second would touch a train, at random among those; else any.
  Vector2 ChooseSpawnPoint() const;
  // Places a treasure chest or a golden scarab when it is time and allowed
  // (the end of each Playing frame).
  void UpdateMapShootables();

 protected:
  double GetFrameStep() const { return m_lastStep; }
  void RollMatchReward(int balls, const Vector2& position, Players player);

 private:
  void Starting_Entry() { StartLevel(); }
  void Starting_Update() { UpdateStarting(); }
  void Playing_Update();
  void Losing_Update();
  void Winning_Update();
  void EndOfStage_Entry();
  void OnAdvanceLevel();
  void OnGameWonBeginAction();
  void OnGameLostBeginAction();
  void FinishLoss();
  void FinishWin();
  void OnAllTrainsOffStart();
  void OnChainReactionMatch(const NamedParams& params);
  void OnShotNoMatch(const NamedParams& params);
  void OnBeginEndOfStage(const NamedParams& params);
  void DiscardShotsInFlight();
  void RollMapShootableCountdown();
  void SpawnMapShootable(bool chest);
  void ReleaseScarabCoins(const Vector2& position, Players player);
  void OnShotGoldenScarab(const NamedParams& params);
  void OnShotArtifact(const NamedParams& params);
  // "Player", "NumBalls": a scorpion runs back from the track's end ahead of
  // that player's train nearest the end (one at a time).
  void OnCatchPowerupScorpion(const NamedParams& params);
  // Lets the running scorpion eat; forgets it once it is done.
  void UpdateScorpion();

  double m_secondsSinceSpawn;
  bool m_spheresRollPlaying = false;
  int m_matches1 = 0;
  int m_matches2 = 0;
  double m_lastStep = 0.0;
  double m_secondsUntilMapShootable = 0.0;
  bool m_artifactShot = false;
  Scorpion* m_scorpion = nullptr;
  std::unique_ptr<SceneAmmoStrategy> m_ammoStrategyOwned;
  StateMachine<SceneClassicBase, 8, 8> m_flow;
};

}  // namespace tesk
