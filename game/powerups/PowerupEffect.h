#pragma once
// PowerupEffect: the timed part of a caught powerup. While an effect lives
// it keeps something of the play switched on (reversed or slowed trains,
// faster shots, the wide net, the highlighter, the sandstorm, the train
// blocker); its destructor switches it off again when it is the last live
// effect of its kind. Effects work through named events: they post what the
// track, trains, shooters and scene carry out and listen to the few events
// that end them early. The scene owns them in its object list, updates them
// every frame and deletes them at the start of the frame after they report
// themselves finished:
//
//   scene.AddObject(std::make_unique<PowerupEffectSlow>(10.0f, 0.5f, PLAYER_1));
//
// The kinds are in PowerupEffectsTimed.h, PowerupEffectSandstorm.h and
// PowerupEffectTrainBlocker.h. Main thread only.

#include <functional>
#include <string>

#include "game/playfield/GameObject.h"
#include "game/playfield/Players.h"

namespace tesk {

class PowerupEffect : public GameObject {
 public:
  // Announces the duration ("OnPowerupEffectTimeChange") when it is above
  // 0; each kind sets the remaining time itself.
  PowerupEffect(const std::string& name, double duration);

  void Update(double step) override { m_remaining -= step; }
  // Finished once the time is up (a remaining time that is not a number
  // counts as up).
  bool IsFinished() const override { return !(m_remaining > 0.0); }
  // A running effect holds the end of a level or stage until it is over.
  bool IsIdle() const override { return false; }

  double GetRemaining() const { return m_remaining; }

  // Posts "OnPowerupEffectTimeChange" with "Name" and "Duration" for the
  // duration display; it changes no timer.
  static void SetDuration(const std::string& name, double seconds);

 protected:
  void SetRemaining(double seconds) { m_remaining = seconds; }

 private:
  double m_remaining = 0.0;
};

// The live effects of one kind, counted for each player. What a kind
// switches on for one player (the net, faster shots) is switched off when
// that player's last effect of the kind ends; what it switches on for the
// whole field (the track's direction and speed) when the last effect of
// the kind ends, whoever caught it.
class PowerupLiveCount {
 public:
  // Counts one more (or one less) effect of the player.
  void Add(Players player) { ++m_counts[Slot(player)]; }
  void Remove(Players player) { --m_counts[Slot(player)]; }
  int Of(Players player) const { return m_counts[Slot(player)]; }
  int Total() const { return m_counts[0] + m_counts[1] + m_counts[2]; }

 private:
  static int Slot(Players player) { return player == PLAYER_1 ? 1 : player == PLAYER_2 ? 2 : 0; }
  int m_counts[3] = {0, 0, 0};
};

// The sounds the effects play and query by name: the running sound
// system's by default; tests install fakes.
struct PowerupEffectSounds {
  std::function<bool(const std::string& name)> isPlaying;
  std::function<void(const std::string& name)> play;
  std::function<void(const std::string& name)> stop;

  bool IsPlaying(const std::string& name) const;
  void Play(const std::string& name) const;
  void Stop(const std::string& name) const;
};

PowerupEffectSounds& GetPowerupEffectSounds();

}  // namespace tesk
