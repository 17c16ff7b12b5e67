// One logic frame of a classic field: four trains of 75 balls (300 on the
// track) rolling through the train scene with 10 shots in flight, each shot
// tested against every ball and the aim traced from the shooter. Goal:
// under 0.5 ms a frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/tests/TrainTestSupport.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneWithTrains.h"
#include "game/scenes/tests/TrainSceneFakes.h"

namespace tesk {
namespace {

// Builds the track text: 301 vertices 40 units apart in x, with y = int(30·sin(v·0.1)), and 30
// sections of 11 vertex indices each, where every section shares its first index with the previous
// section's last.
std::string WindingTrack() {
  std::string verts = "Verts {";
  std::string list = "Sections {";
  for (int s = 0; s < 30; ++s) {
    list += " \"s" + std::to_string(s) + "\" {";
    for (int k = 0; k <= 10; ++k) {
      const int v = s * 10 + k;
      // A section's first vertex is already written by the section before it, so only s0 writes
      // its k = 0 vertex. For example, v = 10 comes from s0 at k = 10 and is skipped for s1 at k =
      // 0.
      if (s == 0 || k > 0) {
        verts += " Vert " + std::to_string(v * 40) + " " + std::to_string(static_cast<int>(30 * std::sin(v * 0.1))) +
                 " 0";
      }
      list += " " + std::to_string(v);
    }
    list += " }";
  }
  return verts + " }\n" + list + " }\n";
}

using BenchScene = scenetests::BareTrainScene;

// A shot hovering above the field: tested every frame, never landing.
class HoveringShot : public scenetests::FlyingShot {
 public:
  using FlyingShot::FlyingShot;
  bool IsFinished() const override { return false; }
};

class Field : public traintest::TrainFixture {
 public:
  // `file` is declared before `winding`, so it is built first, and the Track reads it.
  Field() : file(TeskPath("GameDataPath", "bench/path.trk"), WindingTrack()) {
    const std::string data = "StartSpeed s0 120\nEndSpeed s29 120\n";
    winding = std::make_unique<Track>(file, false, 0, &data);
    scene.SetTrack(winding.get());
    // Seeding before Build makes the colour draws repeat from run to run.
    SeedRandom(7);
    for (int i = 0; i < 4; ++i) scene.AddTrain(Build(i));
    for (int s = 0; s < 10; ++s) {
      scene.AddProjectile(
          std::make_unique<HoveringShot>(Vector2(400.0f + 900.0f * s, -400.0f), Vector2(0.0f, -0.001f), 14.0f));
    }
  }
  std::unique_ptr<SceneTrain> Build(int i) {
    const char* colours[] = {"red", "blue", "green", "yellow"};
    std::vector<std::string> names{"P"};
    for (int k = 0; k < 75; ++k) names.push_back(colours[Random() % 4]);
    auto strategy =
        std::make_unique<traintest::ListStrategy>(names, winding->FindSectionByName("s0"), 2600.0f + 2700.0f * i);
    return MakeSceneTrain(std::move(strategy), winding.get(), PLAYER_1, 1, 25);
  }
  TrackFile file;
  std::unique_ptr<Track> winding;
  BenchScene scene;
};

void BM_ClassicFieldOneFrame(benchmark::State& state) {
  Field field;
  double now = 0.0;
  for (auto _ : state) {
    field.scene.Update(now, now + 1.0 / 60.0);
    now += 1.0 / 60.0;
    int balls = 0;
    for (const auto& train : field.scene.GetTrains()) balls += train->GetNumPieces();
    // Merges and matches shrink the field. Below 280 pieces or four trains, the trains are rebuilt
    // with the timer paused, so rebuilding is not counted as frame time.
    if (balls < 280 || field.scene.GetTrains().size() < 4) {
      state.PauseTiming();
      field.scene.DeleteAllTrains();
      for (int i = 0; i < 4; ++i) field.scene.AddTrain(field.Build(i));
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(balls);
  }
}
BENCHMARK(BM_ClassicFieldOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
