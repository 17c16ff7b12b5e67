// The developer console's draw for a full log (40 rows at 800x600) with a
// line being completed, into a renderer that only records the calls. Goal:
// under 200 us a frame. Text is measured and drawn by a stand-in costing a
// multiplication, so the figure is the console's own work: reading the
// ring under its lock, laying out the rows, the boxes and the input line.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/render/RecordingRenderer.h"
#include "tools/console/DevConsole.h"
#include "tools/console/tests/FakeConsoleServices.h"

namespace tesk {
namespace {

class QuietServices : public testing::FakeConsoleServices {
public:
    void DrawText(PlatformRenderer&, const Vector2& position, const std::string& text, const Rgba&) override {
        benchmark::DoNotOptimize(position.x + static_cast<float>(text.size()));
    }
};

void BM_DrawFullLog(benchmark::State& state) {
    QuietServices services;
    services.names = {"ShowControlPanel", "ShowConsole"};
    LogSystem log;
    for (int i = 0; i < LogSystem::kConsoleCapacity + 100; ++i) log.Log("log line %d of a long run of the game\n", i);
    DevConsole console(services, log);
    RecordingRenderer renderer;
    renderer.SetWindowSize(IntVector2(800, 600));
    console.SetOpen(true);
    console.SetLine("Show");
    console.TabComplete();
    for (auto _ : state) {
        renderer.ClearCalls();
        console.Draw(renderer);
        benchmark::DoNotOptimize(renderer.calls().data());
    }
}
BENCHMARK(BM_DrawFullLog)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk

