// Conversions between window pixels and canvas units, which run several times
// a frame (cursor and hit tests), on a letterboxed 1024 x 768 window.
#include <benchmark/benchmark.h>

#include "engine/platform/window/FixedSizeGameRenderWindow.h"

namespace tesk {
namespace {

void ScreenToViewAndBack(benchmark::State& state) {
    FixedSizeGameRenderWindow w(1024, 768);
    w.UpdateWidescreen(state.range(0) != 0);
    int x = 0;
    for (auto _ : state) {
        const Vector2 q = w.ScreenToView(IntVector2(x, 400));
        benchmark::DoNotOptimize(w.ViewToScreen(q));
        x = (x + 7) & 1023;
    }
}
BENCHMARK(ScreenToViewAndBack)->Arg(0)->Arg(1);

void VisibleRect(benchmark::State& state) {
    FixedSizeGameRenderWindow w(1024, 768);
    for (auto _ : state) benchmark::DoNotOptimize(w.GetVisibleRect());
}
BENCHMARK(VisibleRect);

}  // namespace
}  // namespace tesk
