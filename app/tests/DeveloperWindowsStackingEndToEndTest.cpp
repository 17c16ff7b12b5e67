// Which developer window stands over which, read from the window manager
// (openbox, on a 1600 x 1200 screen as a developer's): the control panel is
// never lost behind a game window that covers it all (the game grown to the
// screen by the panel's own resolution box, or standing over the panel
// where it was last closed) and "ShowControlPanel" brings a panel that is
// shown over the game, which keeps the keyboard, and one minimized comes
// back over it the same way; in full screen the game goes back to its window
// for the panel and the editor asked for; the level editor asked for at
// start in developer mode opens over the game with the keyboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/DrivenGame.h"
#include "testing/GameProcess.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPanelTitle = "Tesk Control Panel";
constexpr const char* kEditorTitle = "Zemti4 Level Editor";

class DeveloperWindowsStackingEndToEnd : public SizedScreenGameTest {
 protected:
  DeveloperWindowsStackingEndToEnd() : SizedScreenGameTest("1600x1200x24") {}

  // Polls `done` until it holds; false after the patience.
  static bool PollUntil(const std::function<bool()>& done) {
    for (const auto end = Clock::now() + DrivenGame::kPatience; Clock::now() < end;) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
  }
  // A developer's start (the frames' times logged) with the bindings of
  // `more`.
  static std::vector<std::string> DeveloperStart(const std::vector<std::string>& more) {
    std::vector<std::string> arguments = {"-Developer", "1", "-PlayCinematics", "0", "-LogFrameTimes", "1"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return DrivenGame::WithStackKey(arguments);
  }
  // The control panel's window id once `game` has started to the new
  // player's box over the menu ("" once that failed).
  static std::string ThePanelOnceStarted(DrivenGame& game) {
    if (!game.Started() || !game.FindWindow()) {
      ADD_FAILURE() << "the game did not start\n" << game.Output();
      return {};
    }
    const std::string panel = game.FindWindowByTitle(kPanelTitle);
    if (panel.empty() || !game.WaitForStack({"MainMenu", "NewPlayer"})) {
      ADD_FAILURE() << "no panel, or no new player's box: " << game.LastStack() << "\n" << game.Output();
      return {};
    }
    return panel;
  }
};

// The game grows to the whole screen from the panel's resolution box and
// comes over everything as it does: the panel, which it would hide all,
// comes over it. Clicked, the game stands over the panel again, and
// "ShowControlPanel" brings the panel over it, the game keeping the keys.
TEST_F(DeveloperWindowsStackingEndToEnd, ThePanelIsNeverLostBehindAGameThatCoversItAll) {
  DrivenGame game(program, DeveloperStart({"-bind", "F8", "ShowControlPanel"}), folder);
  const std::string panel = ThePanelOnceStarted(game);
  ASSERT_FALSE(panel.empty());
  // Opened beside the game, where the 1024 x 768 game covers part of it:
  // behind the game.
  EXPECT_TRUE(PollUntil([&] { return game.IsStackedOver(game.Window(), panel); })) << game.DescribeStacking();

  // The resolution box has the panel's keyboard: the next size down its
  // list, the screen's 1600 x 1200 (the game fits it to the screen's work
  // area).
  game.KeysToWindow(panel, "Down");
  ASSERT_TRUE(PollUntil([&] {
    const std::optional<DrivenGame::Geometry> area = game.ClientAreaOf(game.Window());
    return area && area->width > 1500;
  })) << game.Output();
  EXPECT_TRUE(PollUntil([&] { return game.IsStackedOver(panel, game.Window()); }))
      << "the panel is lost behind the game\n" << game.DescribeStacking();

  // Clicked, the game stands over the panel, as its player chose; asked for,
  // the panel comes over the game, which keeps the keyboard.
  game.Click(100, 100);
  ASSERT_TRUE(PollUntil([&] { return game.IsStackedOver(game.Window(), panel); })) << game.DescribeStacking();
  game.Keys("F8");
  EXPECT_TRUE(PollUntil([&] { return game.IsStackedOver(panel, game.Window()); }))
      << "ShowControlPanel left the panel behind the game\n"
      << game.DescribeStacking();
  ASSERT_TRUE(game.Stack()) << game.Output();
  EXPECT_TRUE(game.HasKeyboardFocus()) << "the panel took the keyboard\n" << game.DescribeStacking();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(DrivenGame::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

// "ShowControlPanel" on a panel minimized by the developer: the panel comes
// back over the game, and the game keeps the keyboard (the window manager,
// which gives a window it restores the keyboard, gives it back), so that
// the keys typed next reach the game. Keys sent here go to whichever window
// has the keyboard (none focuses the game first).
TEST_F(DeveloperWindowsStackingEndToEnd, AMinimizedPanelAskedForComesOverTheGameWhichKeepsTheKeys) {
  DrivenGame game(program,
                  DeveloperStart({"-bind", "F8", "ShowControlPanel", "-bind", "F10", "Echo KeyReachedTheGame"}),
                  folder);
  const std::string panel = ThePanelOnceStarted(game);
  ASSERT_FALSE(panel.empty());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RunTool({"xdotool", "windowminimize", panel}, folder);
    ASSERT_TRUE(PollUntil([&] { return !game.IsWindowWithTitleVisible(kPanelTitle); })) << game.DescribeStacking();
    ASSERT_TRUE(game.Stack()) << game.Output();  // the game has the keyboard again
    ASSERT_TRUE(PollUntil([&] { return game.HasKeyboardFocus(); })) << game.DescribeStacking();
    RunTool({"xdotool", "key", "F8"}, folder);
    ASSERT_TRUE(PollUntil([&] {
      return game.IsWindowWithTitleVisible(kPanelTitle) && game.IsStackedOver(panel, game.Window());
    }))
        << "the minimized panel did not come over the game\n" << game.DescribeStacking();
    // Past the moments in which the keyboard goes back, it is the game's.
    ASSERT_TRUE(game.WaitForFramesSpanning(2.0)) << game.Output();
    EXPECT_EQ(game.ActiveWindowId(), std::stoul(game.Window())) << "the panel kept the keyboard\n"
        << game.DescribeStacking();
    EXPECT_TRUE(game.IsStackedOver(panel, game.Window())) << game.DescribeStacking();
    const std::size_t before = CountOccurrences(game.Output(), "CONSOLE: KeyReachedTheGame");
    RunTool({"xdotool", "key", "F10"}, folder);
    EXPECT_TRUE(game.WaitForOutput("CONSOLE: KeyReachedTheGame", before + 1, DrivenGame::kPatience))
        << "the next key did not reach the game\n" << game.DescribeStacking();
  }
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(DrivenGame::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

// In full screen (Alt+Enter) the game stands in the window manager's
// full-screen layer over every window: asked for, the control panel and the
// level editor take it back to its window first, and come over it, the panel
// leaving the keyboard with the game, the editor taking it.
TEST_F(DeveloperWindowsStackingEndToEnd, AskedForInFullScreenThePanelAndTheEditorComeOverTheGame) {
  DrivenGame game(program,
                  DeveloperStart({"-bind", "F8", "ShowControlPanel", "-bind", "F9", "Event ShowGameEditor"}), folder);
  const std::string panel = ThePanelOnceStarted(game);
  ASSERT_FALSE(panel.empty());
  const auto fullScreen = [&] {
    const std::optional<DrivenGame::Geometry> area = game.ClientAreaOf(game.Window());
    return area && area->width == 1600 && area->height == 1200;
  };
  game.Keys("alt+Return");
  ASSERT_TRUE(PollUntil(fullScreen)) << game.Output();
  ASSERT_TRUE(game.Stack()) << game.Output();
  EXPECT_TRUE(PollUntil([&] { return game.IsStackedOver(game.Window(), panel); })) << game.DescribeStacking();

  game.Keys("F8");
  EXPECT_TRUE(PollUntil([&] { return !fullScreen() && game.IsStackedOver(panel, game.Window()); }))
      << "the panel stayed behind the full-screen game\n" << game.DescribeStacking();
  ASSERT_TRUE(game.WaitForFramesSpanning(2.0)) << game.Output();
  EXPECT_TRUE(game.IsStackedOver(panel, game.Window())) << game.DescribeStacking();
  EXPECT_EQ(game.ActiveWindowId(), std::stoul(game.Window())) << "the panel took the keyboard\n"
      << game.DescribeStacking();
  EXPECT_NE(game.Output().find("The game leaves full screen to show the control panel."), std::string::npos);

  game.Keys("alt+Return");
  ASSERT_TRUE(PollUntil(fullScreen)) << game.Output();
  ASSERT_TRUE(game.Stack()) << game.Output();
  game.Keys("F9");
  const std::string editor = game.FindWindowByTitle(kEditorTitle);
  ASSERT_FALSE(editor.empty()) << game.Output();
  ASSERT_TRUE(game.WaitForFramesSpanning(3.0)) << game.Output();
  EXPECT_FALSE(fullScreen());
  EXPECT_TRUE(game.IsStackedOver(editor, game.Window())) << "the editor stayed behind the game\n"
      << game.DescribeStacking();
  EXPECT_EQ(game.ActiveWindowId(), std::stoul(editor)) << "the editor has not the keyboard\n"
      << game.DescribeStacking();
  ASSERT_TRUE(game.RequestCloseOf(game.Window()));
  ASSERT_TRUE(game.Wait(DrivenGame::kPatience)) << game.Output();
}

// Closed where the game window covers it all, the panel opens there at the
// next start over the game, not behind it.
TEST_F(DeveloperWindowsStackingEndToEnd, APanelClosedUnderTheGameOpensOverIt) {
  const std::vector<std::string> arguments =
      DrivenGame::WithStackKey({"-Developer", "1", "-PlayCinematics", "0", "-LogFrameTimes", "1"});
  {
    DrivenGame game(program, arguments, folder, "first.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    const std::string panel = game.FindWindowByTitle(kPanelTitle);
    ASSERT_FALSE(panel.empty()) << game.Output();
    const std::optional<DrivenGame::Geometry> area = game.ClientAreaOf(game.Window());
    ASSERT_TRUE(area);
    // Moved by the developer into the middle of the game window.
    RunTool({"xdotool", "windowmove", panel, std::to_string(area->x + 200), std::to_string(area->y + 150)}, folder);
    ASSERT_TRUE(PollUntil([&] {
      const std::optional<DrivenGame::Geometry> at = game.ClientAreaOf(panel);
      return at && at->x > area->x + 150 && at->y > area->y + 100;
    }));
    ASSERT_TRUE(game.RequestClose());
    ASSERT_TRUE(game.Wait(DrivenGame::kPatience)) << game.Output();
  }
  DrivenGame game(program, arguments, folder, "second.txt");
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  const std::string panel = game.FindWindowByTitle(kPanelTitle);
  ASSERT_FALSE(panel.empty()) << game.Output();
  // Past the moments in which a panel opening beside the game is kept
  // behind it, the panel stands over the game.
  ASSERT_TRUE(game.WaitForFramesSpanning(5.0)) << game.Output();
  EXPECT_TRUE(game.IsStackedOver(panel, game.Window())) << "the panel opened behind the game that covers it\n"
      << game.DescribeStacking();
  EXPECT_TRUE(game.HasKeyboardFocus()) << "the panel took the keyboard\n" << game.DescribeStacking();
  ASSERT_TRUE(game.RequestClose());
  ASSERT_TRUE(game.Wait(DrivenGame::kPatience)) << game.Output();
}

// "Event ShowGameEditor" on the command line of a developer's start: the
// editor opens over the game with the keyboard, the control panel opening
// beside the game meanwhile, and stays so.
TEST_F(DeveloperWindowsStackingEndToEnd, TheEditorAskedForAtStartOpensOverTheGameWithTheKeys) {
  DrivenGame game(program,
                  {"-Developer", "1", "-PlayCinematics", "0", "-LogFrameTimes", "1", "-Event", "ShowGameEditor"},
                  folder);
  ASSERT_TRUE(game.Started());
  const std::string editor = game.FindWindowByTitle(kEditorTitle);
  ASSERT_FALSE(editor.empty()) << game.Output();
  ASSERT_FALSE(game.FindWindowByTitle(kPanelTitle).empty()) << game.Output();
  const std::string gameWindow = game.FindWindowByTitle("Zemti - Trail Of The Ember Vale");
  ASSERT_FALSE(gameWindow.empty()) << game.Output();
  // Past the moments in which the panel hands the keyboard back.
  ASSERT_TRUE(game.WaitForFramesSpanning(5.0)) << game.Output();
  EXPECT_TRUE(game.IsStackedOver(editor, gameWindow)) << "the editor opened behind the game\n"
      << game.DescribeStacking();
  EXPECT_EQ(game.ActiveWindowId(), std::stoul(editor)) << "the editor has not the keyboard\n"
      << game.DescribeStacking();
  ASSERT_TRUE(game.RequestCloseOf(gameWindow));
  ASSERT_TRUE(game.Wait(DrivenGame::kPatience)) << game.Output();
}

}  // namespace
}  // namespace tesk::testing
