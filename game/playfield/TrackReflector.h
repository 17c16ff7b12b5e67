#pragma once
// TrackReflector: a fixed mirror segment on the playfield that bounces
// shots. The track file's "Reflectors" block gives each a name and two end
// points; the Track owns them. The scene tests shots against GetSegment(),
// turns a shot through a right angle by the lean flag and calls Hit(); it
// fires "SpawnReflectors" when play begins, which makes every reflector
// appear (spawn animation and sound), then idle; each hit plays the hit
// animation and the sound "ReflectorBounce".
//
// States: 0 not shown yet, 1 idle, 2 hit, 3 appearing. Events: 0 appear,
// 1 appearing finished, 2 hit, 3 hit finished.

#include <memory>
#include <string>

#include "engine/core/StateMachine.h"
#include "engine/core/math/Vector2.h"

namespace tesk {

class PlayfieldAnimSequence;
class RenderQueue;
class PlatformRenderer;

class TrackReflector {
 public:
  // The start point is the end with the greater y ("to" on a tie).
  TrackReflector(std::string name, const Vector2& from, const Vector2& to);
  ~TrackReflector();
  TrackReflector(const TrackReflector&) = delete;
  TrackReflector& operator=(const TrackReflector&) = delete;

  // One instance of an animation sequence: its time and playing flag.
  struct Anim {
    const PlayfieldAnimSequence* sequence = nullptr;
    double time = 0.0;
    bool playing = false;
  };

  struct Segment {
    float startX, startY, vectorX, vectorY;
  };

  // Per frame: advances the shown animation by the frame time, clears the
  // targeted flag and runs the current state's update.
  void Update(float frameTime);
  void Hit();
  void SetTargeted(bool targeted) { m_targeted = targeted; }
  bool IsTargeted() const { return m_targeted; }
  Segment GetSegment() const { return {m_start.x, m_start.y, m_vector.x, m_vector.y}; }
  // Handler of "SpawnReflectors".
  void SpawnReflectors();

  void Draw(RenderQueue& queue) const;
  // What the render command runs: the current frame stretched on the anchor.
  void DrawFrame(PlatformRenderer* renderer = nullptr) const;
  void DrawDebug(PlatformRenderer* renderer = nullptr) const;

  int GetState() const { return m_machine.GetCurrentState(); }
  const Anim* GetCurrentAnim() const { return m_current; }
  Anim* GetSpawnAnim() { return m_spawn.get(); }
  Anim* GetIdleAnim() { return m_idle.get(); }
  Anim* GetHitAnim() { return m_hit.get(); }
  const Vector2& GetStart() const { return m_start; }
  const Vector2& GetVector() const { return m_vector; }
  int GetLean() const { return m_lean; }
  const Vector2& GetAnchor() const { return m_anchor; }
  const Vector2& GetScale() const { return m_scale; }
  const std::string& GetName() const { return m_name; }

 private:
  enum { kHidden, kIdle, kHitState, kAppearing, kStates };
  enum { kAppear, kAppearDone, kHitEvent, kHitDone, kEvents };

  void Restart(Anim* anim);
  void OnAppear();
  void OnAppearDone();
  void OnHit();
  void OnHitDone();
  void UpdateAppearing();
  void UpdateHit();

  std::unique_ptr<Anim> m_spawn;
  std::unique_ptr<Anim> m_idle;
  std::unique_ptr<Anim> m_hit;
  Anim* m_current = nullptr;
  Vector2 m_anchor;
  Vector2 m_scale;
  Vector2 m_start;
  Vector2 m_vector;
  int m_lean = 0;
  std::string m_name;
  bool m_targeted = false;
  StateMachine<TrackReflector, kStates, kEvents> m_machine{kHidden, "<<Not Set>>"};

  struct Connection;
  std::unique_ptr<Connection> m_connection;
};

}  // namespace tesk
