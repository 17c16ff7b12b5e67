#pragma once
// SceneBattle: the battle mode, a tug of war between the player (bottom
// shooter) and the computer (top shooter, driven by the controller the level
// session attaches). A treasure holder (a TrainWedge) stands halfway along
// the track; the player's trains enter at the far end running backward, the
// computer's at the start running forward, and both push the holder. A side
// left without ordinary balls gets a new train at once; every match sends
// the side that made it a replacement train of the matched balls less one;
// every so many matches earn a force ball at the head of that side's train,
// and the side holding more force balls leads (holder animation, coloured
// effect, looping tracer). Too many force balls on both sides blow up. The
// player wins by pushing the holder off the start, loses when it is pushed
// past the end. No powerups spawn while a battle scene exists.
//
//   Scene* scene = battleLevel.CreateScene(behaviour);   // a SceneBattle
//   scene->Load(battleLevel); scene->StartPlaying();
//
// Events handled: "Battle_SpawnEnemyTrain", "Battle_SpawnPlayerTrain"
// ("NumberOfBalls"/"SpawnVelocity" or "Params", see BattleSpawnParams.h),
// "Battle_SpawnTreasureHolder" ("AnimationName"), "Battle_Launch" (all
// three), "OnChainReactionMatch". Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/StateMachine.h"
#include "engine/core/console/GameVar.h"
#include "game/scenes/BattleLevelData.h"
#include "game/scenes/BattleSpawnParams.h"
#include "game/scenes/SceneClassicBase.h"

namespace tesk {

class TrackSection;
class TrainWedge;

// The battle's tuning: matches per force ball and the most force balls (set
// from the level when a battle is built), replacement trains on or off, and
// the registered first and replacement velocities.
extern GameVarStreamableType<int> NumberOfMatchesBeforeForceBallIsSpawned;
extern GameVarStreamableType<int> MaximumNumberOfForceBalls;
extern GameVarBool DisableReplacementTrains;
extern GameVarStreamableType<float> InitialTrainSpawnVelocity;
extern GameVarStreamableType<float> ReplacementTrainSpawnVelocity;

class SceneBattle : public SceneClassicBase {
 public:
  enum EndState { kEndCalming, kEndStepping, kEndSettling, kEndFanfare };

  // One train still to send: its balls, velocity and side.
  struct ReplacementOrder {
    int count;
    float velocity;
    Players player;
  };

  SceneBattle(BattleLevelData* levelData, GameCampaignBehavior* behaviour, bool thiefBattle,
              std::string thiefName);
  ~SceneBattle() override;

  bool IsBattle() const override { return true; }
  void Load(LevelData& levelData) override;
  void StartGame() override;
  const char* GetModeName() const override { return "Battle"; }
  std::string GetHudScreenName() const override { return "Battle_Hud"; }
  std::string GetLevelIntroScreenName() const override;
  void Update(double previous, double now) override;
  void UpdateVisuals() override;
  bool IsAnyTrainInDanger() const override;
  void OnLastTrainCleared(SceneTrain&) override {}
  bool GetTrainsRemaining() const override { return true; }
  void UpdateDangerMusic() override;
  std::vector<std::string> GetAllowableTreasureFlavors() const override;
  void OnVictory() override { TallyStats(); }
  bool IsReadyToFinish() const override { return m_readyToFinish; }
  void OnDefeat() override {}
  bool IsGameWon() const override;
  // The battle is won by pushing the treasure holders home: "DestroyTrains"
  // puts them off the start of the track.
  void OnTrainsDestroyedByCommand() override;
  bool IsGameLost() const override;
  void SpawnTrain(int a, int b, int c) override { SpawnBattleTrain(static_cast<Players>(a), b, 0.0f, c); }
  double GetMinSecondsBeforeNextTrain() const override { return 0.0; }
  bool CanSpawnTrain(int) const override { return false; }
  void UpdateTrainSpawning(double step) override;
  void StartLevel() override;
  void UpdateStarting() override;

  virtual void SpawnBattleTrain(Players player, int direction, float velocity, int count);
  virtual void OnWonBattle();
  virtual void UpdateFinish();

  // The leader of the tug of war (0 none, 1 the player, 2 the computer),
  // game-wide and shared with the trains' physics.
  static int GetLeader();
  static void SetLeader(int leader);

  int GetPlayerForceBalls() const { return m_playerForceBalls; }
  int GetOpponentForceBalls() const { return m_opponentForceBalls; }
  const std::vector<ReplacementOrder>& GetReplacementOrders() const { return m_orders; }
  const std::vector<Players>& GetPendingForceBalls() const { return m_pendingForceBalls; }
  const std::vector<std::unique_ptr<TrainWedge>>& GetHolders() const { return m_holders; }
  int GetEndState() const { return m_end.GetCurrentState(); }
  bool IsTallied() const { return m_tallied; }
  // The level's spawn defaults: balls and first velocity.
  BattleSpawnRequest GetSpawnDefaults() const;

  // Event handlers (public for the level's scripts and the tests).
  void OnSpawnEnemyTrain(const NamedParams& params);
  void OnSpawnPlayerTrain(const NamedParams& params);
  void OnSpawnTreasureHolder(const NamedParams& params);
  void OnLaunch(const NamedParams& params);
  void OnBattleMatch(const NamedParams& params);

 protected:
  void SpawnForceBall();
  void UpdateTugOfWar();
  void TallyStats();

 private:
  bool UsesProgression() const;
  // The first starting section of the track (null when it has none).
  TrackSection* FindHolderSection() const;
  int LevelNumSpheres() const;
  float LevelInitialVelocity() const;
  float LevelReplacementVelocity() const;
  void HandleReplacementOrders();
  void EndCalm_Update();
  void EndStep_Update() { m_end.HandleEvent(0, this); }
  void EndFanfare_Entry() { OnWonBattle(); }
  void EndFanfare_Update() { UpdateFinish(); }

  BattleLevelData* m_level;
  int m_opponentForceBalls = 0;
  int m_playerForceBalls = 0;
  bool m_tallied = false;
  bool m_readyToFinish = false;
  bool m_finishLatched = false;
  bool m_thiefBattle;
  std::string m_thiefName;
  std::vector<ReplacementOrder> m_orders;
  std::vector<Players> m_pendingForceBalls;
  // The treasure holders, owned here; the train scene's wedge list names them.
  std::vector<std::unique_ptr<TrainWedge>> m_holders;
  std::unique_ptr<SceneAmmoStrategy> m_battleAmmo;
  double m_secondsSinceSpawn = 0.0;
  bool m_spheresRollPlaying = false;
  StateMachine<SceneBattle, 4, 1> m_end;
};

}  // namespace tesk
