#pragma once
// SceneWithTrains: the scene of every game mode with a track. On top of the
// scene base it holds the map's track, the trains on it (owned, in the
// order they entered), the first player's aim indicator and the danger
// state. Once a frame it moves the shots (they bounce off reflectors and
// insert into trains, SceneProjectiles.cpp), updates the trains, removes
// cleared ones, merges trains that touch, raises "OnDangerZoneOccupied" /
// "OnDangerZoneClear" and drives the warning heartbeat; the battle's
// wedges ride between the trains, pushed back and forth by their leads:
//
//   class SceneClassicBase : public SceneWithTrains { ... };
//   scene->Load(level);            // takes the track, makes the aim indicator
//   scene->AddTrain(std::move(train));
//
// Modes supply the pure hooks: what a cleared train leaves, what happens
// when the last one goes, whether trains are still to come. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "game/scenes/Scene.h"
#include "game/scenes/SceneTrainLinks.h"

namespace tesk {

class GamePieceFlavor;
class Track;
class TrackReflector;
class TrackTracer;
class TrainWedge;

// Plays, stops and re-pitches named sounds of the scenes (through the
// sound system's "PlaySound" / "StopSound" events; the pitch through the
// installed setter).
void PlaySceneSound(const std::string& name);
void StopSceneSound(const std::string& name);
void SetSceneSoundFrequencyScale(const std::string& name, float scale);
void SetSceneSoundFrequencySetter(std::function<void(const std::string&, float)> setter);

class SceneWithTrains : public Scene {
 public:
  // The most bounces one aim trace follows; reflectors facing each other
  // cannot hang a frame.
  static constexpr int kMaxAimBounces = 16;

  SceneWithTrains(LevelData* levelData, GameCampaignBehavior* behaviour);
  ~SceneWithTrains() override;

  void Load(LevelData& levelData) override;
  bool HasReflectors() const override;
  void Update(double previous, double now) override;
  void EnqueueDraw(RenderQueue& queue) override;
  void UpdateVisuals() override;

  // --- the modes' hooks --------------------------------------------------------
  virtual void SpawnPendingTrackTracer() {}
  virtual bool IsAnyTrainInDanger() const;
  bool HasTrack() const override { return m_track != nullptr; }
  bool AreTrainsInDanger() const override { return IsAnyTrainInDanger(); }
  virtual void OnLastTrainCleared(SceneTrain& train) = 0;
  virtual void OnTrainCleared(const Vector2& position, float remaining, Players player) = 0;
  virtual bool GetTrainsRemaining() const = 0;
  virtual bool CanRemoveTrain(const SceneTrain& train) const { return true; }
  virtual bool UsesDangerZone() const { return true; }
  virtual void UpdateDangerMusic();
  // After the developer's "DestroyTrains" has cleared every train: a mode
  // whose level is not won by clearing trains wins it here.
  virtual void OnTrainsDestroyedByCommand() {}

  // --- trains --------------------------------------------------------------------
  void AddTrain(std::unique_ptr<SceneTrain> train);
  const std::vector<std::unique_ptr<SceneTrain>>& GetTrains() const { return m_trains; }
  // The battle's wedges: the scene moves, pushes and draws them; the mode
  // that adds one owns it and takes it out before deleting it.
  void AddWedge(TrainWedge* wedge) {
    if (wedge) m_wedges.push_back(wedge);
  }
  void ClearWedges() { m_wedges.clear(); }
  const std::vector<TrainWedge*>& GetWedges() const { return m_wedges; }
  void DeleteAllTrains() { m_trains.clear(); }
  // Deletes every train `which` answers true for (nothing is raised).
  void DeleteTrainsWhere(const std::function<bool(const SceneTrain&)>& which) {
    std::erase_if(m_trains, [&which](const auto& train) { return !train || which(*train); });
  }
  Track* GetTrack() const { return m_track; }
  // Tests and tools give a track without a map.
  void SetTrack(Track* track) { m_track = track; }
  void PlaySpheresRoll();
  void StopSpheresRoll();
  bool IsFinalMatch(int balls) const;
  void SetTrainHighlights(Players player, bool on, double seconds);
  bool IsDangerZoneOccupied() const { return m_dangerZoneOccupied; }
  TrackTracer* GetActiveTracer() const { return m_activeTracer; }
  // The heartbeat pitch last set (1 when none was).
  float GetHeartbeatScale() const { return m_heartbeatScale; }

  // --- shots (SceneProjectiles.cpp) ----------------------------------------------
  void MoveProjectiles(double step);
  SceneTrain* FindTrainHit(const SceneTrainPiece*& piece, const SceneShot& shot, float& step,
                           Players player) const;
  TrackReflector* FindReflectorHit(const SceneShot& shot, float& step) const;
  GameObjectCollideable* FindShootableObjectHit(const SceneShot& shot, float& step) const;
  bool BounceOffReflector(SceneShot& shot, const TrackReflector& reflector) const;
  void DeflectOffEnemyShooter(SceneShot& shot, const SceneShooter& opponent) const;
  void OnColorReplacerHit(SceneShot& shot, SceneTrain& train, const SceneTrainPiece& piece);
  void UpdateTargetingIndicator(Players player);
  SceneTargeting* GetTargetingIndicator() const { return m_targeting.get(); }

  // --- what the powerups do to the trains (ScenePowerupHandlers.cpp) ------------
  // The trains of a player: those whose player is exactly that one, every
  // train for PLAYER_NONE where a handler says so.
  int DestroyBallsInRect(const Vector2& mins, const Vector2& maxs, const std::string& effectName, bool report,
                         Players player);
  // A vertical strip `width` wide centred on `centre`, from the top down to 600.
  int DestroyBallsInStrip(const Vector2& centre, float width, Players player);
  int DestroyBallsNearPoint(const Vector2& origin, float radius, Players player);
  void RecolorBallsNearPoint(const Vector2& origin, const GamePieceFlavor& flavor, float radius, Players player);
  // The first `count` trains of the list that belong to the player (every
  // one of them for PLAYER_NONE) lose their balls of the flavour.
  void DestroyBallsOfFlavorInTrains(const GamePieceFlavor& flavor, int count, Players player);
  // The first `count` trains of the list that belong exactly to the player
  // regroup their balls by colour.
  void SortBallsInTrains(int count, Players player);
  // The balls of all trains (each train's pieces but its pusher).
  int CountBalls() const;

  void OnCatchPowerupColorBomb(const NamedParams& params);
  void OnCatchPowerupColorSort(const NamedParams& params);
  void OnShootPowerupLightningBolt(const NamedParams& params);
  void OnPowerupFireballHit(const NamedParams& params);
  void OnPowerupColorCloudHit(const NamedParams& params);
  void OnSandstormUpdate(const NamedParams& params);
  void OnCatchPowerupTrainBlocker(const NamedParams& params);
  void OnPowerupTrainBlockerExpire(const NamedParams& params);
  void OnDestroyForceBalls(const NamedParams& params);
  void OnDestroyBallsInRect(const NamedParams& params);

 protected:
  const std::string& GetTracerName() const { return m_tracerName; }
  bool IsTracerPending() const { return m_tracerPending; }
  void ClearTracerPending() { m_tracerPending = false; }
  bool IsTracerLooping() const { return m_tracerLooping; }
  bool IsTracerReversed() const { return m_tracerReversed; }
  // Starts a tracer along the track (none without a track); it joins the
  // objects and is the active tracer until it reports itself finished.
  void StartTrackTracer(const std::string& effectName, bool backward);
  void RemoveClearedTrains();
  // Deletes every train that has left the track entirely (nothing is
  // reported for them); answers how many went.
  int DeleteExitedTrains();
  void UpdateWedgeContacts();
  void MergeTouchingTrains();
  void CheckDangerZone();
  void UpdateForceBallHighlight();
  // The opponent hit test of the two-player game; moves the shot to the
  // edge it crossed.
  bool TestOpponentHit(SceneShot& shot, const SceneShooter& opponent, bool opponentAtBottom) const;

 private:
  void SubscribeTrainEvents();
  void SubscribePowerupEvents();
  void OnChainReactionMatch(const NamedParams& params);
  void OnDangerZoneOccupied(const NamedParams& params);
  void OnDangerZoneClear(const NamedParams& params);
  void OnGameLostBeginHeartbeat(const NamedParams& params);
  void OnSpawnTrackTracer(const NamedParams& params);
  void OnStopTrackTracer(const NamedParams& params);

  Track* m_track = nullptr;
  std::vector<std::unique_ptr<SceneTrain>> m_trains;
  std::vector<TrainWedge*> m_wedges;
  TrackTracer* m_activeTracer = nullptr;
  std::string m_tracerName = "tracer";
  bool m_tracerPending = false;
  bool m_tracerLooping = false;
  bool m_tracerReversed = false;
  std::unique_ptr<SceneTargeting> m_targeting;
  bool m_dangerZoneOccupied = false;
  float m_heartbeatScale = 1.0f;
};

// The "DestroyTrains" flag: set by the console command, consumed by the next
// train scene's frame.
void RequestDestroyAllTrains();

}  // namespace tesk
