#pragma once
// ShooterVisuals: the look of one shooter. Three animation layers (below the
// balls, above the balls, and a glow tinted with the held ball added on
// top) and a shadow; the held balls are drawn between the layers. The
// layers do not play over time: the frame is picked by the tilt, which
// follows sideways moves and relaxes to the middle. A shot makes the skin
// recoil down and spring back (a two-state machine).
//
//   ShooterVisuals visuals(GetShooterStore().GetShooterSet());
//   visuals.AddTilt(oldX, newX);  visuals.OnShot();  visuals.Update(dt);
//   visuals.Draw(shooter);

#include "engine/core/StateMachine.h"
#include "engine/core/math/AABB2d.h"
#include "engine/core/math/Vector2.h"
#include "game/shooter/ShooterDescription.h"

namespace tesk {

class AnimPlayback;
class AnimSystem;
class Shooter;
class Texture;

class ShooterVisuals {
 public:
  explicit ShooterVisuals(const ShooterDescription& description);
  ~ShooterVisuals();
  ShooterVisuals(const ShooterVisuals&) = delete;
  ShooterVisuals& operator=(const ShooterVisuals&) = delete;

  void Draw(const Shooter& shooter);
  void Update(double dt);
  // A shot: starts the recoil unless one runs.
  void OnShot() { m_recoil.HandleEvent(kShot, this); }
  void AddTilt(const Vector2& oldPosition, const Vector2& newPosition);

  Vector2 GetDrawPosition(const Shooter& shooter) const;
  AABB2d GetCatchBounds(const Shooter& shooter) const;
  const Vector2& GetPrimaryAmmoOffset() const { return m_primaryAmmoOffset; }
  const Vector2& GetSecondaryAmmoOffset1() const { return m_secondaryAmmoOffset1; }
  const Vector2& GetSecondaryAmmoOffset2() const { return m_secondaryAmmoOffset2; }

  float GetTilt() const { return m_tilt; }
  float GetRecoilOffset() const { return m_recoilOffset; }
  bool IsRecoiling() const { return m_recoil.GetCurrentState() == kRecoiling; }
  const Vector2& GetFrameSize() const { return m_frameSize; }
  // The time of the layers' frames: 0 fully left, 0.5 centred, 1 fully right.
  double GetFrameTime() const { return (m_tilt + 1.0) * 0.5; }
  // The layer textures shown now (null for an absent layer).
  Texture* GetBelowFrame() const;
  Texture* GetAboveFrame() const;
  Texture* GetTintedFrame() const;
  Texture* GetShadowTexture() const { return m_shadowTexture; }

 private:
  enum { kResting, kRecoiling, kStates };
  enum { kShot, kUnused, kRecoilDone, kEvents };

  void StartRecoil();
  void StepRecoil();
  Texture* FrameOf(const AnimPlayback* layer) const;

  AnimPlayback* m_below = nullptr;
  AnimPlayback* m_above = nullptr;
  AnimPlayback* m_tinted = nullptr;
  AnimSystem* m_animSystem = nullptr;
  Texture* m_shadowTexture = nullptr;
  Vector2 m_shadowOffset;
  Vector2 m_primaryAmmoOffset;
  Vector2 m_secondaryAmmoOffset1;
  Vector2 m_secondaryAmmoOffset2;
  Vector2 m_frameSize;
  float m_recoilOffset = 0.0f;
  float m_recoilRate = 0.0f;
  float m_tilt = 0.0f;
  double m_frameTime = 0.0;
  StateMachine<ShooterVisuals, kStates, kEvents> m_recoil{kResting, "<<Not Set>>"};
};

}  // namespace tesk
