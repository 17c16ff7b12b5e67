// One logic frame of a battle: the treasure holder in the middle of a long
// track, two trains of 40 balls of each side pushing it from both ends,
// through the battle scene's frame (trains, the holder's moves once per
// train and its contacts, force balls, the tug of war). Goal: under 0.5 ms
// a frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/NamedParams.h"
#include "engine/core/Random.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/TrainWedge.h"
#include "game/playfield/tests/TrainTestSupport.h"
#include "game/scenes/BattleLevelData.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneBattle.h"

namespace tesk {
namespace {

// Twenty sections of 400 units, the last listed first (the player's trains
// enter there).
std::string BattleTrack() {
  std::string verts = "Verts {";
  for (int v = 0; v <= 200; ++v) {
    verts += " Vert " + std::to_string(v * 40) + " " + std::to_string(static_cast<int>(30 * std::sin(v * 0.1))) + " 0";
  }
  std::string list = "Sections {";
  for (int n = 0; n < 20; ++n) {
    const int s = n == 0 ? 19 : n - 1;
    list += " \"s" + std::to_string(s) + "\" {";
    for (int k = 0; k <= 10; ++k) list += " " + std::to_string(s * 10 + k);
    list += " }";
  }
  return verts + " }\n" + list + " }\n";
}

class Battle : public traintest::TrainFixture {
 public:
  Battle() : file(TeskPath("GameDataPath", "bench/path.trk"), BattleTrack()), level(TeskPath(), false, false, "") {
    const std::string data = "StartSpeed s0 55\nEndSpeed s19 55\nDanger s17\n";
    track = std::make_unique<Track>(file, false, 0, &data);
    for (int n = 1; n <= 10; ++n) {
      BattleProgressionData& entry = level.GetProgressionData()[n];
      entry.spawn.NumSpheresToSpawnWith = 40;
      entry.spawn.ColorSpawnStreak = 0.5f;
      entry.NumSpheresAsFloat = 40.0f;
      entry.InitialSpawnVelocity = 300.0f;
      entry.ReplacementSpawnVelocity = 200.0f;
      entry.MaximumForceBalls = 5;
      entry.NumberOfMatchesBeforeForceBallCanSpawn = 3;
      for (int d = 0; d < 4; ++d) entry.GamePieceFlavorsByDifficulty[d] = {"red", "blue", "green", "yellow"};
    }
    InstallLevelTrainMaker();
    SeedRandom(7);
    behaviour.SetDifficulty("Medium");
    scene = std::make_unique<SceneBattle>(&level, &behaviour, false, "");
    scene->SetTrack(track.get());
    scene->OnSpawnTreasureHolder(NamedParams());
    for (int i = 0; i < 2; ++i) {
      scene->OnSpawnPlayerTrain(NamedParams());
      scene->OnSpawnEnemyTrain(NamedParams());
    }
  }
  ~Battle() { scene.reset(); }
  TrackFile file;
  std::unique_ptr<Track> track;
  BattleLevelData level;
  GameCampaignBehavior behaviour{"Freeplay"};
  std::unique_ptr<SceneBattle> scene;
};

void BM_BattleFieldOneFrame(benchmark::State& state) {
  auto field = std::make_unique<Battle>();
  double now = 0.0;
  for (auto _ : state) {
    field->scene->Update(now, now + 1.0 / 60.0);
    now += 1.0 / 60.0;
    // A holder pushed far from the middle, or trains merged: a fresh field.
    const float at = field->scene->GetHolders()[0]->GetTrackPosition().GetDistanceFromStart();
    if (field->scene->GetTrains().size() < 2 || at < 1000.0f || at > 7000.0f) {
      state.PauseTiming();
      field.reset();
      field = std::make_unique<Battle>();
      now = 0.0;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(at);
  }
  int balls = 0;
  for (const auto& train : field->scene->GetTrains()) balls += train->GetNumPieces();
  state.counters["balls"] = balls;
  state.counters["trains"] = static_cast<double>(field->scene->GetTrains().size());
}
BENCHMARK(BM_BattleFieldOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
