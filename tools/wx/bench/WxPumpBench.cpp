// The wx host's cost per game frame: handing the toolkit its pending events
// and running its idle processing. Goal: under 50 us a frame with no tool
// window and nothing pending. The first case is a game without developer
// mode (the toolkit never started).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <memory>

#include "testing/PrivateDisplay.h"
#include "tools/wx/WxHost.h"
#include "tools/wx/internal/WxHostInternal.h"

namespace {

void BM_WxPumpAndIdleWithoutDeveloperMode(benchmark::State& state) {
  for (auto _ : state) {
    tesk::PumpWxEvents();
    tesk::RunWxIdle();
  }
}
BENCHMARK(BM_WxPumpAndIdleWithoutDeveloperMode);

// The toolkit started on a private X server, no window open.
bool StartToolkit() {
  static std::unique_ptr<tesk::testing::PrivateDisplay> display;
  static std::unique_ptr<wxInitializer> toolkit;
  static bool started = false;
  if (toolkit) return started;
  display = std::make_unique<tesk::testing::PrivateDisplay>();
  if (!display->Use()) return false;
  setenv("GDK_BACKEND", "x11", 1);
  toolkit = std::make_unique<wxInitializer>();
  started = toolkit->IsOk() && wxTheApp && wxTheApp->CallOnInit();
  return started;
}

void BM_WxPumpAndIdleWithNoToolWindow(benchmark::State& state) {
  if (!StartToolkit()) {
    state.SkipWithError("no X server for the toolkit");
    return;
  }
  for (auto _ : state) {
    tesk::PumpStartedToolkit();
    tesk::IdleStartedToolkit();
  }
}
BENCHMARK(BM_WxPumpAndIdleWithNoToolWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
