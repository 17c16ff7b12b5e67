// Advancing the track positions of a level's movers by one frame, with
// every position crossing a section end (goal: 1,000 positions in under
// 50 microseconds).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "game/playfield/Track.h"
#include "game/playfield/TrackFile.h"

namespace tesk {
namespace {

// A chain of short sections, each a few segments long.
std::string ChainTrack(int sections) {
  std::string verts = "Verts {";
  std::string list = "Sections {";
  int vertex = 0;
  for (int s = 0; s < sections; ++s) {
    list += " \"s" + std::to_string(s) + "\" {";
    for (int k = 0; k < 4; ++k) {
      if (s == 0 || k > 0) {
        verts += " Vert " + std::to_string(vertex * 10) + " " + std::to_string((vertex % 7) * 3) + " 0";
        ++vertex;
      }
      list += " " + std::to_string(vertex - 1);
    }
    list += " }";
  }
  return verts + " }\n" + list + " }\n";
}

void BM_AdvanceThousandPositionsAcrossSectionEnds(benchmark::State& state) {
  TrackFile file(TeskPath("GameDataPath", "bench/path.trk"), ChainTrack(200));
  const std::string data = "StartSpeed s0 300\n";
  Track track(file, true, 0, &data);
  std::vector<TrackPosition> positions;
  positions.reserve(1000);
  for (int i = 0; i < 1000; ++i) {
    TrackSection* section = track.GetSections()[static_cast<std::size_t>(i % 150)];
    // Just before the section's end, so that the frame's step crosses it.
    TrackPosition p;
    section->PositionAtDistance(section->m_length - 0.5f, p);
    positions.push_back(p);
  }
  const float step = 1.0f;  // one frame at 60 units per second, forward and back
  bool forward = true;
  for (auto _ : state) {
    for (TrackPosition& p : positions) p.Advance(forward ? step : -step);
    forward = !forward;
    benchmark::DoNotOptimize(positions.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AdvanceThousandPositionsAcrossSectionEnds)->Unit(benchmark::kMicrosecond);

void BM_DistanceBetweenNeighbours(benchmark::State& state) {
  TrackFile file(TeskPath("GameDataPath", "bench/path.trk"), ChainTrack(200));
  Track track(file, true, 0, nullptr);
  TrackPosition a, b;
  track.GetSections()[10]->PositionAtDistance(25.0f, a);
  track.GetSections()[11]->PositionAtDistance(2.0f, b);
  for (auto _ : state) benchmark::DoNotOptimize(a.DistanceTo(b) + b.DistanceTo(a));
}
BENCHMARK(BM_DistanceBetweenNeighbours);

}  // namespace
}  // namespace tesk
