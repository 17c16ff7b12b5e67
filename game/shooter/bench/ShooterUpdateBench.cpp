// One frame of a shooter in play: the shooter's update (refill countdown,
// held balls, recoil and tilt) with 20 of its balls in flight updated as
// the scene moves them (goal: under 20 µs per frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/platform/input/InputSubsystem.h"
#include "game/playfield/tests/ObjectTestSupport.h"
#include "game/shooter/Shooter.h"
#include "game/shooter/ShooterAmmo.h"
#include "game/shooter/ShooterDescription.h"

namespace tesk {

// The platform's input subsystem is not linked into the benchmark.
PlatformInputSystem* GetInputSystem() { return nullptr; }

namespace {

class Flight : public objtest::ObjectFixture, public ShotSink {
 public:
  void AddProjectile(std::unique_ptr<SceneShot> shot) override { shots.push_back(std::move(shot)); }
  std::vector<std::unique_ptr<SceneShot>> shots;
};

void BM_ShooterUpdateWithTwentyShotsInFlight(benchmark::State& state) {
  Flight flight;
  ShooterDescription skin;
  skin.primaryAmmoOffset = Vector2(0, -6);
  skin.secondaryAmmoOffset1 = Vector2(-34, 10);
  skin.secondaryAmmoOffset2 = Vector2(34, 10);
  Shooter shooter(1, PLAYER_1, skin);
  for (int i = 0; i < 20; ++i) {
    auto ball = BallProjectile::Make(GamePieceFlavor::FromName(i % 2 ? "red" : "blue", PLAYER_1));
    ball->SetPosition(Vector2(20.0f + i * 40.0f, 450.0f));
    ball->SetVelocity(Vector2(0, -800));
    if (i % 4 == 0) ball->AddReflectorHit();
    flight.AddProjectile(std::move(ball));
  }
  shooter.Reload(BallProjectile::Make(GamePieceFlavor::FromName("red", PLAYER_1)));
  shooter.Reload(BallProjectile::Make(GamePieceFlavor::FromName("blue", PLAYER_1)));
  int frame = 0;
  for (auto _ : state) {
    const double dt = 1.0 / 60.0;
    shooter.Move(frame++ % 2 ? 3 : -3);
    shooter.Update(dt);
    for (auto& shot : flight.shots) {
      shot->Update(dt);
      // Keep the balls in the field so every frame does the same work.
      auto* ball = static_cast<ShooterAmmo*>(shot.get());
      if (ball->GetPosition().y < 0.0f) ball->SetPosition(Vector2(ball->GetPosition().x, 450.0f));
      benchmark::DoNotOptimize(ball->IsFinished());
    }
  }
}
BENCHMARK(BM_ShooterUpdateWithTwentyShotsInFlight);

}  // namespace
}  // namespace tesk
