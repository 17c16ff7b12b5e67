#pragma once
// SceneCrossingTheNile: the crossing-the-Nile mode. One train matters, the
// win train, a fixed string of balls rolling along its own stretch; the
// river lines around it carry endless streams of trains (each line sends
// the next train once its nearest one has moved the line's spacing). The
// player wins by clearing the win train down to its pusher (eight
// treasures, "CrossingTheNileLevelBeaten", "NEF_AMAZING") and loses when
// the win train has run its course. The intro fills the river lines at ten
// times the speed and winds down to normal once a river train has reached
// the end of the track, or at once when no line can send a train.
//
//   Scene* scene = nileLevel.CreateScene(behaviour);   // this scene
//   scene->Load(nileLevel);      // section speeds, the win train, intro speed
//   scene->StartPlaying();       // Idle -> Intro -> Playing
//
// A win train cleared before play begins wins on the first playing frame.
// Matches count for the chain lamps, powerups (only the level's allowed
// ones) and treasures. Events handled: "OnChainReactionMatch",
// "OnShotNoMatch", "OnShot". Main thread only.

#include <memory>
#include <string>

#include "engine/core/StateMachine.h"
#include "engine/core/console/GameVar.h"
#include "game/scenes/CrossingTheNileLevelData.h"
#include "game/scenes/SceneWithTrains.h"

namespace tesk {

class Train;
class TrackSection;

extern GameVarStreamableType<float> CTNIntroSlowdownRate;
extern GameVarStreamableType<float> TimeBetweenShotsToBeConsideredActivelyPlaying;

class SceneCrossingTheNile : public SceneWithTrains {
 public:
  enum State { kIdle, kIntro, kPlaying, kWon, kLost, kBeaten, kFinishing, kStates };
  enum Event { kStartGame, kIntroDone, kLevelBeaten, kBeatenSettled, kWinTrainLost, kFinishWon, kFinishLost, kEvents };
  // The speed the river lines fill at.
  static constexpr float kIntroSpeed = 10.0f;

  SceneCrossingTheNile(CrossingTheNileLevelData* levelData, GameCampaignBehavior* behaviour);
  ~SceneCrossingTheNile() override;

  // Throws when the win train's section is not on the track.
  void Load(LevelData& levelData) override;
  void StartGame() override;
  const char* GetModeName() const override { return "CrossingTheNile"; }
  std::string GetHudScreenName() const override { return "CrossingTheNile_Hud"; }
  std::string GetLevelIntroScreenName() const override { return "CrossingTheNile_LevelIntro"; }
  void Update(double previous, double now) override;
  void UpdateVisuals() override;
  void GetAimTarget(Vector2& target) const override;
  void SpawnPendingTrackTracer() override {}
  void OnLastTrainCleared(SceneTrain&) override {}
  void OnTrainCleared(const Vector2&, float, Players) override {}
  bool GetTrainsRemaining() const override { return true; }
  bool CanRemoveTrain(const SceneTrain& train) const override { return &train != m_winTrain; }
  bool UsesDangerZone() const override { return true; }

  // --- the mode's steps (public for the tests) --------------------------------
  void SpawnLineTrains();
  // The least tail distance from the start among the trains whose lead is
  // on the line's section or the one after it; the largest float for none.
  float GetLineLeadDistance(const NileTrainLine& line) const;
  void SpawnTrains(const NileTrainLine& line);
  void CheckLevelBeaten();
  void CheckWinTrainLost();

  int GetState() const { return m_flow.GetCurrentState(); }
  SceneTrain* GetWinTrain() const { return m_winTrain; }
  double GetActiveSeconds() const { return m_activeSeconds; }
  int GetMatchCount(Players player) const { return player == PLAYER_2 ? m_matches2 : m_matches1; }
  // Whether the win train was cleared before play began (it wins on the
  // first playing frame).
  bool IsClearedBeforePlay() const { return m_clearedBeforePlay; }

  void OnChainReactionMatch(const NamedParams& params);
  void OnShotNoMatch(const NamedParams& params);
  void OnShot(const NamedParams& params);

 private:
  void Idle_Update();
  void Intro_Update();
  void Playing_Update();
  void Beaten_Update();
  void Finishing_Entry();
  void Finishing_Update();
  void Finishing_Exit();
  void Send(Event event) { m_flow.HandleEvent(event, this); }
  // Whether a river train has reached the end of the track, or no line can
  // send one: the intro may wind down.
  bool AreRiverLinesFilled() const;
  // Whether the section is the line's or lies after it along the next links.
  bool IsOnLine(const TrackSection* section, const NileTrainLine& line) const;
  void DeleteExitedTrains();
  void ForgetWinTrain() { m_winTrain = nullptr; }

  CrossingTheNileLevelData* m_level;
  StateMachine<SceneCrossingTheNile, kStates, kEvents> m_flow;
  SceneTrain* m_winTrain = nullptr;
  int m_matches1 = 0;
  int m_matches2 = 0;
  int m_endEvent = kFinishWon;
  double m_timeOfLastShot = 0.0;
  double m_activeSeconds = 0.0;
  double m_lastStep = 0.0;
  bool m_clearedBeforePlay = false;
  std::unique_ptr<SceneAmmoStrategy> m_ammo;
};

}  // namespace tesk
