#pragma once
// ScenePuzzle: the puzzle mode's scene. Its trains stand still where the
// level file places them, their balls appear one by one, and the player
// must clear every train with exactly the level's shots, handed out in
// order from the puzzle's ammunition queue. A shot that leaves the field,
// or running out of shots with balls left, fails the puzzle; clearing the
// last train solves it. Each cleared train drops five treasures and three
// ankh coins.
//
//   Scene* scene = puzzleLevel->CreateScene(behaviour);
//   scene->Load(*puzzleLevel);      // queue, trains (hidden), track stopped
//   scene->StartPlaying();          // balls appear, then play
//
// Game flow: Idle -> Appearing (balls appear over up to
// PuzzleModeMaxSecondsBeforeShowingBall) -> Playing -> Solving (the scene
// settles) -> Solved (fanfare, "OnGameWon" once settled again); Playing ->
// Failed on a miss ("OnShotMiss") or when the shots run out. Main thread
// only (the constructor may run on a loader thread).

#include <memory>

#include "engine/core/StateMachine.h"
#include "engine/core/console/GameVar.h"
#include "game/scenes/SceneWithTrains.h"

namespace tesk {

class PuzzleAmmoQueue;
class PuzzleLevelData;
class ShooterAmmo;
class ShooterAmmoSelectionStrategy;
class AmmoSelectionContext;

extern GameVarStreamableType<double> PuzzleMinSecondsBetweenLoads;
extern GameVarStreamableType<float> PuzzleModeMinSecondsBeforeShowingBall;
extern GameVarStreamableType<float> PuzzleModeMaxSecondsBeforeShowingBall;

class ScenePuzzle : public SceneWithTrains {
 public:
  enum State { kIdle, kAppearing, kPlaying, kFailed, kSolving, kSolved, kStates };
  enum Event { kStartGame, kBallsShown, kPuzzleSolved, kSolveSettled, kPuzzleFailed, kEvents };

  ScenePuzzle(PuzzleLevelData* levelData, GameCampaignBehavior* behaviour);
  ~ScenePuzzle() override;

  void Load(LevelData& levelData) override;
  void StartGame() override;
  const char* GetModeName() const override { return "Puzzle"; }
  std::string GetHudScreenName() const override { return "Puzzle_Hud"; }
  std::string GetLevelIntroScreenName() const override { return "Puzzle_LevelIntro"; }
  void Update(double previous, double now) override;

  void SpawnPendingTrackTracer() override {}
  void OnLastTrainCleared(SceneTrain&) override {}
  void OnTrainCleared(const Vector2& position, float remaining, Players player) override;
  bool GetTrainsRemaining() const override { return false; }
  bool UsesDangerZone() const override { return false; }

  // The next shot of the queue, now the caller's; null when none is left.
  std::unique_ptr<ShooterAmmo> PopFrontAmmo();
  bool HasWildAmmo() const;
  bool HasColorReplacerAmmo() const;
  int GetLevelAmmoCount() const;
  int GetRemainingAmmoCount() const;
  // No shot held, queued or in flight, and every train settled.
  bool IsOutOfAmmo() const;

  int GetFlowState() const { return m_flow.GetCurrentState(); }
  PuzzleAmmoQueue* GetAmmoQueue() const { return m_queue; }
  int GetLoadsDone() const { return m_loadsDone; }

 private:
  void SendFlowEvent(int event) { m_flow.HandleEvent(event, this); }
  void OnBallsAppear();
  void Appearing_Update();
  void Playing_Update();
  void Solving_Update();
  void OnPuzzleSolved();
  void Solved_Update();
  void OnPuzzleFailed();
  void OnShotMiss(const NamedParams& params);

  PuzzleAmmoQueue* m_queue = nullptr;  // owned by the scene's objects
  PuzzleLevelData* m_level;
  int m_loadsDone = 0;
  double m_secondsSinceLastLoad = 0.0;
  bool m_wonReported = false;
  std::unique_ptr<AmmoSelectionContext> m_ammoContext;
  std::unique_ptr<ShooterAmmoSelectionStrategy> m_ammoStrategy;
  StateMachine<ScenePuzzle, kStates, kEvents> m_flow;
};

}  // namespace tesk
