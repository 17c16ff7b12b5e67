#pragma once
// FallingCatchablePowerup: a powerup falling for a shooter to catch — the
// body picture of its rule's level ("gfx/powerups/fall/base_01" to
// "base_04"), the kind's icon (tinted by the colour kinds) over an optional
// underlay, and the "FallingPowerup_..." effects in the rule's colour. Each
// kind (FallingCatchablePowerups.h) says what its catch posts; this base
// then posts "OnCatchPowerupColor<flavour>" for the scripted placeables.
//
//   auto pickup = rule->CreateCatchable(scene, at, FallingCatchable::RandomStartVelocity(), PLAYER_1);
//   scene.AddCollideable(std::move(pickup));
//
// A game won while it falls ("OnGameWonBegin") turns it into treasures: it
// finishes, and when the scene removes it (BeforeRemoval) it posts
// "SpawnTreasure" with its position and player, once. A lost game
// ("OnGameLostBegin") removes it without anything. IsFinished stays a pure
// query. Main thread only.

#include <memory>

#include "engine/core/console/GameVar.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/shooter/FallingCatchable.h"

namespace tesk {

class PowerupRule;
class Texture;

extern GameVarStreamableType<float> PowerupFallingAcceleration;

class FallingCatchablePowerup : public FallingCatchable {
 public:
  // The body's radius when its picture is missing.
  static constexpr float kDefaultRadius = 16.0f;

  FallingCatchablePowerup(PowerupRule* rule, const Vector2& position, const Vector2& velocity, Players player);
  ~FallingCatchablePowerup() override;

  bool IsFinished() const override;
  void BeforeRemoval() override;
  void Draw() override;

  PowerupRule* GetRule() const { return m_rule; }
  const GamePieceFlavor& GetFlavor() const { return m_flavor; }
  Texture* GetBaseTexture() const { return m_baseTexture; }
  bool WillLeaveTreasure() const { return m_leaveTreasure; }
  bool WillVanish() const { return m_vanish; }
  // The icon's tint: white, the ball colour for the colour kinds.
  virtual Rgba GetIconTint() const { return Rgba::kWhite; }

  // The body picture's name for a level index: "gfx/powerups/fall/base_0"
  // and the index + 1 limited to 1..4.
  static std::string BaseTextureName(int level);

 protected:
  float GetFallingAcceleration() const override;
  void OnCaught() override;
  // The kind's own catch: its events and sound.
  virtual void OnCaught(Players player) = 0;

 private:
  struct Connections;

  PowerupRule* m_rule;
  Texture* m_baseTexture = nullptr;
  Texture* m_icon = nullptr;
  Texture* m_underlayIcon = nullptr;
  GamePieceFlavor m_flavor;
  bool m_leaveTreasure = false;
  bool m_vanish = false;
  std::unique_ptr<Connections> m_connections;
};

}  // namespace tesk
