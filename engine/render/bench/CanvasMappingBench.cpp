// Conversions between window pixels and canvas units, which run several times
// a frame (cursor and hit tests), on a letterboxed 1024 x 768 window.
#include <benchmark/benchmark.h>

#include "engine/platform/window/GameRenderWindow.h"

namespace tesk {
namespace {

class BenchWindow : public GameRenderWindow {
public:
    void Shutdown() override {}
    unsigned GetWidth() const override { return 1024; }
    unsigned GetHeight() const override { return 768; }
    float GetPixelAspect() const override { return 1.0f; }
    bool IsFullscreen() const override { return false; }
    void ScreenToClient(int x, int y, int& ox, int& oy) const override { ox = x, oy = y; }
    void ClientToScreen(int x, int y, int& ox, int& oy) const override { ox = x, oy = y; }
    void OnWindowMoved(int, int) override {}
    void BringToFront() override {}
    WindowHandle GetWindowHandle() const override { return nullptr; }
    void CreateRenderWindow() override {}
    void Hide() override {}
};

void ScreenToViewAndBack(benchmark::State& state) {
    BenchWindow w;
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
    BenchWindow w;
    for (auto _ : state) benchmark::DoNotOptimize(w.GetVisibleRect());
}
BENCHMARK(VisibleRect);

}  // namespace
}  // namespace tesk
