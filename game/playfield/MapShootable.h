#pragma once
// MapShootable: a bonus object that shows up at one of the map's spawn
// points and can be shot — the golden scarab and the shootable artifact
// (drawn as a treasure chest). It waits invisible for a moment, fades in,
// stays for a random time and fades out, unless a shot, a lightning strip
// or an explosion reaches it first: a hit posts "OnShotGoldenScarab" or
// "OnShotArtifact" (the scene pays for it), plays the explosion and ends
// the object. A game that ends makes it fade out from where it is.
//
//   PlaceableDefinition d;
//   d.anim = anims->CreateAnimInstance("golden_scarab_01_idle", nullptr);
//   d.position = spawnPoint;
//   scene.AddCollideable(std::make_unique<GoldenScarab>(d));
//
// The object reports finished only once it was hit or has faded out; it
// is never finished before its first update. Main thread only.

#include <string>

#include "engine/core/StateMachine.h"
#include "engine/core/console/GameVar.h"
#include "game/playfield/Placeable.h"

namespace tesk {

class NamedParams;

extern GameVarStreamableType<float> CanopicJarSpawnWaitTimeUntilFadingIn;
extern GameVarStreamableType<float> CanopicJarMinTimeLasts;
extern GameVarStreamableType<float> CanopicJarMaxTimeLasts;
extern GameVarStreamableType<float> CanopicJarFadeInTime;
extern GameVarStreamableType<float> CanopicJarFadeOutTime;

class MapShootable : public Placeable {
 public:
  enum State { kNew, kWaiting, kFadingIn, kVisible, kFadingOut };
  enum Event { kBegin, kWaitOver, kFadeInComplete, kVisibleTimeOver, kGameOver };

  explicit MapShootable(const PlaceableDefinition& definition);
  ~MapShootable() override;

  bool IsFinished() const override { return m_timer <= 0.0; }
  void UpdateActions(double step) override;

  // A hit of player p: false when the object is finished already or
  // belongs to the other player; else ends it, posts its event, plays the
  // explosion and answers true.
  bool HitBy(Players player);
  // The level ended ("OnGameWonBegin", "OnGameLostBegin").
  void OnGameEnd(const NamedParams& params);

  int GetState() const { return m_machine.GetCurrentState(); }
  double GetTimer() const { return m_timer; }
  int GetAlpha() const { return m_definition.tint.a; }

  virtual double GetSpawnWaitTime() const = 0;
  virtual double GetVisibleTime() const = 0;
  virtual double GetFadeInTime() const = 0;
  virtual double GetFadeOutTime() const = 0;
  virtual void OnFadeInStarted() = 0;
  virtual void OnFadeOutStarted() = 0;

 protected:
  // The event a hit posts.
  virtual const char* GetShotEventName() const = 0;
  // The common set-up of both kinds: spawn sound, spawn effect, two discs.
  void SetUpKind(const char* spawnSound);

 private:
  void Waiting_Enter();
  void FadingIn_Enter();
  void FadingOut_Enter();
  void New_Update();
  void Waiting_Update();
  void FadingIn_Update();
  void Visible_Update();
  void FadingOut_Update();
  void SetAlphaFromFraction();

  // Seconds left while waiting or visible, the fade rate while fading, 0
  // once finished. Above 0 from construction (the spawn wait is set on
  // the first update), so a new object is not removed unseen.
  double m_timer;
  double m_alphaFraction = 0.0;
  double m_frameSeconds = 0.0;
  StateMachine<MapShootable, 5, 5> m_machine;
};

// The kinds share their timing, effects and explosion sound; only the
// spawn sound and the posted event differ.
class MapShootableKind : public MapShootable {
 public:
  using MapShootable::MapShootable;
  bool IsAimTarget() const override { return true; }
  bool IsShootable() const override { return true; }
  bool OnHitByProjectile(const GameObject& shot) override { return HitBy(shot.GetPlayer()); }
  bool OnHitByLightning(Players player) override { return HitBy(player); }
  bool OnHitByExplosion(Players player) override { return HitBy(player); }
  double GetSpawnWaitTime() const override;
  double GetVisibleTime() const override;
  double GetFadeInTime() const override;
  double GetFadeOutTime() const override;
  void OnFadeInStarted() override;
  void OnFadeOutStarted() override;
};

class GoldenScarab : public MapShootableKind {
 public:
  explicit GoldenScarab(const PlaceableDefinition& definition);

 protected:
  const char* GetShotEventName() const override { return "OnShotGoldenScarab"; }
};

class ShootableArtifact : public MapShootableKind {
 public:
  explicit ShootableArtifact(const PlaceableDefinition& definition);

 protected:
  const char* GetShotEventName() const override { return "OnShotArtifact"; }
};

}  // namespace tesk
