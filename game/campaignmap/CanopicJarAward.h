#pragma once
// CanopicJarAward: one canopic jar flying into the heads-up display at the
// end of a classic-family stage. It appears (invisible) with a puff at its
// start, waits half a second, flies to its marker while growing from its
// start scale to its end scale on a cosine ease, then plays its animation
// until the animation is back at its first frame (a looping sequence) or
// on its last frame (one that does not loop), closes with "ShooterReload"
// and stays drawn, frozen, where it landed. CanopicJarAwardManager makes
// and draws them; see CanopicJarAwardManager.h.
//
//   CanopicJarAward jar(start, marker, 0.54f, 1.0f, "CanopicJar01", 1.0f);
//   jar.Update(dt);              // every frame
//   jar.Draw(Rgba::kWhite);      // from the display's draw event
//
// A jar name without an animation sequence is logged; such a jar is never
// drawn and finishes as soon as it lands. Main thread only.

#include <string>

#include "engine/core/StateMachine.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "game/playfield/GameObject.h"

namespace tesk {

class AnimPlayback;
class Clock;

// Flight time of one jar, seconds.
extern GameVarStreamableType<float> CanopicJarAwardSecondsForJarToTravel;
// Seconds of flight after which the next jar may start.
extern GameVarStreamableType<float> CanopicJarAwardHandoffTime;

class CanopicJarAward : public GameObject {
 public:
  enum State { kWaiting, kFlying, kArrived, kFinished };
  // Seconds a jar waits, unseen, before it flies.
  static constexpr double kWaitSeconds = 0.5;

  // animClock: the clock the animation runs on (null: the application clock).
  CanopicJarAward(const Vector2& start, const Vector2& target, float startScale, float endScale,
                  const std::string& jarName, float travelSeconds, Clock* animClock = nullptr);
  ~CanopicJarAward() override;

  void Update(double seconds) override;
  bool IsFinished() const override { return GetState() == kFinished; }
  // Holds the next jar back while waiting and during the first
  // CanopicJarAwardHandoffTime seconds of the flight.
  bool IsIdle() const override;
  // Queues the jar, untinted, above everything (the manager draws its jars
  // itself through Draw; this is for an owner that uses a render queue).
  void EnqueueDraw(RenderQueue& queue) override;

  // The current frame centred on the position at the texture's size times
  // the scale; nothing while waiting.
  void Draw(const Rgba& tint) const;

  int GetState() const { return m_stateMachine.GetCurrentState(); }
  const Vector2& GetPosition() const { return m_position; }
  float GetScale() const { return m_scale; }
  const std::string& GetJarName() const { return m_jarName; }
  const AnimPlayback* GetAnimation() const { return m_anim; }

 private:
  void Waiting_Update();
  void Flying_Entry();
  void Flying_Update();
  void Arrived_Update();
  void DrawUntinted();

  Vector2 m_start;
  Vector2 m_target;
  float m_startScale;
  float m_endScale;
  float m_travelSeconds;
  Vector2 m_position;
  float m_scale;
  double m_timer = kWaitSeconds;
  std::string m_jarName;
  AnimPlayback* m_anim = nullptr;
  double m_lastDt = 0.0;
  StateMachine<CanopicJarAward, 4, 3> m_stateMachine{kWaiting, "<<Not Set>>"};
};

}  // namespace tesk
