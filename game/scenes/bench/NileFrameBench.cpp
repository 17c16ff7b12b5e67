// One logic frame of crossing the Nile with every river line full: three
// lines of 1600 units, each carrying a stream of ten-ball trains spaced
// their own length apart, and the win train on its long stretch, through
// the scene's whole frame (trains, spawning, exited trains deleted, the
// win and loss checks). Goal: under 0.5 ms a frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Random.h"
#include "game/playfield/tests/TrainTestSupport.h"
#include "game/scenes/CrossingTheNileLevelData.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneCrossingTheNile.h"

namespace tesk {
namespace {

// Three straight river lines of 1600 units and a raft stretch of 4000.
const char* const kTrack =
    "Verts { Vert 0 100 0  Vert 1600 100 0  Vert 1600 200 0  Vert 0 200 0  Vert 0 300 0  Vert 1600 300 0"
    "  Vert 0 400 0  Vert 2000 400 0  Vert 4000 400 0 }\n"
    "Sections { \"River0\" { 0 1 }  \"River1\" { 2 3 }  \"River2\" { 4 5 }  \"Raft\" { 6 7 }  \"RaftEnd\" { 7 8 } }\n";

const char* const kLevel = R"(
MapPath m
AvailableGamePieceFlavors { red blue green yellow }
WinTrain { TrackSection Raft Speed 5 Flavors { red red blue blue green green yellow yellow } }
TrainTrack { TrackSection River0 Speed 60 NumSpheresToSpawnWith 10 ColorSpawnStreak 0.5 LengthWhenNextTrainSpawns 360 }
TrainTrack { TrackSection River1 Speed 60 NumSpheresToSpawnWith 10 ColorSpawnStreak 0.5 LengthWhenNextTrainSpawns 360 }
TrainTrack { TrackSection River2 Speed 60 NumSpheresToSpawnWith 10 ColorSpawnStreak 0.5 LengthWhenNextTrainSpawns 360 }
)";

constexpr double kStep = 1.0 / 60.0;

class River : public traintest::TrainFixture {
 public:
  River() {
    std::string data;
    track = tracktest::MakeTrack(kTrack, &data);
    files.Add("levels/CrossingTheNile/bench.lvl", kLevel);
    level = std::make_unique<CrossingTheNileLevelData>(TeskPath("GameDataPath", "levels/CrossingTheNile/bench.lvl"));
    SeedRandom(7);
    scene = std::make_unique<SceneCrossingTheNile>(level.get(), nullptr);
    scene->SetTrack(track.get());
    scene->Load(*level);
    scene->StartPlaying();
    // The intro, then half a minute: every line is full from end to end.
    for (int i = 0; i < 60 * 40; ++i) Frame();
  }
  ~River() { scene.reset(); }
  void Frame() {
    scene->Tick(now, now + kStep);
    now += kStep;
  }
  std::unique_ptr<Track> track;
  std::unique_ptr<CrossingTheNileLevelData> level;
  std::unique_ptr<SceneCrossingTheNile> scene;
  double now = 0.0;
};

void BM_NileOneFrameEveryLineFull(benchmark::State& state) {
  auto river = std::make_unique<River>();
  if (river->scene->GetState() != SceneCrossingTheNile::kPlaying) {
    state.SkipWithError("the river did not reach play");
    return;
  }
  for (auto _ : state) {
    river->Frame();
    if (river->scene->GetState() != SceneCrossingTheNile::kPlaying) {
      state.PauseTiming();
      river = std::make_unique<River>();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(river->scene->GetTrains().size());
  }
  int balls = 0;
  for (const auto& train : river->scene->GetTrains()) balls += train->GetNumPieces();
  state.counters["balls"] = balls;
  state.counters["trains"] = static_cast<double>(river->scene->GetTrains().size());
}
BENCHMARK(BM_NileOneFrameEveryLineFull)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
