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

namespace tesk {
namespace {

// Reading a track of very many sections: a chain with danger from its first
// section, and many sections sharing one joint. Both stay linear.
void BM_ReadManySections(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string text = "Verts {";
  for (int i = 0; i <= count; ++i) text += " Vert " + std::to_string(i) + " 0 0";
  text += " Vert -1 -1 0 }\nSections {";
  for (int i = 0; i < count; ++i) text += " \"s" + std::to_string(i) + "\" { " + std::to_string(i) + " " + std::to_string(i + 1) + " }";
  for (int i = 0; i < count; ++i) text += " \"j" + std::to_string(i) + "\" { " + std::to_string(count + 1) + " 0 }";
  text += " }\n";
  const std::string data = "Danger s0\nStartSpeed s0 300\n";
  for (auto _ : state) {
    TrackFile file(TeskPath("GameDataPath", "bench/path.trk"), text);
    Track track(file, false, 0, &data);
    benchmark::DoNotOptimize(track.GetDangerDistance());
  }
}
BENCHMARK(BM_ReadManySections)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesk
