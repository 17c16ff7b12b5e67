#pragma once
// TrackMover: a game object that rides the track: train balls and pushers,
// and the other movers of the modes. It stands on a TrackPosition, has a
// signed velocity along the track, an animation whose time advances with
// the distance rolled (not with the clock), a heading that turns smoothly
// toward the track's direction, a look taken from the section flags around
// it (draw pass, shading, shootability) and an effect that follows it.
//
//   ball->SetAnimation("Ball_normal_red");
//   TrackPosition p = ball->GetTrackPosition();
//   p.Advance(ball->GetVelocity() * dt);
//   ball->SetTrackPosition(p);           // rolls, turns, updates the look
//   ball->EnqueueDraw(queue);
//
// The owner (a train, a scene) moves it; its own Update only carries the
// effect along. Main thread only.

#include <memory>
#include <string>

#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "game/playfield/GameObject.h"
#include "game/playfield/TrackPosition.h"
#include "game/playfield/render/SceneRenderPass.h"

namespace tesk {

class AnimPlayback;
class AnimSystem;
class Clock;
class EffectEmitter;
class Texture;

class TrackMover : public GameObject {
 public:
  explicit TrackMover(const std::string& effectName = std::string());
  ~TrackMover() override;

  void EnqueueDraw(RenderQueue& queue) override;
  void Update(double step) override;

  // The size the mover takes up on the track, as a factor of its radius.
  virtual float GetSize() const { return m_position.GetScale(); }
  // The factor it is drawn at.
  virtual float GetDrawScale() const { return m_position.GetScale(); }
  // The sprite's colour: darkened by the Shadowed sections around it.
  virtual void GetShadowColor(Rgba& out, bool forReflection) const;
  virtual void SetEffectName(const std::string& name) { m_effectName = name; }
  // Moves the mover there: rolls its animation by the distance, turns it,
  // and takes the look of the sections around the new place.
  virtual void SetTrackPosition(const TrackPosition& position);
  // The animation's frame at its time (null without an animation).
  virtual Texture* GetCurrentFrame() const;
  virtual Texture* GetShadowImage() const { return m_shadowImage; }
  virtual void SetShadowImage(Texture* image) { m_shadowImage = image; }
  // The picture of its reflection; null for none.
  virtual Texture* GetReflectionImage() const { return nullptr; }
  virtual float GetDepth() const { return m_position.GetPoint().z; }
  virtual void Draw(SceneRenderPass pass);
  virtual Vector2 GetDrawOffset() const { return Vector2(0.0f, 0.0f); }
  // Half the width of the current frame; 0 without one.
  virtual float GetAnimRadius() const;
  // The distance rolled, in radii at scale 1, that advances the animation
  // by one time unit.
  virtual float GetRollFactor() const = 0;
  virtual void SetShootable(bool shootable) {}
  virtual void StartEffect();
  virtual void OnAnimationWrapped() {}
  // The angle the sprite is drawn at, degrees.
  virtual float GetDrawAngle() const;
  virtual void DrawDebugExtra() {}

  // Sets (or swaps, keeping the time) the animation of that name; it is
  // frozen, its time advanced only by rolling.
  void SetAnimation(const std::string& name);
  // The same, for the modes that pick a mover's look by name (a mover that
  // keeps the name it was given records it too).
  virtual void SetAnimationByName(const std::string& name) { SetAnimation(name); }
  // Whether it stands on a section flagged Danger (false off the track).
  bool IsInDangerSection() const;
  void StopEffect();
  void RestartEffect();
  void DrawEffect();
  void NormalizeAngle();
  Vector2 GetPosition() const { return m_position.GetPoint2D(); }
  void DrawPlayerDebug();

  const TrackPosition& GetTrackPosition() const { return m_position; }
  float GetVelocity() const { return m_velocity; }
  void SetVelocity(float velocity) { m_velocity = velocity; }
  float GetMass() const { return m_mass; }
  void SetMass(float mass) { m_mass = mass; }
  float GetRadius() const { return m_radius; }
  float GetHeading() const { return m_heading; }
  void SetHeading(float degrees) { m_heading = degrees; }
  float GetAngleOffset() const { return m_angleOffset; }
  void SetAngleOffset(float degrees) { m_angleOffset = degrees; }
  SceneRenderPass GetPass() const { return static_cast<SceneRenderPass>(m_pass); }
  bool IsUnderwater() const { return m_underwater; }
  float GetOcclusion() const { return m_occlusion; }
  float GetSmoothedOcclusion() const { return m_smoothedOcclusion; }
  float GetSmoothedShadow() const { return m_smoothedShadow; }
  float GetCosmeticScale() const { return m_cosmeticScale; }
  AnimPlayback* GetAnimation() const { return m_animation; }
  EffectEmitter& GetEmitter() { return *m_emitter; }
  bool IsEffectStarted() const { return m_effectStarted; }
  const std::string& GetEffectName() const { return m_effectName; }

  // The clock whose last step blends the look (the game's clock); null
  // uses the application clock.
  static void SetLookClock(Clock* clock);

 protected:
  // Turns the heading toward the track's direction for a move of d units.
  void UpdateOrientation(float distance);
  void UpdateSectionLook();

  TrackPosition m_position;
  float m_radius = 0.0f;
  float m_velocity = 0.0f;
  float m_mass = 0.0f;

 private:
  float m_smoothedOcclusion = 0.0f;
  float m_smoothedShadow = 0.0f;
  Texture* m_shadowImage = nullptr;
  AnimPlayback* m_animation = nullptr;
  AnimSystem* m_animSystem = nullptr;
  float m_cosmeticScale;
  float m_angleOffset = 0.0f;
  float m_occlusion = 0.0f;
  float m_heading = 0.0f;
  bool m_headingSet = false;
  bool m_underwater = false;
  bool m_effectStarted = false;
  int m_pass = -1;
  std::string m_effectName;
  std::unique_ptr<EffectEmitter> m_emitter;
};

}  // namespace tesk
