#pragma once
// ShooterAmmo: everything a shooter holds and fires. Held, it sits in the
// shooter's list (which draws it with DrawAt); launched, it flies in the
// scene's projectile list until it hits something or leaves the field.
//
//   auto ball = BallProjectile::Make(flavor);     // null without a usable flavour
//   shooter.Reload(std::move(ball));
//   ...the shooter's Fire calls Launch, which hands the shot to the sink.
//
// BallProjectile is the coloured ball (also the wild ball), DummyProjectile
// an invisible probe the scenes aim and test with. IsFinished is a pure
// query; the owner calls OnLeftField once before deleting a finished shot,
// which raises the miss events. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "game/playfield/GamePieceFlavor.h"
#include "game/shooter/ShotLinks.h"

namespace tesk {

class AnimPlayback;
class AnimSystem;
class EffectEmitter;
class NamedParams;
class Texture;

class ShooterAmmo : public SceneShot {
 public:
  // Draw modes of DrawAt.
  enum DrawMode {
    kDrawFull = 0,
    kDrawSecondary1 = 1,
    kDrawSecondary2 = 2,
    kDrawShadow = 3,
    kDrawSecondaryShadow1 = 4,
    kDrawSecondaryShadow2 = 5,
    kDrawFullOther = 6,
    kDrawShadowOther = 7,
  };
  // Reticle orientations.
  enum { kStraight = 0, kLeft = 1, kRight = 2 };

  ShooterAmmo();
  // With the animation of that name (none when empty or unknown).
  explicit ShooterAmmo(const std::string& animationName);
  ~ShooterAmmo() override;

  // --- GameObject ----------------------------------------------------------
  void EnqueueDraw(RenderQueue& queue) override;
  void Update(double dt) override = 0;
  // The shot's box lies wholly outside the play field (touching is inside).
  bool IsFinished() const override;
  bool IsIdle() const override { return false; }
  void SetPlayer(Players player) override { GameObject::SetPlayer(player); }

  // --- SceneShot -----------------------------------------------------------
  Vector2 GetPosition() const override { return m_position; }
  Vector2 GetVelocity() const override { return m_velocity; }
  float GetRadius() const override { return m_radius; }
  // "OnShotAccuracyMiss" and "OnShotMiss" (player 1 only), then "OnShotNoMatch".
  void OnLeftField() override;

  // --- the ammunition's own ------------------------------------------------
  virtual void DrawAt(const Vector2& position, int mode);
  virtual void OnBecomePrimary() {}
  virtual void OnBecomeSecondary() {}
  virtual void Launch(const Vector2& position, ShotSink& sink, Players player,
                      std::unique_ptr<ShooterAmmo> self) = 0;
  Rgba GetTint() const override = 0;
  virtual std::string GetLaunchSoundName() const = 0;
  // The effect the targeting indicator plays for this shot; none here.
  virtual std::optional<std::string> GetReticleName(int orientation) const { return std::nullopt; }
  virtual void AddReticleParams(NamedParams& params) const {}
  virtual bool CanBounceOffReflectors() const { return true; }

  // The player number 30 units above the shot, yellow, at scale 12.
  void DrawPlayerNumber();

  void SetPosition(const Vector2& position) override { m_position = position; }
  void SetVelocity(const Vector2& velocity) override { m_velocity = velocity; }
  // The reflector bounces (the scene adds one at each).
  int GetReflectorsHit() const override { return m_reflectorBounces; }
  void AddReflectorHit() override { ++m_reflectorBounces; }
  bool CanBounce() const override { return CanBounceOffReflectors(); }
  bool HasAnimation() const { return m_animation != nullptr; }
  // The animation's frame now (null without one).
  Texture* GetCurrentFrame() const;
  Texture* GetShadow() const { return m_shadow; }

 protected:
  Vector2 m_position;
  Vector2 m_velocity;
  float m_radius = 0.0f;

 private:
  void ExecuteDraw();

  AnimPlayback* m_animation = nullptr;
  AnimSystem* m_animSystem = nullptr;
  Texture* m_shadow = nullptr;
  int m_reflectorBounces = 0;
};

class BallProjectile : public ShooterAmmo {
 public:
  // A ball of that flavour; null when the flavour is not set or has no
  // roll animation, so no ball without colour and look ever flies.
  static std::unique_ptr<BallProjectile> Make(const GamePieceFlavor& flavor);
  ~BallProjectile() override;

  Kind GetKind() const override { return Kind::Ball; }
  void Update(double dt) override;
  void DrawAt(const Vector2& position, int mode) override;
  void Launch(const Vector2& position, ShotSink& sink, Players player,
              std::unique_ptr<ShooterAmmo> self) override;
  Rgba GetTint() const override { return m_flavor.GetTint(); }
  std::string GetLaunchSoundName() const override;
  const GamePieceFlavor* GetFlavor() const override { return &m_flavor; }
  std::optional<std::string> GetReticleName(int orientation) const override;

  const GamePieceFlavor& GetBallFlavor() const { return m_flavor; }
  bool IsTracerStarted() const { return m_tracerStarted; }
  int GetMatchMode() const { return m_matchMode; }
  EffectEmitter& GetTrail() { return *m_trail; }

 private:
  explicit BallProjectile(const GamePieceFlavor& flavor);

  GamePieceFlavor m_flavor;
  std::unique_ptr<EffectEmitter> m_trail;
  bool m_tracerStarted = false;
  int m_matchMode = 1;
};

class DummyProjectile : public ShooterAmmo {
 public:
  DummyProjectile(const Vector2& position, const Vector2& velocity, float radius);

  Kind GetKind() const override { return Kind::Dummy; }
  void Update(double dt) override { m_position += m_velocity * static_cast<float>(dt); }
  void Launch(const Vector2& position, ShotSink& sink, Players player,
              std::unique_ptr<ShooterAmmo> self) override;
  Rgba GetTint() const override { return Rgba(255, 255, 255, 255); }
  std::string GetLaunchSoundName() const override { return std::string(); }
};

}  // namespace tesk
