// Data files built to make the game hold too much (counts multiplied by
// blocks, lists of thousands, a huge name, a map full of cities without
// pictures and of effects): whatever they hold, a quit request (SIGTERM, as a
// desktop's logout sends) during loading or play ends the game in order,
// exit code 0 and no crash report, and the game never holds 1 GB.
//
// Each case runs a copy of the installed game whose data folder links every
// installed file except the one the case writes.

#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/DrivenGame.h"
#include "testing/ProcessResources.h"
#include "testing/Sanitizers.h"

namespace tesk::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Under the address sanitizer (its shadow memory and the quarantine of
// freed blocks) a run holds about three times as much.
constexpr std::uint64_t kMemoryLimit = std::uint64_t{ZEMTI_ADDRESS_SANITIZER ? 3 : 1} << 30;

class QuitUnderLoadEndToEnd : public DrivenGameTest {
 protected:
  // A copy of the installed game under folder/<name>: the program linked
  // (or copied) and a data folder of links to the installed files, in which
  // `files` (data-relative path -> text) stand instead. Answers the program.
  fs::path GameCopy(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path game = folder / name;
    LinkedGameCopy(program, game);
    for (const auto& [path, text] : files) {
      fs::remove(game / "data" / path);
      fs::create_directories((game / "data" / path).parent_path());
      std::ofstream(game / "data" / path, std::ios::binary) << text;
    }
    return game / "zemti";
  }
  static std::string Installed(const fs::path& program, const std::string& path) {
    return ReadWholeFile(program.parent_path() / "data" / path);
  }
  std::vector<std::string> CrashReports() const {
    std::vector<std::string> reports;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
      if (entry.path().extension() == ".mdmp") reports.push_back(entry.path().string());
    }
    return reports;
  }
  // Sends the quit request, then follows the game to its end, keeping the
  // most memory it held; false when it did not end within the patience.
  static bool QuitAndFollow(GameProcess& game, std::uint64_t& peak) {
    peak = std::max(peak, PeakResidentBytesOf(game.Pid()));
    game.Signal(SIGTERM);
    const auto sent = std::chrono::steady_clock::now();
    for (auto end = sent + DrivenGame::kPatience; std::chrono::steady_clock::now() < end;) {
      if (game.Ended()) {
        // For the record (the limit above is only a test's patience).
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        ::testing::Test::RecordProperty("QuitMilliseconds", static_cast<int>(took.count()));
        std::printf("The game ended %lld ms after the quit request, having held at most %llu MiB.\n",
                    static_cast<long long>(took.count()), static_cast<unsigned long long>(peak >> 20));
        return true;
      }
      peak = std::max(peak, PeakResidentBytesOf(game.Pid()));
      std::this_thread::sleep_for(50ms);
    }
    return game.Ended();
  }
  void ExpectEndedInOrder(GameProcess& game, std::uint64_t peak) {
    const std::string output = game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << "signal " << game.TermSignal() << "\n" << output.substr(output.size() - std::min<std::size_t>(output.size(), 4000));
    EXPECT_NE(output.find("Shutting down subsystem 'TheThreadSystem'"), std::string::npos);
    EXPECT_LT(peak, kMemoryLimit) << peak / (1024 * 1024) << " MiB";
    EXPECT_TRUE(CrashReports().empty());
  }
};

std::string Repeat(int count, const std::function<std::string(int)>& piece) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece(i);
  return text;
}

// Quit while the start-up loading reads the file: the loader stops at its
// next entry and shutdown waits for it (the artifact catalogue has its own
// test in QuitWhileLoadingEndToEndTest.cpp).
TEST_F(QuitUnderLoadEndToEnd, AQuitWhileHugeDataFilesLoadEndsTheGameInOrder) {
  const std::string puzzleTrain =
      "Train\n{\n TrackSegment Ledge01\n FlavorList {" + Repeat(4096, [](int i) { return i % 2 ? " Gap" : " Red"; }) +
      " }\n}\n";
  const struct {
    const char* what;
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* loading;  // the subsystem whose loading the quit comes in
  } cases[] = {
      // 36 KB: one train of 4,096 balls, included 1,000 times.
      {"a puzzle of 1,000 trains of 4,096 balls", "puzzle",
       {{"levels/Puzzle/train.inc", puzzleTrain},
        {"levels/Puzzle/Vale01.lvl", "MapPath \"maps/ValePuzzle\"\nAmmo { Red }\n" +
                                         Repeat(1000, [](int) { return std::string("#include \"train.inc\"\n"); })}},
       "CampaignData System"},
      {"level lists of 100 blocks of 4,096 levels", "lists", {{"levels/alllevels.campaign",
       "LinearCampaign\nProgression\n{\n" + Repeat(100, [](int) {
         return " LevelType Puzzle\n {\n  Levels\n  {\n" + Repeat(4096, [](int) { return std::string("   \"Vale01\"\n"); }) +
                "  }\n }\n";
       }) + "}\n"}},
       "CampaignData System"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path game = GameCopy(c.name, c.files);
    GameProcess run(game, {"-PlayCinematics", "0"}, GameEnvironment(folder), folder / "cwd",
                    folder / (std::string(c.name) + ".txt"));
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitForOutput(std::string("Starting threaded startup loading for subsystem \"") + c.loading,
                                  1, DrivenGame::kPatience))
        << run.Output();
    std::uint64_t peak = 0;
    ASSERT_TRUE(QuitAndFollow(run, peak)) << run.Output();
    ExpectEndedInOrder(run, peak);
  }
}

// Quit on the adventure's map when the map holds as many cities as a map may
// (250, the sample's and then the added ones, whose pictures are
// missing; the added ones past the limit are skipped) and plays as many map
// effects as a map may (15 evening clouds): one placeholder serves every missing picture,
// and each frame stays short enough for the request to be acted on.
TEST_F(QuitUnderLoadEndToEnd, AQuitOnAFullAdventureMapEndsTheGameInOrder) {
  const std::string cities = Repeat(1000, [](int i) {
    const std::string n = "Extra" + std::to_string(i);
    return "City " + n + "\n{\n DisplayName \"" + n + "\"\n MapLocation \"City_Zemti\"\n TextureLarge \"gfx/none/" + n +
           "_large\"\n TextureSmall \"gfx/none/" + n + "_small\"\n TextureHighlight \"gfx/none/" + n +
           "_highlight\"\n TextureInactive \"gfx/none/" + n + "_inactive\"\n TextureMinimap \"gfx/none/" + n +
           "_mini\"\n Visible true\n LevelType Classic\n LevelName \"Vale01\"\n}\n";
  });
  // The heaviest of the sample's effects, spread over the map's view.
  const std::string effects = Repeat(15, [](int i) {
    return "MapEffect E" + std::to_string(i) + "\n{\n EffectName \"CampaignMap_Clouds\"\n Position (" +
           std::to_string(100 + i % 5 * 220) + ", " + std::to_string(100 + i / 5 * 150) +
           ")\n Velocity (6, 0)\n Layer Above\n}\n";
  });
  const std::string info = "maps/CampaignMaps/Main/CampaignMapInfo.txt";
  const std::string effectInfo = "maps/CampaignMaps/Main/CampaignMapEffectInfo.txt";
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
  } cases[] = {
      {"1,000 more cities, most without pictures", {{info, Installed(program, info) + cities}}},
      {"15 map effects", {{effectInfo, effects}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "map" + std::to_string(++n);
    const fs::path copy = GameCopy(name, c.files);
    fs::remove_all(folder / "data");
    DrivenGame game(copy, DrivenGame::WithStackKey({"-PlayCinematics", "0"}), folder, name + ".txt");
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, DrivenGame::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
    game.Type("Ann");
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) << game.LastStack();
    game.Keys("Return");
    const std::vector<std::string> map = {"CampaignMap", "CampaignMapHud"};
    bool onMap = false;
    for (auto end = std::chrono::steady_clock::now() + DrivenGame::kPatience;
         !onMap && std::chrono::steady_clock::now() < end;) {
      const std::optional<std::vector<std::string>> stack = game.Stack();
      ASSERT_TRUE(stack) << game.Output();
      onMap = *stack == map;
    }
    ASSERT_TRUE(onMap) << game.LastStack();
    std::uint64_t peak = 0;
    ASSERT_TRUE(QuitAndFollow(game, peak)) << game.Output();
    ExpectEndedInOrder(game, peak);
  }
}

// Quit in a level after a script gave 5,000 powerups at once: the scene
// keeps 500 of them, and the frames that follow leave the request time to
// be acted on.
TEST_F(QuitUnderLoadEndToEnd, AQuitAfterThousandsOfPowerupsEndsTheGameInOrder) {
  const fs::path copy = GameCopy("powerups", {{"give.cfg", Repeat(5000, [](int i) {
                                                 return std::string(i % 2 ? "GivePowerup Slow\n" : "GivePowerup Reverse\n");
                                               })}});
  DrivenGame game(copy,
                  DrivenGame::WithStackKey({"-PlayCinematics", "0", "-bind", "F6", "exec give", "-Load", "Vale01",
                                            "classic", "medium"}),
                  folder, "powerups.txt");
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, DrivenGame::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "HowToPlayClassic"})) << game.LastStack();
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud"})) << game.LastStack();
  ASSERT_TRUE(game.PressAndWaitFor("F6", "powerups and treasures already")) << game.Output();
  // A few frames with the catches under way.
  for (int report = 0; report < 5; ++report) ASSERT_TRUE(game.Stack()) << game.Output();
  std::uint64_t peak = 0;
  ASSERT_TRUE(QuitAndFollow(game, peak)) << game.Output();
  ExpectEndedInOrder(game, peak);
}

}  // namespace
}  // namespace tesk::testing
