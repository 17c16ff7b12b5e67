/*
 * Turns particle effects into shooter ammo. ShooterEffectAmmo owns two emitters. The first draws
 * the shot while it is primary or flying, and the second draws it in the second secondary place.
 * Becoming primary or secondary swaps which named effect runs on both. Each of the four projectile
 * kinds swaps in its flying effect and posts a launch effect through the event system at launch.
 * As its last step it moves its own ownership into the ShotSink. On destruction, the first emitter
 * is offered to the scene through "TakeEffect".
 */
#include "game/powerups/SpecialShots.h"

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/fx/effects/EffectEmitter.h"

namespace tesk {

namespace {

// Fireball and lightning use this tint, so their emitters get a white "tint" variable.
const Rgba kWhite(255, 255, 255, 255);

// The returned set is passed as the effect variables, so every effect of a shot reads the same
// "tint".
NamedParams TintVariables(const Rgba& tint) {
  NamedParams variables;
  variables.Set("tint", tint);
  return variables;
}

// "<stem>01" for level 0 up to "<stem>04" for level 3; none for other levels.
std::optional<std::string> LevelReticle(const char* stem, int level) {
  // For example, level 2 gives "<stem>03". Levels -1 or 4 give no reticle at all.
  if (level < 0 || level > 3) return std::nullopt;
  return std::string(stem) + "0" + std::to_string(level + 1);
}

}  // namespace

// --- ShooterEffectAmmo ------------------------------------------------------

ShooterEffectAmmo::ShooterEffectAmmo(const std::string& mainEffect, const std::string& smallEffect,
                                     const Rgba& tint)
    : m_first(std::make_unique<EffectEmitter>(Vector2(0.0f, 0.0f))),
      m_second(std::make_unique<EffectEmitter>(Vector2(0.0f, 0.0f))),
      m_mainEffect(mainEffect),
      m_smallEffect(smallEffect),
      m_tint(tint) {
  // This is the base radius for every shot. LightningBoltProjectile later replaces it with half
  // its width.
  m_radius = 16.0f;
  const NamedParams variables = TintVariables(m_tint);
  // Only the first emitter runs at construction. The second stays empty until OnBecomePrimary or
  // OnBecomeSecondary plays on both.
  m_first->PlayEffect(m_mainEffect, &variables);
}

ShooterEffectAmmo::~ShooterEffectAmmo() {
  // Emission stops before the handoff, so the receiver gets only the particles already alive. The
  // pointer stays valid during the handlers because m_first is destroyed only after this body
  // ends.
  m_first->StopEmitting();
  NamedParams params;
  params.Set("EffectEmitter", m_first.get());
  EventSystem::Get().FireEvent("TakeEffect", &params);
}

void ShooterEffectAmmo::Update(double dt) {
  m_first->Update(dt);
  m_second->Update(dt);
}

void ShooterEffectAmmo::DrawAt(const Vector2& position, int mode) {
  EffectEmitter* emitter = nullptr;
  // Full and first-secondary drawing share the first emitter. Every other mode leaves emitter null
  // and returns.
  if (mode == kDrawFull || mode == kDrawSecondary1) {
    emitter = m_first.get();
  } else if (mode == kDrawSecondary2) {
    emitter = m_second.get();
  }
  if (!emitter) return;
  // The position is set at each draw, so one emitter follows whatever place the shooter passes for
  // that mode.
  emitter->SetPosition(position);
  emitter->Draw();
}

void ShooterEffectAmmo::PlayOnBoth(const std::string& name) {
  const NamedParams variables = TintVariables(m_tint);
  m_first->PlayEffect(name, &variables);
  m_second->PlayEffect(name, &variables);
}

void ShooterEffectAmmo::KillOnBoth(const std::string& name) {
  m_first->KillEffect(name);
  m_second->KillEffect(name);
}

void ShooterEffectAmmo::OnBecomePrimary() {
  // Both names are killed before playing, so whichever effect was running goes away, and repeated
  // calls never stack copies.
  KillOnBoth(m_smallEffect);
  KillOnBoth(m_mainEffect);
  PlayOnBoth(m_mainEffect);
}

void ShooterEffectAmmo::OnBecomeSecondary() {
  KillOnBoth(m_mainEffect);
  KillOnBoth(m_smallEffect);
  PlayOnBoth(m_smallEffect);
}

void ShooterEffectAmmo::ChangeEffect(const std::string& name) {
  KillOnBoth(m_mainEffect);
  // The old effect must be killed under its old name, because KillOnBoth finds effects by name.
  // Once m_mainEffect changes, the old effect could no longer be stopped.
  m_mainEffect = name;
  PlayOnBoth(m_mainEffect);
}

void ShooterEffectAmmo::PostEffect(const std::string& name, const Vector2& position, Players player,
                                   bool tinted) const {
  NamedParams params;
  params.Set("Position", position);
  params.Set("EffectName", name);
  // Only the colour cloud and the colour replacer pass true, so their launch flash takes their
  // flavour's colour.
  if (tinted) params.Set("EffectVariables", TintVariables(m_tint));
  params.Set("Player", player);
  EventSystem::Get().FireEvent("PlayEffect", &params);
}

// --- FireballProjectile -----------------------------------------------------

FireballProjectile::FireballProjectile(float radius, int level)
    : ShooterEffectAmmo("fireball_ball", "fireball_ball_mini", kWhite), m_blastRadius(radius), m_level(level) {}

void FireballProjectile::Update(double dt) {
  ShooterEffectAmmo::Update(dt);
  Fly(dt);
}

void FireballProjectile::Launch(const Vector2& position, ShotSink& sink, Players player,
                                std::unique_ptr<ShooterAmmo> self) {
  // The flying effect replaces the primary one before launch, and the muzzle effect is posted at
  // the launch point without a tint.
  ChangeEffect("Fireball_Main");
  PostEffect("Fireball_shoot", position, player, false);
  m_position = position;
  // This comes last, because after the move the sink owns this object.
  sink.AddProjectile(std::move(self));
}

std::optional<std::string> FireballProjectile::GetReticleName(int) const {
  return LevelReticle("ReticleFireballRadiusLevel", m_level);
}

// --- ColorCloudProjectile ---------------------------------------------------

ColorCloudProjectile::ColorCloudProjectile(const GamePieceFlavor& flavor, float radius, int level)
    : ShooterEffectAmmo("Color_Cloud_ball", "Color_Cloud_ball_mini", flavor.GetTint()),
      m_blastRadius(radius),
      m_flavor(flavor),
      m_level(level) {}

void ColorCloudProjectile::Update(double dt) {
  ShooterEffectAmmo::Update(dt);
  Fly(dt);
}

void ColorCloudProjectile::Launch(const Vector2& position, ShotSink& sink, Players player,
                                  std::unique_ptr<ShooterAmmo> self) {
  ChangeEffect("Color_Cloud_Main");
  PostEffect("Color_Cloud_Shoot", position, player, true);
  m_position = position;
  sink.AddProjectile(std::move(self));
}

std::optional<std::string> ColorCloudProjectile::GetReticleName(int) const {
  return LevelReticle("ReticleColorCloudRadiusLevel", m_level);
}

// The reticle is drawn in the flavour's colour.
void ColorCloudProjectile::AddReticleParams(NamedParams& params) const { params.Set("Tint", m_flavor.GetTint()); }

// --- LightningBoltProjectile ------------------------------------------------

LightningBoltProjectile::LightningBoltProjectile(float width, int level)
    : ShooterEffectAmmo("Lightning_ball", "Lightning_ball_mini", kWhite), m_width(width), m_level(level) {
  // For example, a width of 40 gives a collision radius of 20.
  m_radius = width * 0.5f;
}

// There is no Fly here, so the bolt stays where it was launched.
void LightningBoltProjectile::Update(double dt) { ShooterEffectAmmo::Update(dt); }

void LightningBoltProjectile::Launch(const Vector2& position, ShotSink& sink, Players player,
                                     std::unique_ptr<ShooterAmmo> self) {
  // The emitters keep their effect. Instead, the width and player go out in "OnShootLightningBolt"
  // for the scene to clear the strip.
  m_position = position;
  NamedParams bolt;
  bolt.Set("BoltWidth", m_width);
  bolt.Set("Player", player);
  EventSystem::Get().FireEvent("OnShootLightningBolt", &bolt);
  // Level 0 posts "Lightning_mainLevel01" and level 3 posts "Lightning_mainLevel04". The level is
  // not limited here.
  PostEffect("Lightning_mainLevel0" + std::to_string(m_level + 1), position, player, false);
  sink.AddProjectile(std::move(self));
}

std::optional<std::string> LightningBoltProjectile::GetReticleName(int) const {
  return LevelReticle("ReticleLightningWidthLevel", m_level);
}

// --- ColorReplacerProjectile ------------------------------------------------

ColorReplacerProjectile::ColorReplacerProjectile(const GamePieceFlavor& flavor)
    : ShooterEffectAmmo("Color_Replacer_ball", "Color_Replacer_ball_mini", flavor.GetTint()), m_flavor(flavor) {}

void ColorReplacerProjectile::Update(double dt) {
  ShooterEffectAmmo::Update(dt);
  Fly(dt);
}

void ColorReplacerProjectile::Launch(const Vector2& position, ShotSink& sink, Players player,
                                     std::unique_ptr<ShooterAmmo> self) {
  ChangeEffect("Color_Replacer_Main");
  PostEffect("Color_Replacer_Shoot", position, player, true);
  m_position = position;
  sink.AddProjectile(std::move(self));
}

std::optional<std::string> ColorReplacerProjectile::GetReticleName(int orientation) const {
  // Only the two side orientations get their own reticle; every other value gets the plain one.
  if (orientation == kLeft) return std::string("Reticle_color_replacer_left");
  if (orientation == kRight) return std::string("Reticle_color_replacer_right");
  return std::string("Reticle_color_replacer");
}

// This matches the colour cloud's reticle: the tint follows the flavour that will be painted.
void ColorReplacerProjectile::AddReticleParams(NamedParams& params) const {
  params.Set("Tint", m_flavor.GetTint());
}

}  // namespace tesk
