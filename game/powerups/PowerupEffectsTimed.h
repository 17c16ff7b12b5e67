#pragma once
// The timed powerup effects: each runs for its duration, switches its
// behaviour on in its constructor and off in its destructor when it is the
// last live effect of its kind (PowerupEffect.h).
//
//   Reverse           the trains run backwards ("SetTrackReverse")
//   Slow, Stop        the trains run slower or stand ("SetTrackSpeedModifier");
//                     both share the track's one speed factor
//   SpeedShot         the player's shots fly faster ("SetShooterSpeedModifier")
//   MatchHighlighter  balls the held ball would complete are marked
//   Net               the player's catch area is widened ("SetShooterNetEffect")
//
// Reverse, Slow and Stop end early on "OnAllTrainsOffStart" (every train
// is back before its track's start). SpeedShot and Net count their live
// effects per player, so each player's faster shots and net switch on and
// off for that player alone.
//
//   scene.AddObject(std::make_unique<PowerupEffectReverse>(8.0f, PLAYER_1));

#include "game/powerups/PowerupEffect.h"

namespace tesk {

class NamedParams;

class PowerupEffectReverse : public PowerupEffect {
 public:
  PowerupEffectReverse(float duration, Players player);
  ~PowerupEffectReverse() override;
  void OnAllTrainsOffStart(const NamedParams& params);
  static int GetLiveCount() { return s_live.Total(); }

 private:
  static PowerupLiveCount s_live;
};

class PowerupEffectSlow : public PowerupEffect {
 public:
  PowerupEffectSlow(float duration, float speedModifier, Players player);
  ~PowerupEffectSlow() override;
  void OnAllTrainsOffStart(const NamedParams& params);
  float GetSpeedModifier() const { return m_speedModifier; }
  static int GetLiveCount() { return s_live.Total(); }

 private:
  static PowerupLiveCount s_live;
  float m_speedModifier;
};

class PowerupEffectStop : public PowerupEffect {
 public:
  PowerupEffectStop(float duration, Players player);
  ~PowerupEffectStop() override;
  void OnAllTrainsOffStart(const NamedParams& params);
  static int GetLiveCount() { return s_live.Total(); }

 private:
  static PowerupLiveCount s_live;
};

class PowerupEffectSpeedShot : public PowerupEffect {
 public:
  PowerupEffectSpeedShot(float duration, float speedModifier, Players player);
  ~PowerupEffectSpeedShot() override;
  float GetSpeedModifier() const { return m_speedModifier; }
  static int GetLiveCount(Players player) { return s_live.Of(player); }

 private:
  static PowerupLiveCount s_live;
  float m_speedModifier;
};

class PowerupEffectMatchHighlighter : public PowerupEffect {
 public:
  PowerupEffectMatchHighlighter(float duration, Players player);
  ~PowerupEffectMatchHighlighter() override;
  // Counts down and lets the next ammunition change refresh the marks.
  void Update(double step) override;
  // "OnPrimaryAmmoReplaced": marks for the new held ball, at most once
  // between two updates however many highlighters run.
  void Refresh(const NamedParams& params);
  // "RefreshPotentialMatchHighlighting": a train changed; the shooters mark
  // again for their held balls.
  void RefreshPotentialMatchHighlighting(const NamedParams& params);
  static int GetLiveCount() { return s_live.Total(); }

 private:
  static PowerupLiveCount s_live;
  static int s_refreshedThisFrame;
};

class PowerupEffectNet : public PowerupEffect {
 public:
  // The sound that loops while a net is out.
  static constexpr const char* kSound = "NetPowerupActive";

  PowerupEffectNet(float duration, Players player);
  ~PowerupEffectNet() override;
  static int GetLiveCount(Players player) { return s_live.Of(player); }

 private:
  static PowerupLiveCount s_live;
};

}  // namespace tesk
