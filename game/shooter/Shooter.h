#pragma once
// Shooter: the launcher a player fires balls with. The bottom shooter
// (placement 1) serves player 1, the top one (placement 0) player 2. It
// holds up to two shots — the primary, fired next, and the secondary —
// moves sideways within the field, launches the primary straight up (down
// for the top one) into a ShotSink, refills the primary place from the
// secondary after `ShooterSecondsBeforeNextShot`, catches falling things in
// its catch rectangle (widened by the net powerup) and draws its skin.
//
//   Shooter shooter(1, PLAYER_1);
//   shooter.Reload(BallProjectile::Make(red));
//   shooter.Move(-12);  shooter.Fire(scene);  shooter.Update(dt);
//
// Events handled: "SetShooterSpeedModifier", "SetShooterNetEffect",
// "BeginHighlightOfPotentialMatches", "UpdateShooterHeight". Raised: "OnShot",
// "OnPrimaryAmmoReplaced", "HighlightPotentialMatches", "PlayEffect".
// Main thread only.

#include <boost/signals2/trackable.hpp>
#include <memory>
#include <vector>

#include "game/shooter/ShotLinks.h"

namespace tesk {

class NamedParams;
class PlayfieldEffectEmitter;
class ShooterAmmo;
class ShooterVisuals;
struct ShooterDescription;

class Shooter : public SceneShooter, public boost::signals2::trackable {
 public:
  static constexpr float kMoveMargin = 16.0f;
  static constexpr float kNetWidening = 800.0f;

  // Placement 1: bottom, the player's chosen skin; 0: top, the "Enemy" skin.
  Shooter(int placement, Players player);
  // With a given skin (tests, tools).
  Shooter(int placement, Players player, const ShooterDescription& skin);
  ~Shooter() override;

  // --- SceneShooter --------------------------------------------------------
  bool NeedsAmmo() const override { return m_ammo.size() < 2; }
  // Takes the shot when it is a ShooterAmmo (false, and the shot is
  // dropped, otherwise).
  bool Reload(std::unique_ptr<SceneShot> shot) override;
  SceneShot* GetPrimaryAmmo() const override;
  SceneShot* GetSecondaryAmmo() const override;
  void DiscardPrimaryAmmo() override;
  void DiscardSecondaryAmmo() override;
  void ReplacePrimaryAmmo(std::unique_ptr<SceneShot> shot) override;
  void UpdateAmmoRefill(double step) override { Update(step); }
  Vector2 GetPosition() const override { return m_position; }
  AABB2d GetCatchBounds() const override { return m_catchRect; }
  void SetVisible(bool visible) override { m_shown = visible; }
  float GetSpeedFactor() const override { return m_speedModifier; }
  void Draw() override;
  void DrawCollisionBox() override;

  // --- the shooter's own ---------------------------------------------------
  void Fire(ShotSink& sink);
  void Swap();
  void Move(int dx);
  void Update(double dt);
  void UpdateShooterHeight() override;
  void ResetReloadCountdown() override { m_refillCountdown = 0.0; }
  void ExplodeGoldenScarab() override;

  ShooterAmmo* GetPrimaryShooterAmmo() const;
  ShooterAmmo* GetSecondaryShooterAmmo() const;
  // Entries held, counting an empty primary place.
  std::size_t GetAmmoCount() const { return m_ammo.size(); }
  int GetPlacement() const { return m_placement; }
  int GetDirection() const { return m_direction; }
  float GetAngle() const { return m_angle; }
  Players GetPlayerNumber() const { return m_player; }
  bool IsShown() const { return m_shown; }
  bool IsNetActive() const { return m_netActive; }
  double GetRefillCountdown() const { return m_refillCountdown; }
  float GetAiShotProbability() const { return m_aiShotProbability; }
  void SetAiShotProbability(float percent) { m_aiShotProbability = percent; }
  ShooterVisuals& GetVisuals() { return *m_visuals; }
  void SetPosition(const Vector2& position) { m_position = position; }

  void OnSetShooterSpeedModifier(const NamedParams& params);
  void OnSetShooterNetEffect(const NamedParams& params);
  void OnBeginHighlightOfPotentialMatches(const NamedParams& params);
  void OnUpdateShooterHeight(const NamedParams& params) { UpdateShooterHeight(); }

 private:
  void UpdateCatchRect();
  void OnPrimaryAmmoChanged();

  Vector2 m_position;
  int m_placement;
  float m_angle = 0.0f;
  int m_direction = 1;
  Players m_player;
  Vector2 m_shotVelocity{0.0f, -800.0f};
  float m_speedModifier = 1.0f;
  std::unique_ptr<ShooterVisuals> m_visuals;
  AABB2d m_catchRect;
  bool m_netActive = false;
  Players m_netPlayer = PLAYER_NONE;
  std::unique_ptr<PlayfieldEffectEmitter> m_effects;
  bool m_shown = false;
  float m_aiShotProbability = 0.0f;
  // Index 0 the primary (null while the refill delay runs), 1 the secondary.
  std::vector<std::unique_ptr<ShooterAmmo>> m_ammo;
  float m_refillDelay;
  double m_refillCountdown = 0.0;
};

}  // namespace tesk
