// One logic frame of survival: six trains of 50 balls on a long track
// (300 balls), through the whole scene frame (objects, shots, trains and
// their merging, the spawning rule, the timer and its countdown, the speed
// ramp). Goal: under 0.5 ms a frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/tests/TrainTestSupport.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelTrainMaker.h"
#include "game/scenes/SceneSurvival.h"
#include "game/scenes/SurvivalLevelData.h"

namespace tesk {
namespace {

constexpr int kSections = 30;

// Thirty sections of 400 units along a gentle wave.
std::string LongTrack() {
  std::string verts = "Verts {";
  for (int v = 0; v <= kSections * 10; ++v) {
    verts += " Vert " + std::to_string(v * 40) + " " + std::to_string(static_cast<int>(30 * std::sin(v * 0.1))) + " 0";
  }
  std::string list = "Sections {";
  for (int s = 0; s < kSections; ++s) {
    list += " \"s" + std::to_string(s) + "\" {";
    for (int k = 0; k <= 10; ++k) list += " " + std::to_string(s * 10 + k);
    list += " }";
  }
  return verts + " }\n" + list + " }\n";
}

class SurvivalField : public traintest::TrainFixture {
 public:
  SurvivalField() : file(TeskPath("GameDataPath", "bench/path.trk"), LongTrack()), level(TeskPath()) {
    const std::string data = "StartSpeed s0 60\nEndSpeed s29 60\nSpawnRestrictive s0\nDanger s27\n";
    track = std::make_unique<Track>(file, false, 0, &data);
    level.SetName("bench");
    level.WinTimeSeconds = 1.0e6f;
    level.MinSecondsBeforeNextTrainCanSpawn = 8.0f;
    level.MaxSecondsUntilForceTrainToSpawn = 14.0f;
    level.BaseTrainSettings.NumSpheresToSpawnWith = 50;
    level.BaseTrainSettings.ColorSpawnStreak = 0.5f;
    level.AddedFlavorsByDifficulty[1] = {{0, {"red", "blue", "green", "yellow"}}};
    level.StreakDeltaByDifficulty[1] = -0.1f;
    InstallLevelTrainMaker();
    SeedRandom(7);
    behaviour.SetDifficulty("Medium");
    scene = std::make_unique<SceneSurvival>(&level, &behaviour);
    scene->SetTrack(track.get());
    scene->Load(level);
    scene->StartPlaying();
    // The tracer runs the track first.
    for (int i = 0; i < 200000 && scene->GetFlowState() != SceneClassicBase::kPlaying; ++i) Frame(0.1);
    // Six trains 2000 units apart, the front one well before the end.
    const char* colours[] = {"red", "blue", "green", "yellow"};
    for (int t = 0; t < 6; ++t) {
      std::vector<std::string> names{"P"};
      for (int b = 0; b < 50; ++b) names.push_back(colours[(b / 2 + t) % 4]);
      auto strategy = std::make_unique<traintest::ListStrategy>(
          names, track->FindSectionByName("s" + std::to_string(4 + t * 5)), 200.0f);
      scene->AddTrain(MakeSceneTrain(std::move(strategy), track.get(), PLAYER_1, 1, 25));
    }
  }
  ~SurvivalField() { scene.reset(); }
  void Frame(double step) {
    scene->Tick(now, now + step);
    now += step;
  }
  int Balls() const {
    int balls = 0;
    for (const auto& train : scene->GetTrains()) balls += train->GetNumPieces() - 1;
    return balls;
  }

  TrackFile file;
  std::unique_ptr<Track> track;
  SurvivalLevelData level;
  AdventureGameCampaignBehavior behaviour;
  std::unique_ptr<SceneSurvival> scene;
  double now = 0.0;
};

void BM_SurvivalFieldOneFrame(benchmark::State& state) {
  auto field = std::make_unique<SurvivalField>();
  for (auto _ : state) {
    field->Frame(1.0 / 60.0);
    // A train at the end, or trains merged: a fresh field.
    if (field->scene->GetFlowState() != SceneClassicBase::kPlaying || field->scene->GetTrains().size() < 6) {
      state.PauseTiming();
      field.reset();
      field = std::make_unique<SurvivalField>();
      state.ResumeTiming();
    }
  }
  state.counters["balls"] = field->Balls();
  state.counters["trains"] = static_cast<double>(field->scene->GetTrains().size());
}
BENCHMARK(BM_SurvivalFieldOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
