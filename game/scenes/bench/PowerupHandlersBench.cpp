// What one powerup event costs the train scene on a full field: four trains
// of 75 balls (300) winding across the whole canvas, and a fireball hit, a
// colour-cloud hit and a sandstorm step (one taking a row of balls, one
// still below every ball, as most steps are, and one sweeping the lower
// half at once, the worst a step can meet). Goal: under 50 µs each; a
// destroyed ball costs its burst, point and statistics events.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "game/playfield/GamePieceFlavor.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/tests/TrainTestSupport.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/tests/TrainSceneFakes.h"

namespace tesk {
namespace {

constexpr int kRows = 12;

// One section winding left and right in rows 40 units apart over the canvas
// (the file stores y up).
std::string SerpentineTrack() {
  std::string verts = "Verts {";
  std::string list = "Sections { \"s0\" {";
  int v = 0;
  for (int row = 0; row < kRows; ++row) {
    const int y = 20 + 40 * row;
    for (int k = 0; k <= 29; ++k) {
      const int x = row % 2 == 0 ? 20 + 30 * k : 890 - 30 * k;
      verts += " Vert " + std::to_string(x) + " " + std::to_string(-y) + " 0";
      list += " " + std::to_string(v++);
    }
  }
  return verts + " }\n" + list + " } }\n";
}

class Field : public traintest::TrainFixture {
 public:
  Field() : file(TeskPath("GameDataPath", "bench/path.trk"), SerpentineTrack()) {
    const std::string data = "StartSpeed s0 0\nEndSpeed s0 0\n";
    track = std::make_unique<Track>(file, false, 0, &data);
    scene.SetTrack(track.get());
    Refill();
  }
  void Refill() {
    scene.DeleteAllTrains();
    SeedRandom(11);
    const char* colours[] = {"red", "blue", "green", "yellow"};
    for (int i = 0; i < 4; ++i) {
      std::vector<std::string> names{"P"};
      for (int k = 0; k < 75; ++k) names.push_back(colours[Random() % 4]);
      auto strategy = std::make_unique<traintest::ListStrategy>(names, track->FindSectionByName("s0"),
                                                                2600.0f + 2700.0f * i);
      scene.AddTrain(MakeSceneTrain(std::move(strategy), track.get(), PLAYER_1, 1, 25));
    }
  }
  int Balls() const { return scene.CountBalls(); }

  TrackFile file;
  std::unique_ptr<Track> track;
  scenetests::BareTrainScene scene;
};

// Runs the event once per iteration on a full field; the refill between
// iterations is not timed.
void Measure(benchmark::State& state, const char* event, const NamedParams& params, bool destroys) {
  Field field;
  int destroyed = 0;
  for (auto _ : state) {
    NamedParams copy = params;
    const int before = field.Balls();
    EventSystem::Get().FireEvent(event, &copy);
    if (destroys) {
      state.PauseTiming();
      destroyed += before - field.Balls();
      field.Refill();
      state.ResumeTiming();
    }
  }
  state.counters["balls"] = field.Balls();
  state.counters["destroyed"] = benchmark::Counter(destroyed, benchmark::Counter::kAvgIterations);
}

void BM_FireballHit(benchmark::State& state) {
  NamedParams p;
  p.Set("Origin", Vector2(455, 220));
  p.Set("Radius", 60.0f);
  p.Set("Level", 1);
  p.Set("Player", PLAYER_1);
  Measure(state, "OnPowerupFireballHit", p, true);
}
BENCHMARK(BM_FireballHit)->Unit(benchmark::kMicrosecond);

void BM_ColorCloudHit(benchmark::State& state) {
  NamedParams p;
  p.Set("Origin", Vector2(455, 220));
  p.Set("Radius", 80.0f);
  p.Set("Flavor", GamePieceFlavor::FromName("red", PLAYER_1));
  p.Set("Player", PLAYER_1);
  Measure(state, "OnPowerupColorCloudHit", p, false);
}
BENCHMARK(BM_ColorCloudHit)->Unit(benchmark::kMicrosecond);

void BM_SandstormStepSweepingHalf(benchmark::State& state) {
  NamedParams p;
  p.Set("TopPosition", 256.0f);
  p.Set("Player", PLAYER_1);
  Measure(state, "OnPowerupSandstormUpdate", p, true);
}
BENCHMARK(BM_SandstormStepSweepingHalf)->Unit(benchmark::kMicrosecond);

// The storm line reaching a row of balls takes the whole row in one step.
void BM_SandstormStepTakingOneRow(benchmark::State& state) {
  NamedParams p;
  p.Set("TopPosition", 470.0f);
  p.Set("Player", PLAYER_1);
  Measure(state, "OnPowerupSandstormUpdate", p, true);
}
BENCHMARK(BM_SandstormStepTakingOneRow)->Unit(benchmark::kMicrosecond);

void BM_SandstormStepAtTheBottom(benchmark::State& state) {
  NamedParams p;
  p.Set("TopPosition", 505.0f);
  p.Set("Player", PLAYER_1);
  Measure(state, "OnPowerupSandstormUpdate", p, false);
}
BENCHMARK(BM_SandstormStepAtTheBottom)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
