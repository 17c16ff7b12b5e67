// Whole frames of the running game with the real renderer: the program's
// own subsystems started headless (SDL's offscreen video, Mesa's software
// renderer), a new player's adventure map (its frames held to the
// display's rate, as a player sees them), the main menu, the how-to-play
// dialog over the sample classic level, and that level in play with a
// scripted shooter firing twice a second, each for a fixed number of frames
// (the others run free, no pacing).
//
// Per frame: processor time of all threads (the CPU column, and cpu_ms),
// of the main thread (main_cpu_ms) and of the others, the rasterizer's
// (other_cpu_ms); the main thread's time in the game's own update and
// drawing code (game_ms), in the device gathering draws (gather_ms) and in
// the driver (driver_ms: draws, clears, uploads, presents); draw calls,
// texture binds, draws asked of the device, pixels drawn and pixels blended
// (as asked), and pixels drawn again and handed to the window (all of each
// frame, or only its changed parts where the device tells frames apart:
// under X with a software renderer, not on the offscreen driver).
//
// Goals (llvmpipe, 1024x768): a level frame at most 7 ms of processor time,
// menu and dialog frames at most 4 ms.

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/InProcessGame.h"

namespace tesk {
namespace {

std::unique_ptr<InProcessGame> g_game;

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs the benchmark's frames with the device counting, `beforeFrame`
// scripting each one.
template <typename BeforeFrame>
void MeasureFrames(benchmark::State& state, BeforeFrame beforeFrame) {
  IDirect3DDevice8* device = g_game->Device();
  if (!device || !device->HasGl()) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  device->SetCounting(true);
  const double process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), main0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const auto wall0 = std::chrono::steady_clock::now();
  int frame = 0;
  for (auto _ : state) {
    beforeFrame(frame++);
    g_game->PumpAndFrame();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
  const double main = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0;
  const DeviceCounts counts = device->GetCounts();
  device->SetCounting(false);
  const double n = frame > 0 ? frame : 1;
  state.counters["cpu_ms"] = process / n * 1e3;
  state.counters["main_cpu_ms"] = main / n * 1e3;
  state.counters["other_cpu_ms"] = (process - main) / n * 1e3;
  state.counters["game_ms"] = (wall - counts.gatherSeconds - counts.driverSeconds) / n * 1e3;
  state.counters["gather_ms"] = counts.gatherSeconds / n * 1e3;
  state.counters["driver_ms"] = counts.driverSeconds / n * 1e3;
  state.counters["draw_calls"] = static_cast<double>(counts.drawCalls) / n;
  state.counters["texture_binds"] = static_cast<double>(counts.textureBinds) / n;
  state.counters["draws_asked"] = static_cast<double>(counts.primitives) / n;
  state.counters["pixels_drawn"] = counts.pixelsDrawn / n;
  state.counters["pixels_blended"] = counts.pixelsBlended / n;
  state.counters["kept_copies"] = static_cast<double>(counts.keptDrawCopies) / n;
  state.counters["pixels_redrawn"] = counts.pixelsRedrawn / n;
}

bool InTheLevel(const std::vector<std::string>& stack) { return !stack.empty() && stack.front() == "Playing"; }

// The adventure's map, if it shows, left with Escape (pressed again until
// the map, once its entrance has played, takes it): the main menu comes.
void LeaveMap() {
  const std::vector<std::string> map = {"CampaignMap", "CampaignMapHud"};
  for (int tries = 0; g_game->StackIs(map) && tries < 1000; ++tries) {
    g_game->PressKey(SDLK_ESCAPE);
    g_game->RunUntil([&] { return !g_game->StackIs(map); }, 30);
  }
}

// The sample level loaded, its how-to-play box shown over it; loaded from
// the main menu, wherever the benchmarks before left the game.
bool ReachHowToPlay() {
  if (g_game->StackIs({"Playing", "Classic_Hud", "HowToPlayClassic"})) return true;
  if (InTheLevel(g_game->Stack())) return false;
  LeaveMap();
  return g_game->LoadSampleLevel();
}

bool ReachPlay() {
  if (g_game->StackIs({"Playing", "Classic_Hud"})) return true;
  return ReachHowToPlay() && g_game->StartPlaying();
}

// A new player's adventure map, called in from the main menu as its
// Continue button does, at rest.
bool ReachMap() {
  const std::vector<std::string> map = {"CampaignMap", "CampaignMapHud"};
  if (g_game->StackIs(map) && g_game->AtRest()) return true;
  if (!g_game->ReachMainMenu() || !g_game->RunUntil([] { return g_game->AtRest(); }, InProcessGame::kPatienceFrames))
    return false;
  g_game->Execute("LoadCampaign", "adventure");
  return g_game->RunUntil([&] { return g_game->StackIs(map) && g_game->AtRest(); }, InProcessGame::kPatienceFrames);
}

void BM_AdventureMapFrame(benchmark::State& state) {
  if (!ReachMap()) {
    state.SkipWithError("the adventure map did not come");
    return;
  }
  // Held to 60 frames a second as a player sees it: run free, the map's
  // drifting clouds thin out to none, and the frame measured is not the
  // player's.
  SetFreeRunning(false);
  MeasureFrames(state, [](int) {});
  SetFreeRunning(true);
}
BENCHMARK(BM_AdventureMapFrame)->Iterations(300)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The main menu with its player (from the adventure's map, left first).
bool ReachMenu() {
  LeaveMap();
  return g_game->ReachMainMenu() &&
         g_game->RunUntil([] { return g_game->StackIs({"MainMenu"}) && g_game->AtRest(); },
                          InProcessGame::kPatienceFrames);
}

void BM_MainMenuFrame(benchmark::State& state) {
  if (!ReachMenu()) {
    std::fprintf(stderr, "screens:");
    for (const std::string& name : g_game->Stack()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    state.SkipWithError("the main menu did not come");
    return;
  }
  MeasureFrames(state, [](int) {});
}
BENCHMARK(BM_MainMenuFrame)->Iterations(300)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_DialogOverLevelFrame(benchmark::State& state) {
  if (!ReachHowToPlay()) {
    state.SkipWithError("the how-to-play box did not come");
    return;
  }
  MeasureFrames(state, [](int) {});
}
BENCHMARK(BM_DialogOverLevelFrame)->Iterations(300)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_LevelFrame(benchmark::State& state) {
  if (!ReachPlay()) {
    state.SkipWithError("the level did not start");
    return;
  }
  // The shooter aims round an arc over the playfield and fires every 30th
  // frame (twice a second at 60 frames per second).
  MeasureFrames(state, [](int frame) {
    const double angle = 0.05 * frame;
    const int x = 512 + static_cast<int>(380.0 * std::cos(angle));
    const int y = 300 + static_cast<int>(220.0 * std::sin(angle));
    if (frame % 30 == 0) {
      g_game->Click(x, y);
    } else {
      g_game->MoveMouse(x, y);
    }
  });
}
BENCHMARK(BM_LevelFrame)->Iterations(600)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesk

int main(int argc, char** argv) {
  tesk::g_game = std::make_unique<tesk::InProcessGame>();
  if (!tesk::g_game->Started()) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tesk::g_game.reset();
  return 0;
}
