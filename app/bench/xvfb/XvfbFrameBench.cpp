// The built game as a player runs it on a machine without a graphics
// driver: its own X server (Xvfb, 1024x768, 24 bits) with a window manager
// (openbox), Mesa's software renderer, the game's own frame pacing (no
// sleep added per frame), and what it costs there, read from outside:
//   cpu_ms        processor time of all the game's threads per frame
//                 (/proc/<pid>/stat),
//   main_ms       of its main thread, raster_ms of the renderer's threads
//                 (the other threads, /proc/<pid>/task),
//   x_ms          of the X server (it takes each presented frame),
//   fps           frames a second presented, as the game counts them
//                 (ZEMTI_FRAME_RATE_DUMP: frames handed to the window in
//                 parts are not swaps, which Mesa's own counter counts);
//                 for a build without that count, by Mesa's counter
//                 (GALLIUM_HUD=fps, dumped to a file, not drawn),
//   rss_mib       the game's resident memory at the end,
//   load          the machine's one-minute load average at the end.
// Four scenes, each measured for ZEMTI_XVFB_BENCH_SECONDS (default 10)
// after it has settled: the adventure map of a new player, the main menu,
// the how-to-play box over the sample level Vale01 (classic, medium), and
// that level in play with the shooter turned and fired every half second.
//
// With ZEMTI_XVFB_BENCH_SHOTS naming a folder, each game's window is
// pictured there after each scene (<label>-<scene>.png), so that builds
// can be compared by eye.
//
// Several builds side by side: ZEMTI_XVFB_BENCH_GAMES="before=/path/zemti,
// after=/path/zemti" runs each on an X server of its own, drives them to
// the same scene one after the other and measures them over the same
// seconds; each counter then carries the game's label in front. Without
// the variable the game beside this program (build/bin/zemti) runs alone.
// The games need the sample data in the "data" folder beside them.
//
// ZEMTI_XVFB_BENCH_FULL_MAP=1 runs each game as a copy whose adventure map
// is as full as a map may be (its most cities, and its most map effects,
// each the heaviest of the sample's): BM_AdventureMap then shows what the
// map's limits cost the player.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/campaigndata/CampaignDataManager.h"
#include "testing/DrivenGame.h"
#include "testing/GameProcess.h"
#include "testing/PrivateDisplay.h"
#include "testing/WindowCapture.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kMap = {"CampaignMap", "CampaignMapHud"};
const std::vector<std::string> kMenu = {"MainMenu"};
const std::vector<std::string> kHowToPlay = {"Playing", "Classic_Hud", "HowToPlayClassic"};
const std::vector<std::string> kPlaying = {"Playing", "Classic_Hud"};

double Ticks() { return static_cast<double>(::sysconf(_SC_CLK_TCK)); }

// Processor seconds (user and system) of a process or thread from its stat
// file; 0 when it cannot be read.
double CpuSeconds(const fs::path& stat) {
  std::ifstream in(stat);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  // Fields after the name: state is the 3rd of the file; utime the 14th, stime the 15th.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atof(field.c_str());
    if (i == 15) stime = std::atof(field.c_str());
  }
  return (utime + stime) / Ticks();
}

double ResidentMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0.0;
}

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

// The frame rates written so far, one a line.
std::vector<double> FpsSamples(const fs::path& file) {
  std::vector<double> samples;
  std::ifstream in(file);
  for (double fps = 0; in >> fps;) samples.push_back(fps);
  return samples;
}

struct Figures {
  double cpuMs = 0, mainMs = 0, rasterMs = 0, xMs = 0, fps = 0, rssMiB = 0;
};

// Where a session's game stands.
enum class Scene { kNone, kMap, kMenu, kHowToPlay, kPlaying };

// One build of the game on an X server of its own.
class Session {
 public:
  Session(std::string label, fs::path program) : m_label(std::move(label)), m_program(std::move(program)) {
    char pattern[] = "/tmp/zemti-xvfb-bench-XXXXXX";
    m_folder = ::mkdtemp(pattern);
  }
  ~Session() {
    if (m_game) Close();
    m_display.reset();
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
  }

  const std::string& Label() const { return m_label; }
  const fs::path& Folder() const { return m_folder; }

  // Starts the X server (once) and the game with `arguments`; true once its
  // window shows.
  bool Start(const std::vector<std::string>& arguments, bool freshUser) {
    if (m_game) Close();
    m_at = Scene::kNone;
    if (freshUser) {
      std::error_code ignored;
      fs::remove_all(m_folder / "data", ignored);
    }
    if (!m_display) {
      m_display = std::make_unique<PrivateDisplay>("1024x768x24");
      if (!m_display->Use() || !m_display->StartWindowManager()) return Fail("no Xvfb or openbox");
    }
    m_display->Use();
    ++m_runs;
    m_hud = m_folder / ("hud" + std::to_string(m_runs));
    fs::create_directories(m_hud);
    ::setenv("GALLIUM_HUD", "fps", 1);
    ::setenv("GALLIUM_HUD_VISIBLE", "false", 1);
    ::setenv("GALLIUM_HUD_DUMP_DIR", m_hud.c_str(), 1);
    ::setenv("ZEMTI_FRAME_RATE_DUMP", (m_hud / "presented").c_str(), 1);
    std::vector<std::string> args = {"-PlayCinematics", "0", "-SleepMSPerFrame", "0"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    m_game = std::make_unique<DrivenGame>(m_program, DrivenGame::WithStackKey(args), m_folder,
                                          "game" + std::to_string(m_runs) + ".txt", "x11");
    if (!m_game->WaitForOutput("Finished starting up", 1, DrivenGame::kPatience)) return Fail("did not start");
    if (!m_game->FindWindow()) return Fail("no window");
    return true;
  }

  void Close() {
    m_display->Use();
    m_game->RequestClose();
    if (!m_game->Wait(DrivenGame::kPatience)) std::fprintf(stderr, "%s: the game did not close\n", m_label.c_str());
    m_game.reset();
  }

  Scene At() const { return m_at; }
  void SetAt(Scene at) { m_at = at; }

  DrivenGame& Game() {
    m_display->Use();
    return *m_game;
  }

  bool Fail(const std::string& why) {
    m_error = m_label + ": " + why + (m_game ? "\n" + m_game->LastStack() + "\n" + m_game->Output() : "");
    return false;
  }
  const std::string& Error() const { return m_error; }

  // The counters at this moment.
  struct Sample {
    double process = 0, main = 0, server = 0;
    std::size_t fpsSamples = 0;
    Clock::time_point at;
  };
  Sample Take() const {
    Sample s;
    const fs::path proc = "/proc/" + std::to_string(m_game->Pid());
    s.process = CpuSeconds(proc / "stat");
    s.main = CpuSeconds(proc / "task" / std::to_string(m_game->Pid()) / "stat");
    s.server = CpuSeconds("/proc/" + std::to_string(m_display->Pid()) + "/stat");
    s.fpsSamples = FpsSamples(FpsFile()).size();
    s.at = Clock::now();
    return s;
  }

  // The game's own count of presented frames where it keeps one, else Mesa's.
  fs::path FpsFile() const {
    std::error_code ignored;
    return fs::file_size(m_hud / "presented", ignored) > 0 && !ignored ? m_hud / "presented" : m_hud / "fps";
  }

  Figures Between(const Sample& a, const Sample& b) const {
    Figures f;
    const std::vector<double> fps = FpsSamples(FpsFile());
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = a.fpsSamples; i < b.fpsSamples && i < fps.size(); ++i, ++n) sum += fps[i];
    f.fps = n ? sum / static_cast<double>(n) : 0.0;
    const double seconds = std::chrono::duration<double>(b.at - a.at).count();
    const double frames = f.fps * seconds;
    if (frames > 0) {
      f.cpuMs = (b.process - a.process) / frames * 1e3;
      f.mainMs = (b.main - a.main) / frames * 1e3;
      f.rasterMs = f.cpuMs - f.mainMs;
      f.xMs = (b.server - a.server) / frames * 1e3;
    }
    f.rssMiB = ResidentMiB(m_game->Pid());
    return f;
  }

  // Waits until `count` more frame-rate samples have been written.
  void WaitForFpsSamples(std::size_t count) const {
    const std::size_t start = FpsSamples(FpsFile()).size();
    for (auto end = Clock::now() + 60s; Clock::now() < end;) {
      if (FpsSamples(FpsFile()).size() >= start + count) return;
      std::this_thread::sleep_for(100ms);
    }
  }

 private:
  std::string m_label;
  fs::path m_program, m_folder, m_hud;
  std::unique_ptr<PrivateDisplay> m_display;
  std::unique_ptr<DrivenGame> m_game;
  std::string m_error;
  int m_runs = 0;
  Scene m_at = Scene::kNone;
};

std::vector<std::unique_ptr<Session>> g_sessions;

double MeasureSeconds() {
  const char* value = std::getenv("ZEMTI_XVFB_BENCH_SECONDS");
  const double seconds = value ? std::atof(value) : 10.0;
  return seconds > 0 ? seconds : 10.0;
}

// Measures every session over the same seconds; `during` runs every half
// second (the player's input).
template <typename During>
void Measure(benchmark::State& state, const char* scene, During during) {
  for (auto& s : g_sessions) s->WaitForFpsSamples(2);  // settled: a second of frames
  std::vector<Session::Sample> first;
  for (auto& s : g_sessions) first.push_back(s->Take());
  const auto start = Clock::now();
  const auto length = std::chrono::duration<double>(MeasureSeconds());
  for (int step = 0; Clock::now() - start < length; ++step) {
    during(step);
    std::this_thread::sleep_until(start + step * 500ms + 500ms);
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const bool labelled = g_sessions.size() > 1;
  for (std::size_t i = 0; i < g_sessions.size(); ++i) {
    const Figures f = g_sessions[i]->Between(first[i], g_sessions[i]->Take());
    const std::string prefix = labelled ? g_sessions[i]->Label() + "_" : "";
    state.counters[prefix + "cpu_ms"] = f.cpuMs;
    state.counters[prefix + "main_ms"] = f.mainMs;
    state.counters[prefix + "raster_ms"] = f.rasterMs;
    state.counters[prefix + "x_ms"] = f.xMs;
    state.counters[prefix + "fps"] = f.fps;
    state.counters[prefix + "rss_mib"] = f.rssMiB;
  }
  state.counters["load"] = LoadAverage();
  state.SetIterationTime(wall);
  if (const char* shots = std::getenv("ZEMTI_XVFB_BENCH_SHOTS")) {
    fs::create_directories(shots);
    for (auto& s : g_sessions) {
      const fs::path png = fs::path(shots) / (s->Label() + "-" + scene + ".png");
      // The screen, not the window: with its frame the window does not fit
      // on a screen of its own size, and X pictures only what is on screen.
      const std::string root = RunTool({"xwininfo", "-root"}, s->Folder());
      const std::size_t id = root.find("Window id: ");
      std::string why = "no root window";
      if (id == std::string::npos || !CaptureWindow(std::stoul(root.substr(id + 11), nullptr, 16), png, &why))
        std::fprintf(stderr, "%s: no picture of the %s: %s\n", s->Label().c_str(), scene, why.c_str());
    }
  }
}

// The scenes, each reached from where the session stands (the benchmarks
// run in this order, but any one of them may run alone).
// A new player named in a fresh user folder; the adventure's map as it
// comes after the thank-you box.
bool ReachMap(Session& s) {
  if (s.At() == Scene::kMap) return true;
  if (!s.Start({}, /*freshUser=*/true)) return false;
  DrivenGame& game = s.Game();
  if (!game.WaitForStack({"MainMenu", "NewPlayer"})) return s.Fail("no new player box");
  game.Type("Ann");
  game.Keys("Return");
  if (!game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) return s.Fail("no thank-you box");
  game.Keys("Return");
  for (auto end = Clock::now() + DrivenGame::kPatience;;) {
    const std::optional<std::vector<std::string>> stack = game.Stack();
    if (stack && *stack == kMap) break;
    if (!stack || Clock::now() > end) return s.Fail("no adventure map");
  }
  if (!game.WaitForStack(kMap)) return s.Fail("the map did not come to rest");
  s.SetAt(Scene::kMap);
  return true;
}

// From the map (left with Escape) back on the main menu.
bool ReachMenu(Session& s) {
  if (s.At() == Scene::kMenu) return true;
  if (!ReachMap(s)) return false;
  if (!s.Game().WaitForMenuAfterThankYou()) return s.Fail("no main menu after the map");
  s.SetAt(Scene::kMenu);
  return true;
}

// The game started again on the sample level: its how-to-play box over it.
bool ReachHowToPlay(Session& s) {
  if (s.At() == Scene::kHowToPlay) return true;
  if (!s.Start({"-Load", "Vale01", "classic", "medium"}, /*freshUser=*/false)) return false;
  if (!s.Game().WaitForStack(kHowToPlay)) return s.Fail("no how-to-play box over the level");
  s.SetAt(Scene::kHowToPlay);
  return true;
}

// The box closed: the level in play.
bool ReachPlaying(Session& s) {
  if (s.At() == Scene::kPlaying) return true;
  if (!ReachHowToPlay(s)) return false;
  s.Game().Keys("Return");
  if (!s.Game().WaitForStack(kPlaying)) return s.Fail("the level did not start");
  s.SetAt(Scene::kPlaying);
  return true;
}

bool ReachAll(benchmark::State& state, bool (*reach)(Session&)) {
  for (auto& s : g_sessions) {
    if (!reach(*s)) {
      std::fprintf(stderr, "%s\n", s->Error().c_str());
      state.SkipWithError(s->Error().c_str());
      return false;
    }
  }
  return true;
}

void BM_AdventureMap(benchmark::State& state) {
  for (auto _ : state) {
    if (!ReachAll(state, ReachMap)) return;
    Measure(state, "map", [](int) {});
  }
}
BENCHMARK(BM_AdventureMap)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MainMenu(benchmark::State& state) {
  for (auto _ : state) {
    if (!ReachAll(state, ReachMenu)) return;
    Measure(state, "menu", [](int) {});
  }
}
BENCHMARK(BM_MainMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DialogOverLevel(benchmark::State& state) {
  for (auto _ : state) {
    if (!ReachAll(state, ReachHowToPlay)) return;
    Measure(state, "dialog", [](int) {});
  }
}
BENCHMARK(BM_DialogOverLevel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The shooter aimed round an arc over the playfield and fired every half
// second.
void BM_LevelInPlay(benchmark::State& state) {
  for (auto _ : state) {
    if (!ReachAll(state, ReachPlaying)) return;
    Measure(state, "play", [](int step) {
      const double angle = 0.7 * step;
      const int x = 512 + static_cast<int>(380.0 * std::cos(angle));
      const int y = 300 + static_cast<int>(220.0 * std::sin(angle));
      for (auto& s : g_sessions) {
        DrivenGame& game = s->Game();
        RunTool({"xdotool", "mousemove", "--window", game.Window(), std::to_string(x), std::to_string(y), "click",
                 "1"},
                s->Folder());
      }
    });
  }
}
BENCHMARK(BM_LevelInPlay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A copy of a game (its program linked or copied, its data a tree of links
// to the installed files) whose adventure map is as full as a map may be:
// as many cities as it may hold (added cities without pictures of their
// own after the sample's; those past the limit are skipped), and as many
// map effects as it may play, all of them the heaviest of the sample's, the
// evening clouds, spread over the map's view. Answers the copy's program.
fs::path FullMapCopy(const fs::path& program, const fs::path& folder) {
  const fs::path game = folder / program.parent_path().filename();
  tesk::testing::LinkedGameCopy(program, game);
  const fs::path installed = fs::absolute(program.parent_path() / "data");
  const fs::path map = game / "data" / "maps" / "CampaignMaps" / "Main";
  std::ifstream in(installed / "maps" / "CampaignMaps" / "Main" / "CampaignMapInfo.txt", std::ios::binary);
  std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (std::size_t i = 0; i < CampaignDataManager::kMaxMapCities; ++i) {
    const std::string n = "Extra" + std::to_string(i);
    info += "City " + n + "\n{\n DisplayName \"" + n + "\"\n MapLocation \"City_Zemti\"\n TextureLarge \"gfx/none/" +
            n + "_large\"\n TextureSmall \"gfx/none/" + n + "_small\"\n TextureHighlight \"gfx/none/" + n +
            "_highlight\"\n TextureInactive \"gfx/none/" + n + "_inactive\"\n TextureMinimap \"gfx/none/" + n +
            "_mini\"\n Visible true\n LevelType Classic\n LevelName \"Vale01\"\n}\n";
  }
  std::string effects;
  for (std::size_t i = 0; i < CampaignDataManager::kMaxMapEffects; ++i) {
    effects += "MapEffect E" + std::to_string(i) + "\n{\n EffectName \"CampaignMap_Clouds\"\n Position (" +
               std::to_string(100 + i % 5 * 220) + ", " + std::to_string(100 + i / 5 * 150) +
               ")\n Velocity (6, 0)\n Layer Above\n}\n";
  }
  for (const auto& [name, text] : {std::pair<const char*, const std::string&>{"CampaignMapInfo.txt", info},
                                   {"CampaignMapEffectInfo.txt", effects}}) {
    fs::remove(map / name);
    std::ofstream(map / name, std::ios::binary) << text;
  }
  return game / "zemti";
}

// Where the copies of ZEMTI_XVFB_BENCH_FULL_MAP lie (removed at the end).
fs::path g_copies;

// The games to run, "label=path,label=path" in ZEMTI_XVFB_BENCH_GAMES or
// the game beside this program; with ZEMTI_XVFB_BENCH_FULL_MAP set, copies
// of them whose map is full.
std::vector<std::pair<std::string, fs::path>> Games() {
  std::vector<std::pair<std::string, fs::path>> games;
  const char* list = std::getenv("ZEMTI_XVFB_BENCH_GAMES");
  if (!list || !*list) {
    games.emplace_back("game", GameExecutable());
  } else {
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
      const std::size_t eq = item.find('=');
      if (eq == std::string::npos)
        games.emplace_back("game" + std::to_string(games.size() + 1), item);
      else
        games.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    }
  }
  const char* full = std::getenv("ZEMTI_XVFB_BENCH_FULL_MAP");
  if (full && *full && *full != '0') {
    char pattern[] = "/tmp/zemti-xvfb-bench-copies-XXXXXX";
    g_copies = ::mkdtemp(pattern);
    for (std::size_t i = 0; i < games.size(); ++i)
      games[i].second = FullMapCopy(games[i].second, g_copies / std::to_string(i));
  }
  return games;
}

void MakeSessions() {
  for (const auto& [label, program] : Games()) g_sessions.push_back(std::make_unique<Session>(label, program));
}

}  // namespace
}  // namespace tesk::testing

int main(int argc, char** argv) {
  tesk::testing::MakeSessions();
  for (const auto& s : tesk::testing::g_sessions) {
    std::fprintf(stderr, "%s: %s\n", s->Label().c_str(), s->Folder().c_str());
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tesk::testing::g_sessions.clear();
  if (!tesk::testing::g_copies.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(tesk::testing::g_copies, ignored);
  }
  return 0;
}
