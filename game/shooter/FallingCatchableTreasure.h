#pragma once
// The two falling catchables that reward the player: the ankh coin (worth
// AnkhCoinPointValue; the coins caught are counted) and the treasure of a
// flavour from "TreasureFlavors.txt" (worth the flavour's points). Each
// plays its animation (spinning), shows its value where it is caught (with
// the Cow of Hathor's bonus line once that artifact is owned) and posts
// "OnCatchAnkhCoin" or "OnCatchTreasure". Treasures (Treasures.h) makes them:
//
//   auto coin = GetTreasures().SpawnAnkhCoin(at, PLAYER_1);
//
// A kind whose animation is missing is logged once and falls as a plain
// disc of kDefaultRadius, drawn as nothing.

#include <string>

#include "game/shooter/FallingCatchable.h"

namespace tesk {

class AnimPlayback;
class AnimSystem;
class Texture;
struct TreasureFlavor;

// A coin's or a treasure's animation and its shape.
class FallingCatchableWithAnim : public FallingCatchable {
 public:
  // The disc of a kind without a picture.
  static constexpr float kDefaultRadius = 16.0f;

  ~FallingCatchableWithAnim() override;
  void Draw() override;
  Texture* GetCurrentFrame() const;

 protected:
  FallingCatchableWithAnim(const Vector2& position, const Vector2& velocity, const std::string& onSpawn,
                           const std::string& whileFalling, const std::string& onCatch, Players player);
  // Starts the animation at a random frame, keeps its frames with the level,
  // and gives the object `discs`, or one disc of 0.48 x the frame's larger side.
  void StartAnimation(const std::string& name, const std::vector<CollisionDisc>& discs);
  // The catch text of a value, with the Cow of Hathor's line.
  void SetValueText(int base);

 private:
  AnimPlayback* m_animation = nullptr;
  AnimSystem* m_animSystem = nullptr;
};

class FallingCatchableAnkhCoin : public FallingCatchableWithAnim {
 public:
  FallingCatchableAnkhCoin(const Vector2& position, const Vector2& velocity, Players player);

 protected:
  float GetFallingAcceleration() const override;
  void OnCaught() override;
};

class FallingCatchableTreasure : public FallingCatchableWithAnim {
 public:
  // The flavour is not owned; the registry keeps it.
  FallingCatchableTreasure(const Vector2& position, const Vector2& velocity, const TreasureFlavor* flavor,
                           Players player);
  const TreasureFlavor* GetFlavor() const { return m_flavor; }

 protected:
  float GetFallingAcceleration() const override;
  void OnCaught() override;

 private:
  const TreasureFlavor* m_flavor;
};

}  // namespace tesk
