#pragma once
// TrackBlocker: the train-blocker powerup's spiked ball. The scene drops one
// near the start of each of the catching player's end sections (the last
// sections, through which the trains leave the track); it rolls back 28
// units against the trains and stays just before that section. Every ball
// of its player's trains that reaches it is destroyed. The train-blocker
// effect makes all blockers blink red ("SetTrainBlockerBlinkRate",
// "TrainBlockerStopBlinking"); when it ends ("OnPowerupTrainBlockerExpire")
// they explode, destroying the balls of either player around them, and are
// finished.
//
//   auto blocker = std::make_unique<TrackBlocker>(endSection, [&] { return TrainsOnField(); }, PLAYER_1);
//   scene.AddObject(std::move(blocker));        // updated, drawn, deleted when finished
//
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "game/playfield/TrackMover.h"
#include "game/playfield/TrainEaters.h"

namespace tesk {

class EffectEmitter;
class NamedParams;
class TrackSection;
class Train;

class TrackBlocker : public TrackMover, public TrainBlockerLink {
 public:
  // The trains it tests and blows up, asked afresh each time (the scene's
  // list changes as trains enter and are cleared).
  using TrainSource = std::function<std::vector<Train*>()>;

  // Starts 20 units into `section` (at most its length) and comes to rest 8
  // units before the section's start. Without a section it is not placed.
  TrackBlocker(TrackSection* section, TrainSource trains, Players player);
  ~TrackBlocker() override;

  void Update(double step) override;
  bool IsFinished() const override { return m_finished; }
  void EnqueueDraw(RenderQueue& queue) override;
  float GetRollFactor() const override { return 2.0f; }
  // Shaded grey with full alpha (also for reflections); pure red in a red
  // blink phase.
  void GetShadowColor(Rgba& out, bool forReflection) const override;
  float GetDepth() const override { return 2.0f; }

  // A ball of its player's trains reached it and was destroyed.
  void BallDestroyed();

  const TrackPosition& GetStopPosition() const { return m_stop; }
  bool IsBlinking() const { return m_blinking; }
  bool IsRed() const { return m_red; }
  EffectEmitter& GetSpikeEmitter() { return *m_emitter; }

  // --- TrainBlockerLink ---------------------------------------------------------
  Players GetBlockerPlayer() const override { return GetPlayer(); }
  Vector2 GetBlockerPosition() const override { return GetPosition(); }
  float GetBlockerRadius() const override { return GetSize() * GetRadius(); }
  bool IsBlockerFinished() const override { return m_finished; }
  void OnBlockerHit() override { BallDestroyed(); }

  // --- event handlers -------------------------------------------------------------
  void OnPowerupTrainBlockerExpire(const NamedParams& params);
  void SetTrainBlockerBlinkRate(const NamedParams& params);
  void TrainBlockerStopBlinking(const NamedParams& params);

 private:
  void DrawSpikes();

  bool m_finished = false;
  bool m_placed = false;
  TrackPosition m_stop;
  std::unique_ptr<EffectEmitter> m_emitter;
  TrainSource m_trains;
  double m_blinkTimer = 0.0;
  double m_blinkOnTime = 0.0;
  double m_blinkOffTime = 0.0;
  bool m_red = false;
  bool m_blinking = false;
};

}  // namespace tesk
