// The whole game walked through as a player meets it, under X with a window
// manager, on the sample data, in parts that run beside each other:
//
// - The first start: the splash while the data loads, the intro, the new
//   player's name and thank-you box, the adventure's map (left with Escape);
//   then every button of the main menu and the screen it opens (the notice,
//   players, options, credits, help, both shops and the upgrades, the
//   statistics and the treasure room, "Play" with the mode choice and the
//   freeplay level select, "Continue" to the adventure's map and back). On
//   the options screen full screen is asked for twice: reverted by the
//   confirmation box's count-down the first time, kept the second. Coins are given at
//   the console and a key bound; "Quit" ends the game. Started again, the
//   same player plays, in full screen, with the coins and the bound key.
// - Each of the seven modes loaded from the main menu (a key bound to the
//   console's "Load"), played to a won level and again to a lost one,
//   several modes to a game. The treasure hunter cannot be lost (its trains
//   leave the field); a battle is won only by pushing the treasure holder
//   back with force balls, which cleared trains never earn, so it is played
//   to its loss alone.
// - The freeplay, puzzle and linear campaigns from their menus, each level
//   won and the campaign led on to its next level or story; started again,
//   the statistics screen shows the same figures and the puzzles go
//   on where they were left.
// - The adventure from its first city: the journey to Memphis chosen on the
//   map with the mouse, its levels won, the tally's pages, a canopic jar
//   flying into the display, the Scryer's Eye assembled by mouse drags, a
//   sun disc chosen in the map's slot; started again, "Continue" resumes it.
//
// Only the first start and the adventure begin as a fresh copy does; the
// other parts start from a prepared user folder with one player. Every part
// fails on any line of its logs that tells of missing or unreadable data
// (testing/DataProblems.h). The long parts of play are skipped the way a
// developer does at the console: "DestroyTrains" clears the trains, the
// give commands hand out what play would earn, and the chains of the modes
// whose speed the difficulty sets run faster. Screenshots of each stage stay
// in the test's folder as 01-name.png, ... (kept when the test fails);
// ZEMTI_KEEP_SCREENSHOTS names a folder that gets a copy. Each part prints
// the time at each stage ("walkthrough:" lines).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/tests/AdventureSteps.h"
#include "app/tests/ProfileStatsBytes.h"
#include "testing/DataProblems.h"
#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using Game = DrivenGame;
using Stack = std::vector<std::string>;

// Points on the screens' canvas (910 by 512 units, shown at the window's
// height with its sides cropped).
struct Point {
  float x, y;
};

// The main menu's buttons.
constexpr Point kPlay{455, 182};
constexpr Point kContinue{250, 182};
constexpr Point kMessage{455, 246};
constexpr Point kProfiles{455, 310};
constexpr Point kQuit{455, 374};
constexpr Point kHelp{230, 448};
constexpr Point kOptions{455, 448};
constexpr Point kCredits{680, 448};
constexpr Point kBallSets{250, 246};
constexpr Point kShooters{250, 310};
constexpr Point kUpgrades{660, 246};
constexpr Point kStatistics{660, 310};
constexpr Point kTreasureRoom{660, 374};
// The mode choice, the level select and the difficulty.
constexpr Point kModeFreeplay{455, 174};
constexpr Point kModePuzzle{455, 274};
constexpr Point kModeBack{455, 438};
constexpr Point kLeftThumbnail{319, 219};
constexpr Point kDifficultyMedium{455, 254};
// The options screen and the message box.
constexpr Point kFullScreen{486, 230};
constexpr Point kOptionsConfirm{350, 432};
// The middle of the canvas: the dialogs' "OK" before a level's play.
constexpr Point kDialogOk{455, 341};
// The pause box's "Main menu".
constexpr Point kPausedMainMenu{455, 277};

constexpr const char* kPlayBegins = "SceneViewport EVENT: StartPlaying";

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

std::optional<std::uint32_t> Coins(const fs::path& profile) {
  const std::string bytes = ReadWholeFile(profile);
  const std::size_t at = GlobalStatsAt(bytes);
  if (at == 0) return std::nullopt;
  std::uint32_t coins = 0;
  std::memcpy(&coins, bytes.data() + at, 4);
  return coins;
}

class WalkthroughEndToEnd : public WindowManagedGameTest {
 protected:
  void TearDown() override {
    // Where the test's time went, stage by stage, for whoever makes it
    // faster.
    for (const std::string& line : m_stages) std::printf("walkthrough: %s\n", line.c_str());
    WindowManagedGameTest::TearDown();
  }

  // Notes the time since the test began with the name of the stage reached.
  void Stage(const std::string& name) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_begun).count();
    char line[160];
    std::snprintf(line, sizeof line, "%7.1f s  %s", seconds, name.c_str());
    m_stages.push_back(line);
  }

  // A user folder as a player's second start finds it: `name` is the only
  // player and selected, and its profile holds nothing yet (every part of
  // the game starts from its defaults), so that the game opens on the main
  // menu without the first start's new-player box and the adventure that
  // follows it.
  void PrepareUserFolder(const std::string& name) {
    const fs::path profiles = UserFolder() / "Profiles";
    fs::create_directories(profiles);
    std::ofstream(profiles / "Profiles.dat", std::ios::binary) << name << "\n" << name << "\n";
    // The profile file's version (1), little-endian, and no chunks.
    std::ofstream(profiles / (name + ".prf"), std::ios::binary).write("\x01\0\0\0", 4);
  }

  fs::path UserFolder() const { return folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale"; }

  // Starts the game (developer mode writes the log) with its output in
  // `output`. Under Xvfb the software renderer makes a frame cost 40 to
  // 100 ms, the game's clock advances at most a twentieth of a second a
  // frame, and the harness's usual 10 ms of sleep a frame would be a sixth
  // of the frame for nothing: 2 ms still hands the core to the tests beside
  // it.
  std::unique_ptr<Game> Start(const std::string& output, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"-Developer", "1", "-SleepMSPerFrame", "2"});
    return std::make_unique<Game>(program, Game::WithStackKey(arguments), folder, output);
  }

  // A window pixel of a canvas point at the window's present size.
  static std::pair<int, int> Pixel(Game& game, Point p) {
    int width = 1024, height = 768;
    if (const std::optional<Game::Geometry> g = game.GeometryOf(game.Window())) {
      if (g->width > 0 && g->height > 0) width = g->width, height = g->height;
    }
    const float scale = static_cast<float>(height) / 512.0f;
    const float left = (910.0f - static_cast<float>(width) / scale) / 2.0f;
    return {static_cast<int>((p.x - left) * scale), static_cast<int>(p.y * scale)};
  }
  static void Click(Game& game, Point p) {
    const auto [x, y] = Pixel(game, p);
    game.Click(x, y);
  }

  // A picture of the window as it is now, numbered in the order taken.
  void Shot(Game& game, const std::string& name) { Shot(name, [&](const fs::path& png) { return game.Screenshot(png); }); }
  // A picture already taken (at `taken`), numbered and kept as one.
  void Shot(const fs::path& taken, const std::string& name) {
    Shot(name, [&](const fs::path& png) {
      std::error_code error;
      fs::copy_file(taken, png, fs::copy_options::overwrite_existing, error);
      return !error;
    });
  }
  void Shot(const std::string& name, const std::function<bool(const fs::path&)>& take) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d-", ++m_shots);
    const fs::path png = folder / (number + name + ".png");
    EXPECT_TRUE(take(png)) << name;
    Stage(name);
    const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS");
    if (keep && *keep) {
      std::error_code ignored;
      fs::create_directories(keep, ignored);
      fs::copy_file(png, fs::path(keep) / (Name() + "-" + png.filename().string()),
                    fs::copy_options::overwrite_existing, ignored);
    }
  }
  static std::string Name() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? info->name() : "walk";
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
  }

  // Opens a screen over the main menu with its button, takes its picture
  // and closes it with Escape.
  void Visit(Game& game, Point button, const std::string& screen, const std::string& shot = "") {
    SCOPED_TRACE(screen);
    Click(game, button);
    ASSERT_TRUE(game.WaitForStack({"MainMenu", screen})) << game.LastStack() << "\n" << game.Output();
    Shot(game, shot.empty() ? screen : shot);
    game.Keys("Escape");
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  }

  // Ends a run: the game closed as a window manager closes it, a clean
  // exit, and no missing or unreadable data in its log or its output.
  static void Close(Game& game) {
    ASSERT_TRUE(game.RequestClose());
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
    CheckData(game);
  }
  static void CheckData(Game& game) {
    const std::vector<DataProblem> inLog = FindDataProblems(game.Log());
    EXPECT_TRUE(inLog.empty()) << DescribeDataProblems(inLog);
    const std::vector<DataProblem> inOutput = FindDataProblems(game.Output());
    EXPECT_TRUE(inOutput.empty()) << DescribeDataProblems(inOutput);
  }

  // Closes the dialogs a level shows before its play (how to play, the
  // introductions of new balls) with their button until its play has
  // begun with `hud` on top; the level's own intro goes by itself.
  static bool PastIntroductions(Game& game, const Stack& hud, std::size_t begunBefore) {
    for (auto end = std::chrono::steady_clock::now() + Game::kPatience; std::chrono::steady_clock::now() < end;) {
      if (CountOccurrences(game.Log(), kPlayBegins) > begunBefore) return game.WaitForStack(hud);
      const std::optional<Stack> stack = game.Stack();
      if (!stack) return false;
      if (stack->size() == hud.size() + 1 && Stack(stack->begin(), stack->end() - 1) == hud &&
          (StartsWith(stack->back(), "HowToPlay") || StartsWith(stack->back(), "Introduce"))) {
        if (game.WaitForStack(*stack, std::chrono::seconds(20))) Click(game, kDialogOk);
      }
    }
    return false;
  }

  // Plays until a tally ("EndOfLevel...") is on top: shots at seeded places
  // and the trains cleared as they come; pages before the tally (a new
  // rank, an achievement, a found item) are passed with Return. The
  // tally's name, or nothing when the level was lost or did not end.
  // A level that ends when its time runs out may take several times the
  // patience on a loaded machine (slow frames advance its clock by less).
  std::optional<std::string> PlayToTally(Game& game, const Stack& hud, const std::string& clearKey,
                                         std::chrono::seconds limit = Game::kPatience) {
    // Along a row below the middle of the field (canvas units).
    std::uniform_int_distribution<int> aim(213, 693);
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      const std::optional<Stack> stack = game.Stack();
      if (!stack) return std::nullopt;
      if (*stack == hud) {
        const auto [x, y] = Pixel(game, {static_cast<float>(aim(m_random)), 413});
        game.MoveMouse(x, y);
        game.ClickButton(1);
        game.Keys(clearKey);
        continue;
      }
      if (stack->size() != hud.size() + 1) continue;
      if (StartsWith(stack->back(), "EndOfLevel")) {
        if (!game.WaitForStack(*stack)) return std::nullopt;
        return stack->back();
      }
      if (stack->back() == "GameOver") return std::nullopt;
      if (game.WaitForStack(*stack, std::chrono::seconds(20))) game.Keys("Return");
    }
    return std::nullopt;
  }

  int m_shots = 0;
  std::mt19937 m_random{4811};
  std::chrono::steady_clock::time_point m_begun = std::chrono::steady_clock::now();
  std::vector<std::string> m_stages;
};

// ---------------------------------------------------------------------------
// The first start, the main menu's every screen, and a second start.

TEST_F(WalkthroughEndToEnd, FirstStartEveryMenuScreenAndASecondStartKeepPlayerCoinsOptionsAndBindings) {
  const fs::path profile = UserFolder() / "Profiles" / "Nebet.prf";
  {
    // Cinematics on, as a fresh copy starts: the splash, then the intro.
    // (The name has none of the letters that the developer's debug keys
  // take while a text box has the keys.)
  std::unique_ptr<Game> run = Start("first.txt", {"-bind", "F6", "PushDialog Credits",  //
                                                    "-bindunarchive", "F7", "GiveCoins 250",  //
                                                    "-bindunarchive", "F8", "Event OnConfirmChanges"});
    Game& game = *run;
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    Shot(game, "splash");
    ASSERT_TRUE(game.WaitForStack({"IntroCinematic"})) << game.LastStack() << "\n" << game.Output();
    EXPECT_NE(game.Log().find("StartLoadingThreadAndShowSplashScreens"), std::string::npos) << game.Log();
    Shot(game, "intro");
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
    Shot(game, "new-player");
    game.Type("Nebet");
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) << game.LastStack();
    Shot(game, "thank-you");
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForMenuAfterThankYou()) << game.LastStack() << "\n" << game.Output();
    ASSERT_TRUE(WaitForFile(profile, Game::kPatience)) << game.Output();
    Shot(game, "main-menu");

    // Every screen the main menu opens over itself.
    ASSERT_NO_FATAL_FAILURE(Visit(game, kMessage, "Notice"));
    ASSERT_NO_FATAL_FAILURE(Visit(game, kProfiles, "Profiles"));
    ASSERT_NO_FATAL_FAILURE(Visit(game, kCredits, "Credits"));
    ASSERT_NO_FATAL_FAILURE(Visit(game, kHelp, "Help"));
    ASSERT_NO_FATAL_FAILURE(Visit(game, kBallSets, "BallSetShop"));
    ASSERT_NO_FATAL_FAILURE(Visit(game, kShooters, "ShooterShop"));
    ASSERT_NO_FATAL_FAILURE(Visit(game, kUpgrades, "PowerupUpgrades"));
    ASSERT_NO_FATAL_FAILURE(Visit(game, kStatistics, "Stats1"));
    ASSERT_NO_FATAL_FAILURE(Visit(game, kTreasureRoom, "TreasureRoom"));

    // "Play": the mode choice and the freeplay level select, back to the
    // menu with the mode choice's "Back".
    Click(game, kPlay);
    ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
    Shot(game, "ModeSelect");
    Click(game, kModeFreeplay);
    ASSERT_TRUE(game.WaitForStack({"Freeplay"})) << game.LastStack() << "\n" << game.Output();
    Shot(game, "Freeplay");
    game.Keys("Escape");
    ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kModeBack);
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

    // "Continue": the adventure saved when its map was left, on its map
    // again; Escape leaves it for the menu.
    Click(game, kContinue);
    ASSERT_TRUE(game.WaitForStack({"CampaignMap", "CampaignMapHud"})) << game.LastStack() << "\n" << game.Output();
    Shot(game, "adventure-map");
    ASSERT_TRUE(game.LeaveTheAdventureMap()) << game.LastStack() << "\n" << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

    // Options: full screen asked for and reverted by the confirmation box;
    // asked for again and kept. The box's answers race its count-down of
    // fifteen seconds, which a test on a busy machine does not always beat
    // (and a click that comes after the box has gone lands on the screen
    // below it): the reverting is left to the count-down, and the keeping
    // is answered by a key bound to the box's "keep" answer once the box is
    // up (not before: a bound key is taken at once, a click on the next
    // frame, so a key pressed right after the click that opens the box may
    // come first).
    const std::optional<Game::Geometry> windowed = game.GeometryOf(game.Window());
    ASSERT_TRUE(windowed);
    Click(game, kOptions);
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options"})) << game.LastStack() << "\n" << game.Output();
    Shot(game, "Options");
    Click(game, kFullScreen);
    Click(game, kOptionsConfirm);
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options", "MessageBox"})) << game.LastStack() << "\n"
                                                                         << game.Output();
    Shot(game, "full-screen-to-revert");
    ASSERT_TRUE(game.WaitForLog("Reverting resolution change")) << game.Log();
    // The count-down takes the options screen with the box.
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    {
      const std::optional<Game::Geometry> reverted = game.GeometryOf(game.Window());
      ASSERT_TRUE(reverted);
      EXPECT_EQ(reverted->width, windowed->width);
      EXPECT_EQ(reverted->height, windowed->height);
    }
    // Should the count-down still win (the change reverted, the options
    // screen gone with the box), full screen is asked for again.
    for (int attempt = 0;; ++attempt) {
      ASSERT_LT(attempt, 3) << "the box's count-down always came first\n" << game.Log();
      Click(game, kOptions);
      ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options"})) << game.LastStack() << "\n" << game.Output();
      Click(game, kFullScreen);
      Click(game, kOptionsConfirm);
      ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options", "MessageBox"})) << game.LastStack() << "\n"
                                                                           << game.Output();
      if (attempt == 0) Shot(game, "full-screen-to-keep");
      const std::size_t reverts = tesk::testing::CountOccurrences(game.Log(), "Reverting resolution change");
      game.Keys("F8");
      for (auto end = std::chrono::steady_clock::now() + Game::kPatience;;) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << game.Log();
        if (game.Log().find("Confirmed resolution change") != std::string::npos) break;
        if (tesk::testing::CountOccurrences(game.Log(), "Reverting resolution change") > reverts) break;
        ASSERT_TRUE(game.Stack()) << game.Output();  // a frame or more later
      }
      if (game.Log().find("Confirmed resolution change") != std::string::npos) break;
      ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    }
    // The options screen stays with the mode kept; its "Confirm" closes it.
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kOptionsConfirm);
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    Shot(game, "main-menu-full-screen");
    const std::optional<Game::Geometry> full = game.GeometryOf(game.Window());
    ASSERT_TRUE(full);
    EXPECT_GT(full->width * full->height, windowed->width * windowed->height);

    // Coins from the console; the bound key works; "Quit" ends the game.
    game.Keys("F7");
    game.Keys("F6");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Credits"})) << game.LastStack() << "\n" << game.Output();
    game.Keys("Escape");
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kQuit);
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
    CheckData(game);
  }
  const std::optional<std::uint32_t> coins = Coins(profile);
  ASSERT_TRUE(coins);
  EXPECT_EQ(*coins, 250u);

  // Started again without the cinematics: the same player on the main menu
  // (no new-player box), full screen, the bound key still bound, the coins
  // still owned.
  {
    std::unique_ptr<Game> run = Start("second.txt", {"-PlayCinematics", "0"});
    Game& game = *run;
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    Shot(game, "second-start");
    EXPECT_EQ(ReadWholeFile(UserFolder() / "Profiles" / "Profiles.dat").rfind("Nebet", 0), 0u);
    const std::optional<Game::Geometry> geometry = game.GeometryOf(game.Window());
    ASSERT_TRUE(geometry);
    EXPECT_GT(geometry->width, 1024) << "full screen kept";
    game.Keys("F6");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Credits"})) << game.LastStack() << "\n" << game.Output();
    game.Keys("Escape");
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    ASSERT_NO_FATAL_FAILURE(Visit(game, kStatistics, "Stats1", "Stats1-second-start"));
    ASSERT_NO_FATAL_FAILURE(Close(game));
  }
  const std::optional<std::uint32_t> kept = Coins(profile);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, 250u);
}

// ---------------------------------------------------------------------------
// The seven modes, each to a win and to a loss, several in one session.

struct Mode {
  const char* name;   // the Load command's mode
  const char* hud;    // its heads-up display
  bool won;           // played to a win here
  bool lost;          // played to a loss here
};

// The modes one game plays one after another, from its main menu.
struct Session {
  const char* name;
  std::vector<Mode> modes;
};

void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

class WalkthroughModesEndToEnd : public WalkthroughEndToEnd, public ::testing::WithParamInterface<Session> {};

TEST_P(WalkthroughModesEndToEnd, LoadedFromTheMenuWonAndLost) {
  const Session& session = GetParam();
  // A player of the second start (the first is the first test's), in a
  // 320 x 240 window: the frames come about half as fast again as at
  // 640 x 480 and the game's clock, which advances at most a twentieth of a
  // second a frame, goes as fast as they come. The chains of the modes whose
  // speed the difficulty sets run faster at "medium" while a level is played
  // to the end that they bring: the treasure hunter's trains leave the
  // field, the battle's and the survival's reach the end. Each multiplier is
  // set before its level loads (the level reads it as its play begins) and
  // put back afterwards.
  PrepareUserFolder("Meri");
  std::vector<std::string> arguments = {"-PlayCinematics", "0", "-RenderWidth", "320", "-RenderHeight", "240",
                                        "-bind", "F2", "MediumTrainSpeedMultiplier 8",                //
                                        "-bind", "Home", "MediumTrainSpeedMultiplier 1",              //
                                        "-bind", "F3", "DestroyTrains",                               //
                                        "-bind", "F6", "ApplicationTimescale 4",                      //
                                        "-bind", "F7", "ApplicationTimescale 1",                      //
                                        "-bind", "F9", "MediumSurvivalTrainSpeedMultiplier 16",       //
                                        "-bind", "F10", "MediumSurvivalTrainSpeedMultiplier 1"};
  const char* loadKeys[] = {"F4", "F8", "F11", "F12"};
  ASSERT_LE(session.modes.size(), std::size(loadKeys));
  for (std::size_t i = 0; i < session.modes.size(); ++i) {
    arguments.insert(arguments.end(), {"-bind", loadKeys[i], std::string("Load Vale01 ") + session.modes[i].name + " medium"});
  }
  std::unique_ptr<Game> run = Start("game.txt", arguments);
  Game& game = *run;
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  Stage("main menu");

  for (std::size_t i = 0; i < session.modes.size(); ++i) {
    const Mode& mode = session.modes[i];
    SCOPED_TRACE(mode.name);
    const Stack hud = {"Playing", mode.hud};
    const std::string load = loadKeys[i];
    // Won: the trains cleared as they come (the level's time hurried on in
    // the modes that end when it runs out).
    std::size_t begun = CountOccurrences(game.Log(), kPlayBegins);
    if (mode.won) {
      Stage(std::string(mode.name) + "-loading");
      const bool hurried = std::string(mode.name) == "treasurehunter";
      if (hurried) game.Keys("F2");
      game.Keys(load);
      ASSERT_TRUE(PastIntroductions(game, hud, begun)) << game.LastStack() << "\n" << game.Output();
      Shot(game, std::string(mode.name) + "-playing");
      game.Keys("F6");
      const std::optional<std::string> tally = PlayToTally(game, hud, "F3", 3 * Game::kPatience);
      ASSERT_TRUE(tally) << game.LastStack() << "\n" << game.Output();
      Shot(game, std::string(mode.name) + "-won");
      game.Keys("F7");
      if (hurried) game.Keys("Home");
    }

    // Lost: loaded again, and left to the trains (the puzzle: its shots
    // fired where nothing is; the battle's and the survival's chains hurried).
    if (mode.lost) {
      Stage(std::string(mode.name) + "-loading-again");
      begun = CountOccurrences(game.Log(), kPlayBegins);
      const bool hurried = std::string(mode.name) == "battle";
      if (hurried) game.Keys("F2");
      if (std::string(mode.name) == "survival") game.Keys("F9");
      game.Keys(load);
      ASSERT_TRUE(PastIntroductions(game, hud, begun)) << game.LastStack() << "\n" << game.Output();
      if (!mode.won) Shot(game, std::string(mode.name) + "-playing");
      game.Keys("F6");
      Stack over = hud;
      over.push_back("GameOver");
      for (auto end = std::chrono::steady_clock::now() + 3 * Game::kPatience;;) {
        const std::optional<Stack> stack = game.Stack();
        ASSERT_TRUE(stack && std::chrono::steady_clock::now() < end) << game.LastStack() << "\n" << game.Output();
        if (*stack == over) break;
        if (std::string(mode.name) == "puzzle" && *stack == hud) {
          const auto [x, y] = Pixel(game, {787, 373});
          game.MoveMouse(x, y);
          game.ClickButton(1);
        }
      }
      ASSERT_TRUE(game.WaitForStack(over)) << game.LastStack();
      Shot(game, std::string(mode.name) + "-lost");
      game.Keys("F7");
      if (hurried) game.Keys("Home");
      if (std::string(mode.name) == "survival") game.Keys("F10");
    }
  }
  ASSERT_NO_FATAL_FAILURE(Close(game));
  Stage("closed");
}

// The treasure hunter cannot be lost (its trains leave the field); a battle
// is won only by pushing the treasure holder back with force balls, which
// cleared trains never earn, so it is played to its loss alone. The
// sessions take about the same time, most of it the game's clock running
// down a level: a classic's or a crossing's chain crawling to its end (about
// a minute each), the treasure hunter's trains leaving the field, the
// survival's won level (a minute of the game's clock, at most a twentieth of
// a second a frame).
INSTANTIATE_TEST_SUITE_P(
    Seven, WalkthroughModesEndToEnd,
    ::testing::Values(Session{"ClassicAndCentipede",
                              {Mode{"classic", "Classic_Hud", true, true},
                               Mode{"centipede", "Centipede_Hud", true, true}}},
                      Session{"BattlePuzzleAndTreasureHunter",
                              {Mode{"battle", "Battle_Hud", false, true},
                               Mode{"puzzle", "Puzzle_Hud", true, true},
                               Mode{"treasurehunter", "TreasureHunter_Hud", true, false}}},
                      Session{"CrossingTheNile", {Mode{"crossingthenile", "CrossingTheNile_Hud", true, true}}},
                      Session{"SurvivalWon", {Mode{"survival", "Survival_Hud", true, false}}},
                      Session{"SurvivalLost", {Mode{"survival", "Survival_Hud", false, true}}}),
    [](const ::testing::TestParamInfo<Session>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The freeplay, puzzle and linear campaigns from their menus.

TEST_F(WalkthroughEndToEnd, FreeplayPuzzleAndLinearCampaignsAdvanceAndASecondStartKeepsTheProgress) {
  const Stack classicHud = {"Playing", "Classic_Hud"};
  const Stack puzzleHud = {"Playing", "Puzzle_Hud"};
  // Played in a 640 x 480 window, whose frames cost about two thirds of a
  // 1024 x 768 one's: the levels' play goes as fast as the frames come.
  const std::vector<std::string> small = {"-RenderWidth", "640", "-RenderHeight", "480"};
  const auto arguments = std::vector<std::string>{"-PlayCinematics", "0", "-RenderWidth", "640", "-RenderHeight", "480",  //
                                                  "-bind", "F3", "DestroyTrains",                           //
                                                  "-bind", "F8", "Event OnPlayedMap maps/vale",             //
                                                  "-bind", "F9", "Event OnPlayedMap maps/ValeSurvival",     //
                                                  "-bind", "F10", "GiveArtifact Sphinx",                    //
                                                  "-bind", "F11", "GiveAllCities",                          //
                                                  "-bind", "F12", "LoadCampaign sample_linear"};
  {
    // A player of the second start: the first test plays the first.
    PrepareUserFolder("Tiye");
    std::unique_ptr<Game> run = Start("first.txt", arguments);
    Game& game = *run;
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    Stage("main menu");
    // Progress a player makes in the adventure, given: two maps played,
    // the Sphinx (which opens the puzzles) and every city.
    for (const char* key : {"F8", "F9", "F10", "F11"}) game.Keys(key);

    // Freeplay: the first classic level at "medium", won; its tally's
    // "Main menu" (the default button) goes back to the menus.
    Click(game, kPlay);
    ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kModeFreeplay);
    ASSERT_TRUE(game.WaitForStack({"Freeplay"})) << game.LastStack() << "\n" << game.Output();
    Shot(game, "freeplay-select");
    std::size_t begun = CountOccurrences(game.Log(), kPlayBegins);
    Click(game, kLeftThumbnail);
    ASSERT_TRUE(game.WaitForStack({"Freeplay", "difficultyFreeplay"})) << game.LastStack() << "\n" << game.Output();
    Shot(game, "freeplay-difficulty");
    Click(game, kDifficultyMedium);
    ASSERT_TRUE(PastIntroductions(game, classicHud, begun)) << game.LastStack() << "\n" << game.Output();
    Shot(game, "freeplay-playing");
    ASSERT_EQ(PlayToTally(game, classicHud, "F3"), "EndOfLevelFreePlayClassic") << game.LastStack() << "\n"
                                                                               << game.Output();
    Shot(game, "freeplay-tally");
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

    // The puzzles, open with the Sphinx: the first won, "Next puzzle" plays
    // the second, which is left through the pause box.
    Click(game, kPlay);
    ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
    Click(game, kModePuzzle);
    ASSERT_TRUE(game.WaitForStack({"Puzzle"})) << game.LastStack() << "\n" << game.Output();
    Shot(game, "puzzle-select");
    begun = CountOccurrences(game.Log(), kPlayBegins);
    Click(game, kLeftThumbnail);
    ASSERT_TRUE(PastIntroductions(game, puzzleHud, begun)) << game.LastStack() << "\n" << game.Output();
    ASSERT_EQ(PlayToTally(game, puzzleHud, "F3"), "EndOfLevelPuzzleCampaign") << game.LastStack() << "\n"
                                                                             << game.Output();
    Shot(game, "puzzle-tally");
    begun = CountOccurrences(game.Log(), kPlayBegins);
    game.Keys("Return");  // "Next puzzle"
    ASSERT_TRUE(PastIntroductions(game, puzzleHud, begun)) << game.LastStack() << "\n" << game.Output();
    EXPECT_TRUE(game.WaitForOutput("Playing the level 'Vale02 puzzle' of the puzzle campaign.")) << game.Output();
    Shot(game, "puzzle-next");
    game.Keys("Escape");
    ASSERT_TRUE(game.WaitForStack({"Playing", "Puzzle_Hud", "Paused"})) << game.LastStack() << "\n"
                                                                      << game.Output();
    Shot(game, "paused");
    Click(game, kPausedMainMenu);
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

    // The linear campaign: its first level won, "Next level" to its story
    // screen, "Continue" to its second level.
    begun = CountOccurrences(game.Log(), kPlayBegins);
    game.Keys("F12");
    ASSERT_TRUE(PastIntroductions(game, classicHud, begun)) << game.LastStack() << "\n" << game.Output();
    ASSERT_EQ(PlayToTally(game, classicHud, "F3"), "EndOfLevelAdventureClassic") << game.LastStack() << "\n"
                                                                                << game.Output();
    Shot(game, "linear-tally");
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"StorySampleLinear"})) << game.LastStack() << "\n" << game.Output();
    Shot(game, "linear-story");
    begun = CountOccurrences(game.Log(), kPlayBegins);
    game.Keys("Return");
    ASSERT_TRUE(PastIntroductions(game, classicHud, begun)) << game.LastStack() << "\n" << game.Output();
    ASSERT_TRUE(game.WaitForOutput("Playing the level 'Vale02' (Classic) of the linear campaign.")) << game.Output();
    Shot(game, "linear-second-level");
    game.Keys("Escape");
    ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "Paused"})) << game.LastStack();
    Click(game, kPausedMainMenu);
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    ASSERT_NO_FATAL_FAILURE(Visit(game, kStatistics, "Stats1", "Stats1-before"));
    ASSERT_NO_FATAL_FAILURE(Close(game));
  }

  // Started again: the statistics screen shows the same figures and rank
  // (but for the time played, see below), and the puzzles begin at the
  // second, the furthest reached.
  std::vector<std::string> again = {"-PlayCinematics", "0"};
  again.insert(again.end(), small.begin(), small.end());
  std::unique_ptr<Game> run = Start("second.txt", again);
  Game& game = *run;
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  Click(game, kStatistics);
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Stats1"})) << game.LastStack();
  const fs::path after = folder / "stats-after-restart.png";
  ASSERT_TRUE(game.Screenshot(after));
  fs::path before;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find("Stats1-before") != std::string::npos) before = entry.path();
  }
  ASSERT_FALSE(before.empty());
  // Each picture read whole before the other (one is kept decoded at a
  // time). The row of the time played (y 185 to 221 of a 768 pixels high
  // window) is left out: the second start adds to it. The rank's name
  // under the title (from y 100) and the total score's row are compared:
  // the rank a level's score reaches is the one its results show.
  const std::optional<Game::Geometry> shown = game.GeometryOf(game.Window());
  ASSERT_TRUE(shown && shown->height > 0);
  const float f = static_cast<float>(shown->height) / 768.0f;
  const auto at = [f](int pixels) { return static_cast<int>(static_cast<float>(pixels) * f); };
  auto read = [&](const fs::path& png) {
    std::vector<std::optional<Rgb>> pixels;
    for (int y = at(100); y < at(640); y += 4) {
      if (y >= at(185) && y < at(222)) continue;
      for (int x = at(200); x < at(820); x += 4) pixels.push_back(game.PixelOf(png, x, y));
    }
    return pixels;
  };
  const std::vector<std::optional<Rgb>> first = read(before), second = read(after);
  int differing = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    const std::optional<Rgb>& p = first[i];
    const std::optional<Rgb>& q = second[i];
    if (p && q && std::abs(p->r - q->r) + std::abs(p->g - q->g) + std::abs(p->b - q->b) > 60) ++differing;
  }
  EXPECT_LT(differing, 10) << "the figures as they were";
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack();
  Click(game, kPlay);
  ASSERT_TRUE(game.WaitForStack({"ModeSelect"})) << game.LastStack() << "\n" << game.Output();
  Click(game, kModePuzzle);
  ASSERT_TRUE(game.WaitForStack({"Puzzle"})) << game.LastStack() << "\n" << game.Output();
  Shot(game, "puzzle-select-second-start");
  const std::size_t begun = CountOccurrences(game.Log(), kPlayBegins);
  Click(game, kLeftThumbnail);
  ASSERT_TRUE(PastIntroductions(game, puzzleHud, begun)) << game.LastStack() << "\n" << game.Output();
  EXPECT_EQ(CountOccurrences(game.Output(), "Playing the level 'Vale02 puzzle' of the puzzle campaign."), 1u)
      << game.Output();
  ASSERT_NO_FATAL_FAILURE(Close(game));
}

// ---------------------------------------------------------------------------
// The adventure from its first city.

TEST_F(WalkthroughEndToEnd, AdventureFromTheFirstCityToTheNextAndASecondStartResumesIt) {
  // A new player's thank-you box starts the adventure on its map at Zemti.
  // The adventure is left for the menus, where a canopic jar is given at the
  // console: "Continue" brings the map back, which hands it over; it flies
  // into the display after the journey's tally. The journey's levels are
  // won with F3 and its last
  // fragment makes the Scryer's Eye whole on the assembly table, played
  // with the mouse. In Memphis a sun disc given at the console is chosen in
  // the map's slot, and reveals a thief.
  std::unique_ptr<Game> first = Start("first.txt", {"-PlayCinematics", "0",                  //
                                                    "-bind", "F3", "DestroyTrains",          //
                                                    "-bind", "F8", "GiveCanopicJar CanopicJar01",  //
                                                    "-bind", "F9", "GiveSunDisc SunDisc1",   //
                                                    "-bind", "F10", "Event CampaignMapArtifactSelected SunDiscOfAten"});
  {
    Game& game = *first;
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
    game.Type("Khai");
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) << game.LastStack();
    // The adventure starts on its map and is left for the menus; the jar is
    // given there, as a battle won before the map comes gives one, and the
    // map hands it over when "Continue" brings it back and it has arrived.
    // (A jar given on the map itself waits for its next arrival.) A jar
    // given before the thank-you box starts the adventure would go with the
    // rest of a former adventure.
    game.Keys("Return");
    ASSERT_TRUE(game.LeaveTheAdventureMap()) << game.LastStack() << "\n" << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
    game.Keys("F8");
    ASSERT_TRUE(game.Stack()) << game.Output();
    Click(game, kContinue);
    // The jar handed over on the map: the held jars, the new one coming up
    // with its animation, until "Continue" (Enter).
    Stack jars = kAdventureMap;
    jars.push_back("CanopicJars");
    ASSERT_TRUE(game.WaitForStack(jars)) << game.LastStack() << "\n" << game.Output();
    Shot(game, "adventure-canopic-jar");
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack(kAdventureMap)) << game.LastStack() << "\n" << game.Output();
    ASSERT_TRUE(ParchmentAt(game, folder / "help.png", 900, 640)) << "no help window";
    Shot(game, "adventure-zemti");

    // Onto Memphis from the pointer's rest at Zemti's point + (50, 50); its
    // panel's "Travel" (Enter) sets off.
    const MapPoint zemti = CityPoint(program.parent_path() / "data", "Zemti");
    ASSERT_NO_FATAL_FAILURE(
        OpenCityPanel(game, {zemti.x + 50, zemti.y + 50}, CityPoint(program.parent_path() / "data", "Memphis")));
    Shot(game, "adventure-memphis-panel");
    game.Keys("Return");
    Journey journey;
    journey.artifactPrefix = "scryer";
    journey.artifactFragments = 2;
    journey.dataFolder = program.parent_path() / "data";
    journey.scratch = folder;
    journey.limit = 3 * Game::kPatience;
    journey.picture = [&](const std::string& stage) {
      if (stage == "minigame-held") {
        Shot(folder / "minigame-held.png", "adventure-minigame-held");
        return;
      }
      Shot(game, "adventure-" + stage);
    };
    JourneyReport report;
    ASSERT_NO_FATAL_FAILURE(PlayJourney(game, journey, &report));
    std::string met;
    for (const std::string& screen : report.screens) met += " " + screen;
    EXPECT_GE(report.tallies, 1) << met;
    EXPECT_GE(report.fragmentPages, 1) << met;
    EXPECT_EQ(report.assembled, 1) << met;
    EXPECT_GE(report.jarAwards, 1) << met;
    ASSERT_TRUE(game.WaitForStack(kAdventureMap)) << game.LastStack();
    Shot(game, "adventure-memphis");

    // The sun disc chosen in the display's slot (its button's own event: the
    // map's pointer follows the mouse's motion, and the slot lies under the
    // display, where no relative walk from a city is sure to end) reveals
    // the thief of the next jar: the second, as one jar is held.
    game.Keys("F9");
    ASSERT_TRUE(game.Stack()) << game.Output();
    game.Keys("F10");
    ASSERT_TRUE(game.WaitForStack(kAdventureMap)) << game.LastStack();
    Shot(game, "adventure-thief-revealed");
    ASSERT_NO_FATAL_FAILURE(Close(game));
  }
  const fs::path profile = UserFolder() / "Profiles" / "Khai.prf";
  const std::string saved = ReadWholeFile(profile);
  for (const char* kept : {"Memphis", "Scryer", "CanopicJar01", "SunDisc1", "Thief2"})
    EXPECT_NE(saved.find(kept), std::string::npos) << kept << " is not in the saved player";

  // Started again, "Continue" resumes the adventure on its map in Memphis.
  std::unique_ptr<Game> second = Start("second.txt", {"-PlayCinematics", "0"});
  Game& game = *second;
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  Click(game, kContinue);
  ASSERT_TRUE(game.WaitForStack(kAdventureMap)) << game.LastStack() << "\n" << game.Output();
  Shot(game, "adventure-resumed");
  ASSERT_NO_FATAL_FAILURE(Close(game));
  EXPECT_NE(ReadWholeFile(profile).find("Thief2"), std::string::npos) << "the thief is not kept";
}

}  // namespace
}  // namespace tesk::testing
