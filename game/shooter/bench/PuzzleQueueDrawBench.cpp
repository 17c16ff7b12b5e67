// Drawing the puzzle's heads-up queue with 20 shots to come (balls and
// special shots): the display train's pieces queued, sorted and drawn at
// the widget's place, then one frame of its update (goal: under 50 µs).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/NamedParams.h"
#include "engine/render/RecordingRenderer.h"
#include "game/playfield/ObjectRenderer.h"
#include "game/playfield/tests/ObjectTestSupport.h"
#include "game/shooter/PuzzleAmmoDisplay.h"
#include "game/shooter/ShooterHudWidgets.h"

namespace tesk {
namespace {

// Counts the pictures drawn, nothing more (the real renderer's share of
// the cost is the graphics driver's).
class CountingRenderer : public RecordingRenderer {
 public:
  using RecordingRenderer::DrawTexturedRect2d;
  void DrawTexturedRect2d(Texture*, const Vector2&, const Vector2&, const Vector2&, const Vector2&, float,
                          const Vector2&, const Rgba&) override {
    ++drawn;
  }
  long drawn = 0;
};

class QueueData : public objtest::ObjectFixture {
 public:
  void Add(const std::string& name, const std::string& text) { files.Add(name, text); }
};

void BM_DrawTwentyShotPuzzleQueue(benchmark::State& state) {
  QueueData fixture;
  fixture.Add("ui/puzzle_queue.trk",
                    "Verts { Vert 900 -26 0 Vert 600 -14 0 Vert 300 -14 0 Vert 40 -22 0 Vert 12 -34 0 }\n"
                    "Sections { \"Feed\" { 0 1 2 3 } \"Arc01\" { 3 4 } }\n");
  CountingRenderer renderer;
  ScopedObjectRenderer useRenderer(&renderer);
  UIPuzzleAmmoQueue widget;
  widget.LoadTrack("ui/puzzle_queue.trk");
  std::vector<PuzzleAmmoDisplay> shots(20);
  const char* names[] = {"red", "blue", "wild"};
  for (int i = 0; i < 20; ++i) {
    if (i % 5 == 4) {
      shots[static_cast<std::size_t>(i)].kind = SceneShot::Kind::Fireball;
      shots[static_cast<std::size_t>(i)].tint = Rgba(255, 0, 0, 255);
    } else {
      shots[static_cast<std::size_t>(i)].kind = SceneShot::Kind::Ball;
      shots[static_cast<std::size_t>(i)].flavor = GamePieceFlavor::FromName(names[i % 3], PLAYER_1);
    }
  }
  NamedParams params;
  params.Set("AmmoQueue", shots);
  widget.OnPopulate(params);
  if (widget.DescribeTrain().size() != 21) state.SkipWithError("the display train was not built");
  for (auto _ : state) {
    widget.Update();
    widget.Draw(UIWS_NORMAL);
  }
  state.counters["pictures"] = benchmark::Counter(static_cast<double>(renderer.drawn), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawTwentyShotPuzzleQueue);

}  // namespace
}  // namespace tesk
