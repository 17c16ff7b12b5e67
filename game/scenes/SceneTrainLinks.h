#pragma once
// What the train scenes see of trains, the aim indicator and the map's
// mushrooms: the interfaces the scenes call, named after the classes behind
// them (Train, TargetingIndicator, Mushroom). The game installs the makers
// of the real ones at start-up (InstallLevelTrainMaker,
// InstallSceneTargetingIndicator, InstallLevelMushrooms); tests install
// fakes:
//
//   GetSceneTrainLinks().makeTrain = [](Track* track, const TrainSpawnSettings& s, bool last) {...};
//
// Without a train maker no train enters; without a track (a level without
// a map) the scene still runs (no reflectors, no danger distance).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "game/playfield/Players.h"

namespace tesk {

class GameObject;
class GameObjectCollideable;
class GamePieceFlavor;
class Scene;
class SceneAmmoStrategy;
class RenderQueue;
class SceneShooter;
class SceneShot;
class Track;
class TrackPosition;
class TrainWedge;
struct TrainSpawnSettings;
struct SurvivalTrainSettings;

// A piece of a train as the scenes see it.
struct SceneTrainPiece {
  Vector2 position;
  // The piece's stored size (the aim reticle is sized by it).
  float size = 16.0f;
  // Distance within its track segment; negative before the track's start.
  float segmentDistance = 0.0f;
};

// One train on the track (Train).
class SceneTrain {
 public:
  virtual ~SceneTrain() = default;
  virtual void Update(float seconds) = 0;
  // Pieces, the pusher included: a train of one piece or none is cleared.
  virtual int GetNumPieces() const = 0;
  virtual Players GetPlayer() const = 0;
  // -1 or +1.
  virtual int GetFacing() const = 0;
  // The piece the shot's circle touches first within step x velocity,
  // shortening step to that moment; null for none.
  virtual const SceneTrainPiece* EvaluateShot(const SceneShot& shot, float& step) = 0;
  // Inserts a ball shot at the struck piece (raises the match events).
  virtual void InsertShotBall(const SceneShot& shot, const SceneTrainPiece& struck) = 0;
  // The flavour a colour replacer that struck the piece replaces: the
  // piece's own, or for a pusher the piece's in front of it; false when
  // there is none.
  virtual bool GetStruckFlavor(const SceneTrainPiece& struck, GamePieceFlavor& flavor) const { return false; }
  // Gives every ball matching `from` (wild balls match every flavour) the
  // flavour `to`, with the effect "Color_Replacer_Hit" on each.
  virtual void ReplaceBallFlavor(const GamePieceFlavor& from, const GamePieceFlavor& to) {}
  // 1: this train takes `other` over, 2: `other` takes this one over, other
  // answers: apart. `gap` receives the gap.
  virtual int GetGapToTrain(const SceneTrain& other, float& gap) const = 0;
  virtual void MergeTrain(SceneTrain& other, float gap) = 0;
  virtual bool IsLeadPieceInDanger() const = 0;
  // Track distance from the lead piece to the end; negative or the largest
  // float when it cannot be computed.
  virtual float GetLeadDistanceToEnd() const = 0;
  virtual bool IsTailPieceInSpawnRestrictiveSection() const = 0;
  // Track distance of the last piece from the track's start (far in unless
  // overridden).
  virtual float GetTailDistanceFromStart() const { return 1.0e30f; }
  virtual bool HasReachedTrackEnd() const = 0;
  virtual bool HasUnsettledPieces() const = 0;
  virtual bool HasFullyExitedTrack() const = 0;
  virtual bool IsLeadPieceBeforeTrackStart() const = 0;
  // Set for every train at creation; the battle scene clears it.
  virtual bool CanLose() const { return true; }
  // The position of the last piece and the fraction of the starting
  // distance still ahead of it; plays "CollapseScarab".
  virtual Vector2 CollapseAfterScarab(float& remaining) = 0;
  // Takes the last piece out (null for an empty train).
  virtual std::unique_ptr<GameObject> PopLastPiece() = 0;
  // The lead piece's place, that place advanced to the end of the track,
  // and the fraction of the starting distance ahead of the lead piece;
  // false when the train has no lead.
  virtual bool GetLeadPositionAhead(TrackPosition& lead, TrackPosition& end, float& fraction) = 0;
  virtual int DestroyBallsNearPoint(const Vector2& point, float radius) { return 0; }

  // --- what the powerups do to a train; the defaults do nothing ----------------
  // The balls whose extent overlaps the rectangle go with the named burst
  // (the train's own when empty); `report` counts them for points and
  // statistics. Answers how many went.
  virtual int DestroyBallsInRect(const Vector2& mins, const Vector2& maxs, const std::string& effectName,
                                 bool report) {
    return 0;
  }
  virtual void DestroyBallsOfFlavor(const GamePieceFlavor& flavor) {}
  virtual void SortBallsByColor() {}
  // The player's balls whose centre lies strictly within the radius take
  // the flavour.
  virtual void RecolorBallsNearPoint(const GamePieceFlavor& flavor, const Vector2& point, float radius,
                                     Players player) {}
  virtual bool IsLeadForceBall() const { return false; }
  virtual void DestroyFrontPieces(int count) {}
  virtual void SetHighlights(bool on, double seconds) {}
  virtual void EnqueueDrawPieces(RenderQueue& queue) {}
  virtual void DrawDebug() {}

  // --- the battle's holder and force balls; a train without a lead (and the
  // defaults) takes no part ----------------------------------------------------
  // The lead's place and its reach along the track (units); false without a lead.
  virtual bool GetLeadContact(TrackPosition& position, float& reach) const { return false; }
  // Pushes the lead segment back by a signed track distance.
  virtual void PushLeadSegmentBack(float distance) {}
  // The lead segment and the wedge share momentum (TrainWedge::PushSegment).
  virtual void PushWedge(TrainWedge& wedge) {}
  // Set when the train is to break up; each frame then crushes its balls.
  virtual bool IsBreakingUp() const { return false; }
  // Destroys every ball; some leave a coin through `spawnCoin`.
  virtual void CrushBalls(const std::function<void(const Vector2&, Players)>& spawnCoin) {}
  virtual int CountForceBalls() const { return 0; }
  // Whether some piece is neither a pusher nor a force ball.
  virtual bool HasOrdinaryBall() const { return GetNumPieces() > 1; }
  virtual void SetForceBallEffectsActive(bool active) {}
  // Inserts a force ball of the player beside the lead piece, made at the
  // lead's place advanced by `ahead`; false without a lead.
  virtual bool InsertForceBall(Players player, float ahead) { return false; }
  virtual void SetAllPieceVelocities(float velocity) {}
  // Clears the behaviour flags set at creation (the loss flag among them).
  virtual void ClearBehaviourFlags() {}
};

// The aim indicator of the first player's shooter (TargetingIndicator).
// This plain form keeps what the scene gives it; the shooter module's
// indicator draws it.
class SceneTargeting {
 public:
  struct PathPoint {
    Vector2 position;
    float angle;
    bool clockwise;
  };
  virtual ~SceneTargeting() = default;
  virtual void ClearPath() { m_path.clear(); }
  virtual void AddPathPoint(const Vector2& position, float angle, bool clockwise) {
    m_path.push_back({position, angle, clockwise});
  }
  // The first point; x below 0 when there is none.
  Vector2 GetFirstPathPoint() const { return m_path.empty() ? Vector2(-1, -1) : m_path[0].position; }
  const std::vector<PathPoint>& GetPath() const { return m_path; }
  virtual void SetOrigin(const Vector2& origin) { m_origin = origin; }
  virtual void SetReticleSize(float size) { m_reticleSize = size; }
  virtual void SetTraceLength(float angle) { m_angle = angle; }
  virtual void Update(double step) {}
  virtual void CheckAmmoChanged(double step) {}
  // Immediate drawing, once a frame after the play field.
  virtual void Draw() {}
  const Vector2& GetOrigin() const { return m_origin; }
  float GetReticleSize() const { return m_reticleSize; }
  float GetAngle() const { return m_angle; }

 private:
  std::vector<PathPoint> m_path;
  Vector2 m_origin{-1, -1};
  float m_reticleSize = 1.0f;
  float m_angle = 0.0f;
};

// A breakable mushroom of the centipede maps (Mushroom).
class SceneMushroom {
 public:
  virtual ~SceneMushroom() = default;
  // Place along the track, from 1.
  virtual int GetPlace() const = 0;
  // Nothing waits on it and it is idle or broken.
  virtual bool IsAvailable() const = 0;
  virtual void Spawn() = 0;
  // Fires "OnBreakMushroom" with "Mushroom".
  virtual void Break() = 0;
  // What "OnBreakMushroom" names as its "Mushroom" (the playfield's object).
  virtual const void* GetKey() const { return this; }
  void SetDrawWeight(int weight) { m_drawWeight = weight; }
  int GetDrawWeight() const { return m_drawWeight; }

 private:
  int m_drawWeight = 0;
};

struct SceneTrainLinks {
  // A new train at the track's next starting section.
  std::function<std::unique_ptr<SceneTrain>(Track* track, const TrainSpawnSettings& settings,
                                            bool finalTrain)>
      makeTrain;
  // A battle train of `count` balls for a side: facing -1 enters at the far
  // end of the track, +1 at the next starting section.
  std::function<std::unique_ptr<SceneTrain>(Track* track, const TrainSpawnSettings& settings, Players player,
                                            int facing, int count)>
      makeBattleTrain;
  // The aim indicator of the first player's shooter (null when the scene
  // has none).
  std::function<std::unique_ptr<SceneTargeting>(SceneShooter* shooter)> makeTargeting;
  // The classic family's ammunition chooser (ClassicShooterAmmoSelectionStrategy).
  std::function<std::unique_ptr<SceneAmmoStrategy>(Scene& scene)> makeClassicAmmoStrategy;
  // The battle's ammunition chooser (BattleAmmoSelectionStrategy).
  std::function<std::unique_ptr<SceneAmmoStrategy>(Scene& scene)> makeBattleAmmoStrategy;
  // The crossing-the-Nile ammunition chooser (NileShooterAmmoSelectionStrategy).
  std::function<std::unique_ptr<SceneAmmoStrategy>(Scene& scene)> makeNileAmmoStrategy;
  // A falling powerup for a matched flavour (Powerups::SpawnPowerupForFlavor), or null;
  // `allowed` (null for any) names the powerups the level may release.
  std::function<std::unique_ptr<GameObjectCollideable>(Scene& scene, const GamePieceFlavor& flavor,
                                                       const Vector2& position, bool danger,
                                                       const std::vector<std::string>* allowed, Players player)>
      spawnPowerupForFlavor;
  // The mushroom a collideable is (a view the scene keeps while the
  // collideable lives), or null.
  std::function<std::unique_ptr<SceneMushroom>(GameObjectCollideable& object)> asMushroom;
  // A survival train: the `trainNumber`-th of the level (1 for the first),
  // its colours unlocked so far and its odds falling with the time played.
  std::function<std::unique_ptr<SceneTrain>(Track* track, const SurvivalTrainSettings& settings, int trainNumber,
                                            double secondsPlayed)>
      makeSurvivalTrain;
};

SceneTrainLinks& GetSceneTrainLinks();

// The powerups' spawning flag, the Powerups subsystem's enabled flag (a
// flag of its own where that does not run): while it is off, matches spawn
// no powerup. The "Powerups" command toggles it; the battle scene switches
// it off for its lifetime.
bool IsPowerupSpawningOn();
void SetPowerupSpawningOn(bool on);

}  // namespace tesk
