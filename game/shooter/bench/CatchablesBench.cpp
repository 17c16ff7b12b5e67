// One frame of the scene's falling coins and treasures: 100 of them
// updated (motion, side bounces, their emitters) and swept against the
// shooter's catch rectangle, with the end test the scene asks first (goal:
// under 50 µs per frame). Half are coins of the one-disc default shape,
// half treasures of a two-disc flavour.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "game/playfield/tests/ObjectTestSupport.h"
#include "game/shooter/FallingCatchable.h"
#include "game/shooter/ShooterServices.h"
#include "game/shooter/Treasures.h"

namespace tesk {

// (The input subsystem's stand-in is ShooterUpdateBench's.)

namespace {

class Field : public objtest::ObjectFixture {
 public:
  Field() {
    GetShooterServices().playfieldRect = [] { return AABB2d(-44.0f, -25.0f, 954.0f, 537.0f); };
    treasures.LoadText(
        "Flavor Ruby { TreasureAnim Ball_red Points 100 Collision {\n disc offset=(0,-3) radius=10\n"
        " disc offset=(0,5) radius=7\n } }",
        "TreasureFlavors.txt");
  }
  ~Field() { GetShooterServices() = ShooterServices(); }

  // 100 new ones spread over the top half, launched as the spawners launch them.
  void Release() {
    falling.clear();
    for (int i = 0; i < 100; ++i) {
      const Vector2 at(20.0f + 8.7f * i, 60.0f + static_cast<float>(i % 10) * 20.0f);
      if (i % 2) {
        falling.push_back(treasures.SpawnTreasureByName(at, "Ruby", PLAYER_1));
      } else {
        falling.push_back(treasures.SpawnAnkhCoin(at, PLAYER_1));
      }
    }
  }

  Treasures treasures;
  std::vector<std::unique_ptr<FallingCatchable>> falling;
};

void BM_HundredFallingCatchablesUpdatedAndCatchTested(benchmark::State& state) {
  Field field;
  SeedRandom(5);
  field.Release();
  const AABB2d catchArea(700.0f, 440.0f, 800.0f, 480.0f);
  const double dt = 1.0 / 60.0;
  int frame = 0;
  int caught = 0;
  for (auto _ : state) {
    // A second and a half of falling, then a fresh set (not timed).
    if (++frame % 90 == 0) {
      state.PauseTiming();
      field.Release();
      state.ResumeTiming();
    }
    for (auto& catchable : field.falling) {
      if (catchable->IsFinished()) continue;
      catchable->Update(dt);
      caught += catchable->TestCollisionWithRect(catchArea, dt) < 1.0f;
    }
  }
  benchmark::DoNotOptimize(caught);
}
BENCHMARK(BM_HundredFallingCatchablesUpdatedAndCatchTested)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
