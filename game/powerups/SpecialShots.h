#pragma once
// The special shots that four powerups put into the catching player's
// shooter in place of its primary ball: a fireball that explodes where it
// strikes the trains, a colour cloud that recolours the balls around that
// point, a lightning bolt that at once destroys the balls in a vertical
// strip through the shooter, and a colour replacer that gives every ball of
// the struck colour its own colour.
//
//   auto shot = std::make_unique<FireballProjectile>(radius, levelIndex);
//   shot->SetPlayer(player);
//   shooter.ReplacePrimaryAmmo(std::move(shot));   // fired like any ball
//
// They have no sprite: ShooterEffectAmmo draws a running particle effect
// tinted with the shot's colour, a large one while the shot is primary or
// flying (first emitter) and a small one while it waits as secondary (one
// emitter per secondary place). What a shot does on a hit is the scene's
// work: it tells the kinds apart by SceneShot::GetKind. The lightning bolt
// posts "OnShootLightningBolt" when launched and is finished at once.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/math/Rgba.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/shooter/ShooterAmmo.h"

namespace tesk {

class EffectEmitter;

class ShooterEffectAmmo : public ShooterAmmo {
 public:
  // Plays the main effect on the first emitter; the radius is 16.
  ShooterEffectAmmo(const std::string& mainEffect, const std::string& smallEffect, const Rgba& tint);
  // Hands the first emitter's particles to the scene ("TakeEffect").
  ~ShooterEffectAmmo() override;

  // Advances both emitters.
  void Update(double dt) override;
  // Modes 0 and 1 draw the first emitter there, mode 2 the second; the
  // shadow modes draw nothing.
  void DrawAt(const Vector2& position, int mode) override;
  // The large effect on both emitters (whatever ran there before is killed,
  // so announcing the shot again never stacks a second copy).
  void OnBecomePrimary() override;
  // The small effect on both emitters.
  void OnBecomeSecondary() override;

  // Kills the main effect on both emitters and plays `name` there instead;
  // it becomes the main effect.
  void ChangeEffect(const std::string& name);

  const std::string& GetMainEffectName() const { return m_mainEffect; }
  const std::string& GetSmallEffectName() const { return m_smallEffect; }
  EffectEmitter& GetFirstEmitter() { return *m_first; }
  EffectEmitter& GetSecondEmitter() { return *m_second; }

 protected:
  void PlayOnBoth(const std::string& name);
  void KillOnBoth(const std::string& name);
  // Moves by the velocity (the shots that fly).
  void Fly(double dt) { m_position += m_velocity * static_cast<float>(dt); }
  // Fires "PlayEffect" at the position with the player (and the tint as
  // the effect's "tint" when `tinted`).
  void PostEffect(const std::string& name, const Vector2& position, Players player, bool tinted) const;

 private:
  std::unique_ptr<EffectEmitter> m_first;
  std::unique_ptr<EffectEmitter> m_second;
  std::string m_mainEffect;
  std::string m_smallEffect;
  Rgba m_tint;
};

class FireballProjectile : public ShooterEffectAmmo {
 public:
  // radius: of the explosion, canvas units; level: the rule's level index from 0.
  FireballProjectile(float radius, int level);

  Kind GetKind() const override { return Kind::Fireball; }
  void Update(double dt) override;
  void Launch(const Vector2& position, ShotSink& sink, Players player, std::unique_ptr<ShooterAmmo> self) override;
  Rgba GetTint() const override { return Rgba(255, 0, 0, 255); }
  std::string GetLaunchSoundName() const override { return "LaunchFireball"; }
  std::optional<std::string> GetReticleName(int orientation) const override;
  int GetLevel() const override { return m_level; }
  float GetBlastRadius() const override { return m_blastRadius; }

 private:
  float m_blastRadius;
  int m_level;
};

class ColorCloudProjectile : public ShooterEffectAmmo {
 public:
  ColorCloudProjectile(const GamePieceFlavor& flavor, float radius, int level);

  Kind GetKind() const override { return Kind::ColorCloud; }
  void Update(double dt) override;
  void Launch(const Vector2& position, ShotSink& sink, Players player, std::unique_ptr<ShooterAmmo> self) override;
  Rgba GetTint() const override { return m_flavor.GetTint(); }
  std::string GetLaunchSoundName() const override { return "LaunchColorCloud"; }
  const GamePieceFlavor* GetFlavor() const override { return &m_flavor; }
  std::optional<std::string> GetReticleName(int orientation) const override;
  void AddReticleParams(NamedParams& params) const override;
  int GetLevel() const override { return m_level; }
  float GetBlastRadius() const override { return m_blastRadius; }

 private:
  float m_blastRadius;
  GamePieceFlavor m_flavor;
  int m_level;
};

class LightningBoltProjectile : public ShooterEffectAmmo {
 public:
  // width: of the strip it clears; its collision radius is half of it.
  LightningBoltProjectile(float width, int level);

  Kind GetKind() const override { return Kind::LightningBolt; }
  // The emitters only: it never moves.
  void Update(double dt) override;
  // Done as soon as it is launched: the scene deletes it after one frame.
  bool IsFinished() const override { return true; }
  // It struck where it stood; it never missed by leaving the field.
  void OnLeftField() override {}
  void Launch(const Vector2& position, ShotSink& sink, Players player, std::unique_ptr<ShooterAmmo> self) override;
  Rgba GetTint() const override { return Rgba(255, 255, 255, 255); }
  std::string GetLaunchSoundName() const override { return "LaunchLightning"; }
  std::optional<std::string> GetReticleName(int orientation) const override;
  bool CanBounceOffReflectors() const override { return false; }
  int GetLevel() const override { return m_level; }
  float GetWidth() const { return m_width; }

 private:
  float m_width;
  int m_level;
};

class ColorReplacerProjectile : public ShooterEffectAmmo {
 public:
  explicit ColorReplacerProjectile(const GamePieceFlavor& flavor);

  Kind GetKind() const override { return Kind::ColorReplacer; }
  void Update(double dt) override;
  void Launch(const Vector2& position, ShotSink& sink, Players player, std::unique_ptr<ShooterAmmo> self) override;
  Rgba GetTint() const override { return m_flavor.GetTint(); }
  std::string GetLaunchSoundName() const override { return "LaunchColorReplacer"; }
  const GamePieceFlavor* GetFlavor() const override { return &m_flavor; }
  std::optional<std::string> GetReticleName(int orientation) const override;
  void AddReticleParams(NamedParams& params) const override;

 private:
  GamePieceFlavor m_flavor;
};

}  // namespace tesk
