// One frame of four trains of 75 balls: speed control and movement of
// every segment, ten shots tested against the trains, shots rolling in and
// the matching they cause (goal: under 0.3 ms per frame).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/TrainBuildingStrategies.h"
#include "game/playfield/tests/TrainTestSupport.h"

namespace tesk {
namespace {

// A gently winding track of 300 segments of 40 units.
std::string WindingTrack() {
  std::string verts = "Verts {";
  std::string list = "Sections {";
  for (int s = 0; s < 30; ++s) {
    list += " \"s" + std::to_string(s) + "\" {";
    for (int k = 0; k <= 10; ++k) {
      const int v = s * 10 + k;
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

class Field : public traintest::TrainFixture {
 public:
  Field() : file(TeskPath("GameDataPath", "bench/path.trk"), WindingTrack()) {
    const std::string data = "StartSpeed s0 120\nEndSpeed s29 120\n";
    winding = std::make_unique<Track>(file, false, 0, &data);
    SeedRandom(7);
    for (int i = 0; i < 4; ++i) trains.push_back(Build(i));
  }
  std::unique_ptr<Train> Build(int i) {
    const char* colours[] = {"red", "blue", "green", "yellow"};
    std::vector<std::string> names{"P"};
    for (int k = 0; k < 75; ++k) names.push_back(colours[Random() % 4]);
    traintest::ListStrategy strategy(names, winding->FindSectionByName("s0"), 2600.0f + 2700.0f * i);
    return std::make_unique<Train>(winding.get(), &strategy, PLAYER_1, TRAIN_FACING_FORWARD, 25);
  }
  TrackFile file;
  std::unique_ptr<Track> winding;
  std::vector<std::unique_ptr<Train>> trains;
};

void BM_FourTrainsOf75OneFrame(benchmark::State& state) {
  Field field;
  const float dt = 1.0f / 60.0f;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int s = 0; s < 10; ++s) {
      Train& train = *field.trains[static_cast<std::size_t>(s % 4)];
      const int index = 1 + (frame * 7 + s * 13) % (train.GetNumPieces() - 1);
      TrainShot shot;
      shot.position = train.At(index)->GetPosition() + Vector2(0.0f, 80.0f);
      shot.velocity = Vector2(0.0f, -900.0f);
      shot.flavor = GamePieceFlavor::FromName(s % 2 ? "red" : "blue", PLAYER_1);
      float seconds = dt;
      TrainPiece* hit = train.EvaluateShot(shot, seconds);
      // One shot in ten frames lands.
      if (frame % 10 == 0 && s == 0) {
        shot.position = train.At(index)->GetPosition() + Vector2(0.0f, 20.0f);
        seconds = dt;
        hit = train.EvaluateShot(shot, seconds);
        if (hit) train.InsertShotBall(shot, hit);
      }
      benchmark::DoNotOptimize(hit);
    }
    for (auto& train : field.trains) train->Update(dt);
    // Keep the field full: a train that has run far or thinned out starts again.
    for (int i = 0; i < 4; ++i) {
      auto& train = field.trains[static_cast<std::size_t>(i)];
      if (train->GetNumPieces() < 60 || train->GetLeadDistanceToEnd() < 200.0f) {
        state.PauseTiming();
        train.reset();
        train = field.Build(i);
        state.ResumeTiming();
      }
    }
  }
}
BENCHMARK(BM_FourTrainsOf75OneFrame)->Unit(benchmark::kMicrosecond);

// Updates of a puzzle train of N balls of one colour with a gap after each
// ("Red Gap" N times), on a straight track long enough for it: the gaps are
// pulled shut ball by ball (goal: time linear in N).
class GappedTrain : public traintest::TrainFixture {
 public:
  explicit GappedTrain(int balls)
      : file(TeskPath("GameDataPath", "bench/straight.trk"),
             "Verts { Vert 0 0 0 Vert 1000000 0 0 }\nSections { \"Entry\" { 0 1 } }\n") {
    const std::string data = "StartSpeed Entry 0\nEndSpeed Entry 0\n";
    straight = std::make_unique<Track>(file, false, 0, &data);
    std::vector<std::string> names;
    for (int k = 0; k < balls; ++k) {
      names.push_back("red");
      names.push_back("Gap");
    }
    PuzzleTrainBuildingStrategy puzzle("Entry", 100, names);
    train = std::make_unique<Train>(straight.get(), &puzzle, PLAYER_1, TRAIN_FACING_FORWARD, 25);
  }
  TrackFile file;
  std::unique_ptr<Track> straight;
  std::unique_ptr<Train> train;
};

void BM_GappedPuzzleTrainUpdate(benchmark::State& state) {
  GappedTrain field(static_cast<int>(state.range(0)));
  for (auto _ : state) field.train->Update(1.0f / 600.0f);
  state.counters["pieces"] = field.train->GetNumPieces();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GappedPuzzleTrainUpdate)->RangeMultiplier(2)->Range(256, 4096)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
