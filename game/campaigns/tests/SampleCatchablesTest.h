#pragma once
// The sample level with its catchables, for the scripted headless tests that
// catch coins: the sample "TreasureFlavors.txt", the scene's catchable
// makers and the play field rectangle kept as the game keeps it; and a
// scripted player that aims as the aiming player and, while a coin falls,
// runs under it and holds its fire (or, told to leave coins, stays away):
//
//   class MyLevel : public SampleCatchablesTest {
//    protected:
//     MyLevel() { SeedRandom(29); }
//   };
//   CoinCatchingPlayer player(*scene);  player.Attach(shooter, &sink);

#include <algorithm>
#include <cmath>

#include "game/campaigns/tests/SampleLevelTest.h"
#include "game/campaigns/tests/ScriptedPlay.h"
#include "game/scenes/SceneCatchables.h"
#include "game/scenes/SceneLinks.h"
#include "game/shooter/FallingCatchable.h"
#include "game/shooter/FallingCatchableTreasure.h"
#include "game/shooter/ShooterServices.h"
#include "game/shooter/Treasures.h"

namespace tesk::scenetests {

class CoinCatchingPlayer : public AimingPlayer {
 public:
  using AimingPlayer::AimingPlayer;

  void Update(double seconds) override {
    if (!m_shooter) return;
    const FallingCatchable* coin = FallingCoin();
    if (!coin) {
      Aim(seconds);
      return;
    }
    const float x = m_shooter->GetPosition().x;
    float target = coin->GetPosition().x;
    // Leaving it: the side of the field farther from where the coin was first seen.
    if (coin != m_seen) {
      m_seen = coin;
      m_away = target < 455.0f ? 860.0f : 50.0f;
    }
    if (leaveCoins) target = m_away;
    const float dx = target - x;
    if (std::fabs(dx) > 1.0f) m_shooter->Move(static_cast<int>(std::lround(std::clamp(dx, -kSlide, kSlide))));
  }

  bool leaveCoins = false;

 private:
  const FallingCatchable* m_seen = nullptr;
  float m_away = 50.0f;

  const FallingCatchable* FallingCoin() const {
    for (const auto& object : m_trains.GetCollideables()) {
      auto* coin = dynamic_cast<const FallingCatchableAnkhCoin*>(object.get());
      if (coin && !coin->IsCaught()) return coin;
    }
    return nullptr;
  }
};

class SampleCatchablesTest : public SampleLevelTest {
 protected:
  SampleCatchablesTest() : SampleLevelTest({"maps/vale", "levels/Classic"}, {"Classic"}) {
    PutFromSourceData("TreasureFlavors.txt");
    GetTreasures().Clear();
    GetTreasures().Load("TreasureFlavors.txt");
    InstallSceneCatchables();
    // The play field as the game keeps it: the rectangle the session stores.
    GetSessionLinks().storePlayfieldRect = [this](const AABB2d& rect) { stored = rect; };
    GetSceneLinks().playfieldRect = [this] { return stored; };
    GetShooterServices().playfieldRect = [] { return GetSceneLinks().GetPlayfieldRect(); };
  }
  ~SampleCatchablesTest() override {
    GetShooterServices() = ShooterServices();
    GetTreasures().Clear();
  }

  AABB2d stored{0, 0, 910, 512};
};

}  // namespace tesk::scenetests
