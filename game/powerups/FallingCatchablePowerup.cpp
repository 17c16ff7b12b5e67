/*
 * Builds a falling powerup pickup from its rule and decides what it leaves behind. The constructor
 * picks the body texture for the rule's level, raises the spawn point by part of that texture's
 * height, tints the spawn, fall and catch effects in the rule's colour, and sizes a collision disc
 * from the texture. It also subscribes to the game-won and game-lost events, and the Connections
 * holder disconnects those handlers when the pickup is destroyed, because they capture this.
 * Either event only sets a flag, which IsFinished reads. BeforeRemoval then turns a win into a
 * "SpawnTreasure" event unless the base class had already finished the pickup.
 */
#include "game/powerups/FallingCatchablePowerup.h"

#include <algorithm>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/data/LocalizedString.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/powerups/PowerupRule.h"

namespace tesk {

// Default 400; GetFallingAcceleration multiplies it by the player's sign, so the two players'
// pickups fall in opposite directions.
GameVarStreamableType<float> PowerupFallingAcceleration("PowerupFallingAcceleration", 400.0f, true,
                                                        "(No description)");

namespace {

// Without a rule the level counts as 0, giving "base_01"; callers treat a null result as a missing
// picture.
Texture* BaseTextureOf(const PowerupRule* rule) {
  return GetPlayfieldServices().GetTexture(
      FallingCatchablePowerup::BaseTextureName(rule ? rule->GetCurrentLevel() : 0));
}

// The body is drawn centred a little above the place the powerup was released.
Vector2 RaisedPosition(const PowerupRule* rule, Vector2 position) {
  // For a 40-unit-high body, y drops by 18; without a texture the position is returned unchanged.
  if (Texture* base = BaseTextureOf(rule)) position.y -= 0.45f * static_cast<float>(base->GetHeight());
  return position;
}

// A null rule gives white for all three effect tints.
Rgba FlavorTint(const PowerupRule* rule) {
  return rule ? rule->GetAssociatedFlavor().GetTint() : Rgba::kWhite;
}

// Draws nothing if either the texture or the renderer is absent; otherwise draws at the texture's
// own pixel size, unrotated, at unit scale.
void DrawCentered(Texture* texture, const Vector2& at, const Rgba& tint) {
  PlatformRenderer* renderer = GetObjectRenderer();
  if (!texture || !renderer) return;
  const Vector2 size(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
  renderer->DrawTexturedRectCentered2d(texture, at, size, 0.0f, Vector2(1.0f, 1.0f), tint);
}

}  // namespace

struct FallingCatchablePowerup::Connections {
  std::vector<EventConnection> list;
  ~Connections() {
    for (EventConnection& connection : list) connection.disconnect();
  }
};

// Level 0 gives "base_01", level 2 gives "base_03", and levels 3 and up all give "base_04";
// negative levels give "base_01".
std::string FallingCatchablePowerup::BaseTextureName(int level) {
  const int digit = std::clamp(level + 1, 1, 4);
  return "gfx/powerups/fall/base_0" + std::to_string(digit);
}

FallingCatchablePowerup::FallingCatchablePowerup(PowerupRule* rule, const Vector2& position,
                                                 const Vector2& velocity, Players player)
    : FallingCatchable(RaisedPosition(rule, position), velocity, "FallingPowerup_OnSpawn", FlavorTint(rule),
                       "FallingPowerup_WhileFalling", FlavorTint(rule), "FallingPowerup_OnCatch", FlavorTint(rule),
                       player),
      m_rule(rule),
      m_connections(std::make_unique<Connections>()) {
  // Same lookup as RaisedPosition made for the base-class argument, so the raise and the drawn
  // body use one texture.
  m_baseTexture = BaseTextureOf(rule);
  if (rule) {
    m_icon = rule->GetIcon();
    m_underlayIcon = rule->GetUnderlayIcon();
    m_flavor = rule->GetAssociatedFlavor();
    // Falls back to white when the rule gives no catch colour; the coloured kinds later replace
    // this colour with their own tint.
    SetCatchText(ExpandLocalizedText(rule->GetCatchText()), rule->GetCatchTextColor().value_or(Rgba::kWhite));
    LogSystem::Get().LogLevel(kLogLevelTrace, "CATCHABLE: a powerup '%s'\n", rule->GetName());
  }
  float radius = kDefaultRadius;
  // A 64x48 body gives 0.48 * 64 = 30.72. A missing texture or one with zero size keeps
  // kDefaultRadius (16).
  if (m_baseTexture) {
    radius = 0.48f * static_cast<float>(std::max(m_baseTexture->GetWidth(), m_baseTexture->GetHeight()));
  }
  if (radius <= 0.0f) radius = kDefaultRadius;
  AddCollisionDisc(radius, Vector2(0.0f, 0.0f));
  // The handlers only set flags, so a win or loss takes effect when the scene next asks
  // IsFinished.
  EventSystem& events = EventSystem::Get();
  m_connections->list.push_back(
      events.RegisterHandler("OnGameWonBegin", [this](const NamedParams&) { m_leaveTreasure = true; }));
  m_connections->list.push_back(
      events.RegisterHandler("OnGameLostBegin", [this](const NamedParams&) { m_vanish = true; }));
}

FallingCatchablePowerup::~FallingCatchablePowerup() = default;

float FallingCatchablePowerup::GetFallingAcceleration() const {
  return PowerupFallingAcceleration.value * static_cast<float>(GetPlayerSign());
}

// The win and loss flags finish the pickup on their own, without the base class's own end.
bool FallingCatchablePowerup::IsFinished() const {
  return FallingCatchable::IsFinished() || m_leaveTreasure || m_vanish;
}

void FallingCatchablePowerup::BeforeRemoval() {
  // Caught or lost past the edge first: a powerup caught in the frame of
  // the win is caught, one that left the field leaves nothing.
  if (FallingCatchable::IsFinished()) {
    FallingCatchable::BeforeRemoval();
    return;
  }
  // A lost game, or no game end at all, removes the pickup without any event.
  if (!m_leaveTreasure) return;
  NamedParams params;
  params.Set("Position", GetPosition());
  params.Set("Player", GetPlayer());
  EventSystem::Get().FireEvent("SpawnTreasure", &params);
}

// The body goes over the base-class effects, then the underlay, then the icon, both placed 5 units
// further along y than the body.
void FallingCatchablePowerup::Draw() {
  FallingCatchable::Draw();
  const Vector2 at = GetPosition();
  DrawCentered(m_baseTexture, at, Rgba::kWhite);
  const Vector2 iconAt = at + Vector2(0.0f, 5.0f);
  DrawCentered(m_underlayIcon, iconAt, Rgba::kWhite);
  DrawCentered(m_icon, iconAt, GetIconTint());
}

// The kind's own catch runs first; then the colour event follows, named by appending the flavour's
// name, e.g. flavour "Red" gives "OnCatchPowerupColorRed".
void FallingCatchablePowerup::OnCaught() {
  OnCaught(GetPlayer());
  EventSystem::Get().FireEvent("OnCatchPowerupColor" + m_flavor.GetName());
}

}  // namespace tesk
