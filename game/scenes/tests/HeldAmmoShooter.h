#pragma once
// The ammunition part of the scene tests' shooters: up to two shots held,
// primary first, reloaded, discarded and replaced as a shooter does. A test's
// shooter adds its position and catch bounds.
//
//   class FakeShooter : public HeldAmmoShooter {
//     Vector2 GetPosition() const override { ... }
//     AABB2d GetCatchBounds() const override { ... }
//   };

#include <memory>
#include <utility>
#include <vector>

#include "game/scenes/SceneLinks.h"

namespace tesk::scenetests {

class HeldAmmoShooter : public SceneShooter {
 public:
  bool NeedsAmmo() const override { return held.size() < 2; }
  bool Reload(std::unique_ptr<SceneShot> shot) override {
    held.push_back(std::move(shot));
    return true;
  }
  SceneShot* GetPrimaryAmmo() const override { return held.empty() ? nullptr : held[0].get(); }
  SceneShot* GetSecondaryAmmo() const override { return held.size() < 2 ? nullptr : held[1].get(); }
  void DiscardPrimaryAmmo() override {
    if (!held.empty()) held.erase(held.begin());
  }
  void DiscardSecondaryAmmo() override {
    if (held.size() > 1) held.erase(held.begin() + 1);
  }
  void ReplacePrimaryAmmo(std::unique_ptr<SceneShot> shot) override {
    if (held.empty()) held.push_back(nullptr);
    held[0] = std::move(shot);
  }

  std::vector<std::unique_ptr<SceneShot>> held;
};

}  // namespace tesk::scenetests
