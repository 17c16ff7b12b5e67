// The first start of the game under X, as a new player meets it: the intro
// plays once, its "Continue" leads to the new-player box, a difficulty
// chosen with the mouse still lets Enter create the player, a second player
// made in the players' list is the only one made, and the next start goes
// straight to the main menu; nothing on the way prints an error. The options
// and their resolution chooser are left with the keys. The screen stack is
// read back through a key bound to "ShowScreenStack".

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/CanvasPixels.h"
#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Game = tesk::testing::DrivenGame;

using tesk::testing::PixelX;
using tesk::testing::PixelY;

std::set<std::string> PlayerFiles(const fs::path& profiles) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(profiles, error)) {
    if (entry.path().extension() == ".prf") names.insert(entry.path().filename().string());
  }
  return names;
}

class NewPlayerEndToEnd : public tesk::testing::DrivenGameTest {};

TEST_F(NewPlayerEndToEnd, TheIntroPlaysOnceAndEachNamedPlayerIsTheOnlyOneMade) {
  const fs::path user = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale";
  {
    Game game(program, Game::WithStackKey({"-bind", "F6", "PushDialog Profiles"}), folder);
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"IntroCinematic"})) << game.LastStack() << "\n" << game.Output();
    game.Keys("Return");  // "Continue"
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();

    // A difficulty button takes the click; Enter then still creates the player.
    game.Type("Ann");
    game.Click(PixelX(515), PixelY(298));  // "Medium"
    ASSERT_TRUE(game.Stack()) << game.Output();  // answered once the click has been taken
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"}))
        << game.LastStack() << "\n" << game.Output();
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForMenuAfterThankYou()) << game.LastStack() << "\n" << game.Output();
    EXPECT_EQ(PlayerFiles(user / "Profiles"), std::set<std::string>{"Ann.prf"});

    // The players' list: "New", a name and Enter make that one player.
    game.Keys("F6");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Profiles"})) << game.LastStack() << "\n" << game.Output();
    game.Click(PixelX(275), PixelY(350));  // "New"
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Profiles", "InputBox"})) << game.LastStack() << "\n" << game.Output();
    game.Type("Cara");
    game.Keys("Return");
    // Her adventure's difficulty is asked; Escape leaves it for later.
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Profiles", "difficultyAdventure"}))
        << game.LastStack() << "\n" << game.Output();
    game.Keys("Escape");
    EXPECT_TRUE(game.WaitForStack({"MainMenu", "Profiles"})) << game.LastStack() << "\n" << game.Output();
    EXPECT_EQ(PlayerFiles(user / "Profiles"), (std::set<std::string>{"Ann.prf", "Cara.prf"}));
    EXPECT_EQ(tesk::testing::ReadWholeFile(user / "Profiles" / "Profiles.dat").rfind("Cara\n", 0), 0u)
        << "the typed player is the current one";

    game.Keys("alt+F4");
    ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
    EXPECT_EQ(game.ExitCode(), 0) << game.Output();
    // Nothing on the terminal a player would take for a fault.
    for (const char* alarming : {"rror", "not part of this program"}) {
      EXPECT_EQ(game.Output().find(alarming), std::string::npos) << alarming << "\n" << game.Output();
    }
  }
  EXPECT_NE(tesk::testing::ReadWholeFile(user / "GameVars.txt").find("PlayCinematics false"), std::string::npos)
      << tesk::testing::ReadWholeFile(user / "GameVars.txt");

  // The next start shows the main menu, not the intro.
  Game again(program, Game::WithStackKey({}), folder, "again.txt");
  ASSERT_TRUE(again.Started());
  ASSERT_TRUE(again.WaitForOutput("Finished starting up", 1, Game::kPatience)) << again.Output();
  ASSERT_TRUE(again.FindWindow()) << again.Output();
  EXPECT_TRUE(again.WaitForStack({"MainMenu"})) << again.LastStack() << "\n" << again.Output();
  again.Keys("alt+F4");
  ASSERT_TRUE(again.Wait(Game::kPatience)) << again.Output();
  EXPECT_EQ(again.ExitCode(), 0) << again.Output();
}

// The options and the resolution chooser are left with the keys alone:
// Escape leaves the options as "Cancel" does; in the chooser Escape keeps the
// mode there was and Enter takes the chosen one, each back to the options.
TEST_F(NewPlayerEndToEnd, TheOptionsAndTheResolutionChooserAreLeftWithTheKeys) {
  Game game(program,
            Game::WithStackKey({"-PlayCinematics", "0", "-bind", "F7", "PushDialog Options; event RefreshOptions",
                                "-bind", "F8", "PushDialog Resolutions"}),
            folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.NameTheFirstPlayer("Dov")) << game.LastStack() << "\n" << game.Output();

  game.Keys("F7");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("Escape");
  EXPECT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();

  game.Keys("F7");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("F8");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options", "Resolutions"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("Escape");
  EXPECT_TRUE(game.WaitForStack({"MainMenu", "Options"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("F8");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Options", "Resolutions"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("Down");
  game.Keys("Return");
  EXPECT_TRUE(game.WaitForStack({"MainMenu", "Options"})) << game.LastStack() << "\n" << game.Output();

  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
