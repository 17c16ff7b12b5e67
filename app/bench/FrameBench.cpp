// One frame of the idle program with every subsystem of the build started:
// every subsystem's update, without the frame-pacing sleep.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/app/SubsystemManager.h"
#include "platform/win32/Win32Application.h"

namespace {

void BM_IdleFrame(benchmark::State& state) {
  tesk::Win32Application& app = tesk::Win32Application::Get();
  for (auto _ : state) app.RunFrame();
  state.counters["subsystems"] =
      static_cast<double>(tesk::GetSubsystemManager().GetUpdateList().size());
}
BENCHMARK(BM_IdleFrame)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/zemti-bench-XXXXXX";
  std::filesystem::path folder = mkdtemp(pattern);
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ZEMTI_MSGBOX_POLICY", "safe", 0);

  tesk::Win32Application& app = tesk::Win32Application::Get();
  if (!app.Startup()) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  // Let the preload finish so that the frames measured are idle ones.
  auto& manager = tesk::GetSubsystemManager();
  for (int i = 0; i < 10000; ++i) {
    bool preloaded = true;
    for (auto* subsystem : manager.GetStartList()) preloaded &= subsystem->IsPreloaded();
    if (preloaded) break;
    app.RunFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  app.RequestShutdown(false);
  app.RunFrame();
  std::filesystem::remove_all(folder);
  return 0;
}
