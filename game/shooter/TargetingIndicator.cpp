/*
 * Shows where the held shot will go, using aim data the scene supplies each frame: path points at
 * reflector bounces, a target origin and an aim angle. SetAngle and Update restart the reticle
 * effect through RefreshReticleEffect only when the angle or the held shot's identity changes, and
 * that effect runs either the shot's own named effect or a rotated "Reticle_background". Draw puts
 * a tinted sprite at each path point, then, while the origin is on the field, the effect and, for
 * shots without their own effect, a tinted reticle sprite.
 */
#include "game/shooter/TargetingIndicator.h"

#include "engine/core/NamedParams.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterAmmo.h"

namespace tesk {

// The three sprites are looked up once here; a missing one stays null and its drawing is skipped.
TargetingIndicator::TargetingIndicator(Shooter* shooter)
    : m_reticleTexture(GetPlayfieldServices().GetTexture("gfx/Hud/targetingIndicator")),
      m_nextBallTexture(GetPlayfieldServices().GetTexture("gfx/Hud/targetingIndicatorNextBall")),
      m_reflectorTexture(GetPlayfieldServices().GetTexture("gfx/Hud/targetingIndicator_Reflector")),
      m_reticleEmitter(std::make_unique<EffectEmitter>()),
      m_shooter(shooter) {}

TargetingIndicator::~TargetingIndicator() = default;

void TargetingIndicator::SetOrigin(const Vector2& origin) {
  m_origin = origin;
  m_reticleEmitter->SetPosition(origin);
}

void TargetingIndicator::AddPathPoint(const Vector2& position, float angle, bool facing) {
  m_pathPoints.push_back(PathPoint{position, angle, facing});
}

void TargetingIndicator::SetAngle(float degrees) {
  // An unchanged angle keeps the running effect rather than restarting it every frame.
  if (degrees == m_angle) return;
  m_angle = degrees;
  RefreshReticleEffect();
}

TargetingIndicator::SeenAmmo TargetingIndicator::Identify(const ShooterAmmo* ammo) {
  SeenAmmo seen;
  // No shot gives kind -1 and a null flavour, which differs from any held shot, so losing or
  // gaining a ball also counts as a change.
  if (!ammo) return seen;
  seen.kind = static_cast<int>(ammo->GetKind());
  const GamePieceFlavor* flavor = ammo->GetFlavor();
  seen.flavor = flavor ? flavor->GetDef() : nullptr;
  return seen;
}

void TargetingIndicator::Update(float dt) {
  const SeenAmmo now = Identify(m_shooter ? m_shooter->GetPrimaryShooterAmmo() : nullptr);
  // Recording happens inside RefreshReticleEffect, so the same shot does not restart the effect
  // again next frame.
  if (!(now == m_lastSeen)) RefreshReticleEffect();
  m_reticleEmitter->Update(dt);
}

int TargetingIndicator::Orientation() const {
  // Only the exact side angles pick the side effects; for example, -89.9 still plays the straight
  // one.
  if (m_angle == -90.0f) return ShooterAmmo::kLeft;
  if (m_angle == 90.0f) return ShooterAmmo::kRight;
  return ShooterAmmo::kStraight;
}

void TargetingIndicator::RefreshReticleEffect() {
  m_reticleEmitter->KillAllEffects();
  m_playingEffect.clear();
  ShooterAmmo* ammo = m_shooter ? m_shooter->GetPrimaryShooterAmmo() : nullptr;
  m_lastSeen = Identify(ammo);
  if (!ammo) return;
  // Counts only restarts that had a shot to show.
  ++m_refreshCount;
  if (ammo->GetReticleName(ShooterAmmo::kStraight)) {
    m_reticleEmitter->SetRotation(0.0);
    NamedParams params;
    ammo->AddReticleParams(params);
    // An orientation without its own effect name leaves the name empty, which is still handed to
    // PlayEffect.
    m_playingEffect = ammo->GetReticleName(Orientation()).value_or(std::string());
    m_reticleEmitter->PlayEffect(m_playingEffect, &params);
  } else {
    // Without an effect of its own, the background effect turns by half the aim angle.
    m_reticleEmitter->SetRotation(m_angle * 0.5f * 0.017453292f);
    m_playingEffect = "Reticle_background";
    m_reticleEmitter->PlayEffect(m_playingEffect);
  }
}

void TargetingIndicator::Draw() {
  for (const PathPoint& point : m_pathPoints) DrawPathPoint(point);
  // A negative x, as in the default {-1, -1}, means no target: bounce sprites still draw but the
  // reticle does not.
  if (m_origin.x < 0.0f) return;
  m_reticleEmitter->Draw();
  ShooterAmmo* ammo = m_shooter ? m_shooter->GetPrimaryShooterAmmo() : nullptr;
  if (!ammo || !ammo->GetReticleName(ShooterAmmo::kStraight)) DrawReticle(m_origin, m_angle);
}

void TargetingIndicator::DrawReticle(const Vector2& position, float angle) {
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!renderer) return;
  Rgba tint0 = kNoBallTint;
  Rgba tint1 = kNoBallTint;
  ShooterAmmo* primary = m_shooter ? m_shooter->GetPrimaryShooterAmmo() : nullptr;
  ShooterAmmo* secondary = m_shooter ? m_shooter->GetSecondaryShooterAmmo() : nullptr;
  if (primary) {
    tint0 = primary->GetTint();
    // The next-ball sprite needs both places filled; a lone secondary tints the main reticle and
    // nothing else.
    if (secondary) tint1 = secondary->GetTint();
  } else if (secondary) {
    tint0 = secondary->GetTint();
  }
  const Vector2 scale(m_scale, m_scale);
  if (m_reticleTexture) {
    renderer->DrawTexturedRectCentered2d(m_reticleTexture, position,
                                         Vector2(m_reticleTexture->GetWidth(), m_reticleTexture->GetHeight()),
                                         angle, scale, tint0);
  }
  if (tint1 == kNoBallTint || !m_nextBallTexture) return;
  renderer->DrawTexturedRectCentered2d(m_nextBallTexture, position,
                                       Vector2(m_nextBallTexture->GetWidth(), m_nextBallTexture->GetHeight()), angle,
                                       scale, tint1);
}

void TargetingIndicator::DrawPathPoint(const PathPoint& point) {
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!renderer || !m_reflectorTexture) return;
  Rgba tint = kNoBallTint;
  if (ShooterAmmo* primary = m_shooter ? m_shooter->GetPrimaryShooterAmmo() : nullptr) {
    tint = primary->GetTint();
  } else if (ShooterAmmo* secondary = m_shooter ? m_shooter->GetSecondaryShooterAmmo() : nullptr) {
    tint = secondary->GetTint();
  }
  renderer->DrawTexturedRectCentered2d(m_reflectorTexture, point.position,
                                       Vector2(m_reflectorTexture->GetWidth(), m_reflectorTexture->GetHeight()),
                                       point.angle, Vector2(point.facing ? m_scale : -m_scale, m_scale), tint);
}

Vector2 TargetingIndicator::GetFirstPathPoint() const {
  // With no bounces, the first point of the path is the target itself.
  return m_pathPoints.empty() ? m_origin : m_pathPoints.front().position;
}

}  // namespace tesk
