// One frame of a level's balls: 300 rolling balls moved along the track,
// updated and queued for drawing (goal: under 0.1 ms per frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "game/playfield/Track.h"
#include "game/playfield/TrackFile.h"
#include "game/playfield/TrainBall.h"
#include "game/playfield/render/RenderQueue.h"
#include "game/playfield/tests/ObjectTestSupport.h"

namespace tesk {
namespace {

// A winding chain of sections, each a few segments long, about 12,000
// units in all.
std::string LongTrack(int sections) {
  std::string verts = "Verts {";
  std::string list = "Sections {";
  int vertex = 0;
  for (int s = 0; s < sections; ++s) {
    list += " \"s" + std::to_string(s) + "\" {";
    for (int k = 0; k < 4; ++k) {
      if (s == 0 || k > 0) {
        verts += " Vert " + std::to_string(vertex * 40) + " " + std::to_string((vertex % 5) * 12) + " 0";
        ++vertex;
      }
      list += " " + std::to_string(vertex - 1);
    }
    list += " }";
  }
  return verts + " }\n" + list + " }\n";
}

class Level : public objtest::ObjectFixture {
 public:
  Level() : file(TeskPath("GameDataPath", "bench/path.trk"), LongTrack(100)) {
    const std::string data = "Shadowed s3\nOccluded s7\n";
    track = std::make_unique<Track>(file, true, 0, &data);
    const char* names[] = {"red", "blue", "wild", "forceball"};
    for (int i = 0; i < 300; ++i) {
      auto ball = std::make_unique<TrainBall>(Flavor(names[i % 4]));
      TrackPosition p(track->GetFirstSection());
      p.Advance(32.0f * i + 10.0f);
      ball->SetTrackPosition(p);
      ball->SetVelocity(120.0f);
      if (i % 10 == 0) ball->SetHighlight(true, 0.5);
      balls.push_back(std::move(ball));
    }
  }
  TrackFile file;
  std::unique_ptr<Track> track;
  std::vector<std::unique_ptr<TrainBall>> balls;
};

void BM_RollUpdateAndQueue300Balls(benchmark::State& state) {
  Level level;
  RenderQueue queue;
  constexpr double kStep = 1.0 / 60.0;
  float direction = 1.0f;
  int frame = 0;
  for (auto _ : state) {
    // Back and forth, so the balls stay on the track however long it runs.
    if (++frame % 120 == 0) direction = -direction;
    for (auto& ball : level.balls) {
      TrackPosition p = ball->GetTrackPosition();
      p.Advance(direction * 120.0f * static_cast<float>(kStep));
      ball->SetTrackPosition(p);
      ball->Update(kStep);
      ball->EnqueueDraw(queue);
    }
    benchmark::DoNotOptimize(queue.GetCount());
    queue.Clear();
  }
}
BENCHMARK(BM_RollUpdateAndQueue300Balls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
