// How long the program takes from its process start to the player's first
// sight of it, on the sample data (offscreen video, no audio device, a user
// folder of its own whose settings skip the intro):
//   first_frame   the first frame drawn (the first splash picture),
//   loader_done   the start-up loading thread finished (every subsystem's
//                 preload),
//   loading_done  the game took the loaded data on the main thread (it does
//                 so once the splash pictures have shown),
//   splash_done   the splash sequence and the logo's fade ended,
//   main_menu     the first frame of the main menu,
//   menu_less_splash  main_menu less the splash sequence's designed length,
//   menu_after_splash main_menu less splash_done (the menus' own loading).
// Each is the mean in seconds over the iterations; the iteration time is
// main_menu. The application can start once per process, so every iteration
// starts this program anew (/proc/self/exe --startup-child <fd>): the child
// runs the program's frames and writes one byte to the pipe at each
// milestone; the parent's clock starts just before the spawn.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/app/SubsystemManager.h"
#include "game/flow/TheGame.h"
#include "platform/win32/Win32Application.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The splash sequence as the game shows it: two sample pictures of 2 s, a
// 1 s cross-fade after each (the last into the logo), then the logo's 1 s
// fade over the menus.
constexpr double kDesignedSplashSeconds = 2 * 2.0 + 2 * 1.0 + 1.0;

constexpr char kFirstFrame = 'f', kLoaderDone = 'p', kLoadingDone = 'l', kSplashDone = 's', kMainMenu = 'm';

// --- the child: one start of the program ---------------------------------------------

void Mark(int fd, char milestone) { (void)!::write(fd, &milestone, 1); }

bool AllPreloaded() {
  for (tesk::SubsystemBaseParent* subsystem : tesk::GetSubsystemManager().GetStartList()) {
    if (!subsystem->IsPreloaded()) return false;
  }
  return true;
}

int RunChild(int fd) {
  tesk::Win32Application& app = tesk::Win32Application::Get();
  if (!app.Startup()) return 1;
  bool firstFrame = false, loaderDone = false, loadingDone = false, splashDone = false;
  const auto end = Clock::now() + std::chrono::seconds(120);
  int code = 2;
  while (Clock::now() < end && !app.IsShutdownRequested()) {
    app.RunFrame();
    if (!firstFrame) Mark(fd, kFirstFrame), firstFrame = true;
    tesk::TheGame* game = tesk::GetTheGame();
    if (!game) continue;
    if (!loaderDone && AllPreloaded()) {
      Mark(fd, kLoaderDone);
      loaderDone = true;
    }
    if (!loadingDone && game->IsLoadingFinished()) Mark(fd, kLoadingDone), loadingDone = true;
    if (!splashDone && game->GetMainState() == tesk::TheGame::kMainRunning) Mark(fd, kSplashDone), splashDone = true;
    if (game->GetGameState() == tesk::TheGame::kMenus) {
      Mark(fd, kMainMenu);
      code = 0;
      break;
    }
  }
  app.RequestShutdown(false);
  app.RunFrame();
  return code;
}

// --- the parent: timing the starts -----------------------------------------------------

// The folder the program runs in: the game's own (build/bin, beside this
// program's build/bench), where its "data" folder is, else the current one.
fs::path GameFolder() {
  std::error_code ignored;
  const fs::path bin = fs::read_symlink("/proc/self/exe", ignored).parent_path().parent_path() / "bin";
  return fs::is_directory(bin / "data") ? bin : fs::current_path();
}

// One start: the seconds from just before the spawn to each milestone seen.
std::map<char, double> TimeOneStart(const fs::path& folder, std::string* error) {
  const fs::path user = folder / "data" / tesk::TheGame::kCompany / tesk::TheGame::kTitle;
  fs::create_directories(user);
  fs::create_directories(folder / "run");
  fs::permissions(folder / "run", fs::perms::owner_all, fs::perm_options::replace);
  std::ofstream(user / "GameVars.txt") << "PlayCinematics 0\n";
  ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
  ::setenv("HOME", folder.c_str(), 1);

  int fds[2];
  if (::pipe(fds) != 0) return *error = "no pipe", std::map<char, double>{};
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::string fd = std::to_string(fds[1]);
  std::string self = "/proc/self/exe", flag = "--startup-child";
  char* argv[] = {self.data(), flag.data(), fd.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = (folder / "output.txt").string();
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const std::string cwd = GameFolder().string();
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::map<char, double> seen;
  if (spawned != 0) {
    ::close(fds[0]);
    *error = "could not start the program";
    return seen;
  }
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 180000) <= 0) break;
    char milestone = 0;
    if (::read(fds[0], &milestone, 1) != 1) break;
    seen[milestone] = std::chrono::duration<double>(Clock::now() - start).count();
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!seen.count(kMainMenu)) *error = "no main menu; see " + log;
  return seen;
}

void BM_StartUpToMainMenu(benchmark::State& state) {
  char pattern[] = "/tmp/zemti-startup-XXXXXX";
  const fs::path root = ::mkdtemp(pattern);
  std::map<char, double> sums;
  int runs = 0;
  for (auto _ : state) {
    const fs::path folder = root / std::to_string(runs);  // a fresh user folder each time
    std::string error;
    const std::map<char, double> seen = TimeOneStart(folder, &error);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (const auto& [milestone, seconds] : seen) sums[milestone] += seconds;
    state.SetIterationTime(seen.at(kMainMenu));
    ++runs;
  }
  auto mean = [&](char milestone) { return runs ? sums[milestone] / runs : 0.0; };
  state.counters["first_frame"] = mean(kFirstFrame);
  state.counters["loader_done"] = mean(kLoaderDone);
  state.counters["loading_done"] = mean(kLoadingDone);
  state.counters["splash_done"] = mean(kSplashDone);
  state.counters["main_menu"] = mean(kMainMenu);
  state.counters["menu_less_splash"] = mean(kMainMenu) - kDesignedSplashSeconds;
  state.counters["menu_after_splash"] = mean(kMainMenu) - mean(kSplashDone);
  std::error_code ignored;
  fs::remove_all(root, ignored);
}
BENCHMARK(BM_StartUpToMainMenu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--startup-child") == 0) return RunChild(std::atoi(argv[2]));
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ZEMTI_MSGBOX_POLICY", "safe", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
