// The main menu follows the player chosen in the players' list, under X:
// Ann, the first player, has left her new adventure saved; Cara, made next
// in the players' list, has none. Each time the other one is chosen the
// main menu's "Continue" is usable (Ann) or faded (Cara), and the mode
// choice's "Adventure" asks first whether to give up the saved adventure
// (Ann) or goes straight to the difficulty (Cara). Ann's "Continue" then
// resumes her adventure on its map. The screen stack is read back through
// the stack key.
// A player whose adventure was played to its end keeps a live "Continue"
// when chosen again after a new player was made.
// Set ZEMTI_KEEP_SCREENSHOTS to a folder to keep the pictures taken.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/tests/CanvasPixels.h"
#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;
using tesk::testing::Rgb;

using tesk::testing::PixelX;
using tesk::testing::PixelY;

struct Point {
  float x, y;
};
constexpr Point kContinue{250, 182};
// A point of the Continue button's face clear of its text and edges.
constexpr Point kContinueFace{180, 192};
constexpr Point kPlay{455, 182};
constexpr Point kPlayersButton{455, 310};  // the main menu's players' button
constexpr Point kMedium{455, 230};      // the adventure's difficulty question's "Medium"
constexpr Point kAdventure{455, 364};   // on the mode choice
constexpr Point kNewPlayer{275, 350};   // the players' list's "New"
constexpr Point kSelect{515, 350};      // the players' list's "Select"
constexpr Point kFirstRow{430, 164};    // Ann, the first player made
constexpr Point kSecondRow{430, 192};   // Cara

const std::vector<std::string> kMenu = {"MainMenu"};
const std::vector<std::string> kPlayers = {"MainMenu", "Profiles"};
const std::vector<std::string> kModes = {"ModeSelect"};

class MenusFollowThePlayerEndToEnd : public tesk::testing::DrivenGameTest {
 protected:
  void Click(Game& game, Point at) { game.Click(PixelX(at.x), PixelY(at.y)); }

  // Screenshots until the Continue button's face is warm brown (usable) or
  // faded stone; the last one is kept as `name`.
  bool ContinueLooks(Game& game, bool usable, const std::string& name) {
    const fs::path png = folder / (name + ".png");
    const bool seen = game.ScreenshotsUntil(png, Game::kPatience, [&](const fs::path& shot) {
      const std::optional<Rgb> face = game.PixelOf(shot, PixelX(kContinueFace.x), PixelY(kContinueFace.y));
      return face && (usable ? face->r - face->b > 40 : face->r - face->b < 30);
    });
    if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) {
      std::error_code ignored;
      fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing, ignored);
    }
    return seen;
  }

  // The mode choice's "Adventure" opens `question`; it is left with Escape
  // and the mode choice with Escape too.
  void AdventureAsks(Game& game, const std::string& question) {
    Click(game, kPlay);
    ASSERT_TRUE(game.WaitForStack(kModes)) << game.LastStack() << "\n" << game.Output();
    Click(game, kAdventure);
    ASSERT_TRUE(game.WaitForStack({"ModeSelect", question})) << game.LastStack() << "\n" << game.Output();
    game.Keys("Escape");
    ASSERT_TRUE(game.WaitForStack(kModes)) << game.LastStack() << "\n" << game.Output();
    game.Keys("Escape");
    ASSERT_TRUE(game.WaitForStack(kMenu)) << game.LastStack() << "\n" << game.Output();
  }

  // The main menu's "Players": the players' list.
  void OpenPlayers(Game& game) {
    Click(game, kPlayersButton);
    ASSERT_TRUE(game.WaitForStack(kPlayers)) << game.LastStack() << "\n" << game.Output();
  }

  // The players' list's "New", a name and Enter: the player is made and
  // their adventure's difficulty asked.
  void MakePlayer(Game& game, const std::string& name) {
    Click(game, kNewPlayer);
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Profiles", "InputBox"})) << game.LastStack() << "\n" << game.Output();
    game.Type(name);
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Profiles", "difficultyAdventure"}))
        << game.LastStack() << "\n" << game.Output();
  }

  // Chooses the player in `row` of the players' list and plays as them.
  void Choose(Game& game, Point row, const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(OpenPlayers(game));
    Click(game, row);
    ASSERT_TRUE(game.WaitForStack(kPlayers)) << game.LastStack() << "\n" << game.Output();
    Click(game, kSelect);
    ASSERT_TRUE(game.WaitForStack(kMenu)) << game.LastStack() << "\n" << game.Output();
    const fs::path list = tesk::testing::FindFileBelow(folder / "data", "Profiles.dat");
    ASSERT_EQ(tesk::testing::ReadWholeFile(list).rfind(name + "\n", 0), 0u) << "the chosen player plays";
  }
};

TEST_F(MenusFollowThePlayerEndToEnd, ContinueAndTheAdventureQuestionFollowTheChosenPlayer) {
  Game game(program, Game::WithStackKey({"-PlayCinematics", "0"}), folder);
  ASSERT_TRUE(game.StartsTo({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
  // Ann's new adventure is left on its map: saved, to be continued.
  ASSERT_TRUE(game.NameTheFirstPlayer("Ann")) << game.LastStack() << "\n" << game.Output();
  EXPECT_TRUE(ContinueLooks(game, true, "ann-first")) << "Ann has an adventure to continue";

  // Cara, made in the players' list, is the one playing now. Her
  // adventure's difficulty is asked; Escape leaves it for later.
  ASSERT_NO_FATAL_FAILURE(OpenPlayers(game));
  ASSERT_NO_FATAL_FAILURE(MakePlayer(game, "Cara"));
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack(kPlayers)) << game.LastStack() << "\n" << game.Output();
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack(kMenu)) << game.LastStack() << "\n" << game.Output();
  EXPECT_TRUE(ContinueLooks(game, false, "cara-made")) << "Cara has nothing to continue";
  ASSERT_NO_FATAL_FAILURE(AdventureAsks(game, "difficultyAdventure"));

  // Back and forth between the two.
  struct Step {
    Point row;
    const char* name;
    bool saved;
  };
  for (const Step& step : {Step{kFirstRow, "Ann", true}, Step{kSecondRow, "Cara", false},
                           Step{kFirstRow, "Ann", true}}) {
    SCOPED_TRACE(step.name);
    ASSERT_NO_FATAL_FAILURE(Choose(game, step.row, step.name));
    EXPECT_TRUE(ContinueLooks(game, step.saved, std::string(step.name) + "-chosen"));
    ASSERT_NO_FATAL_FAILURE(AdventureAsks(game, step.saved ? "ConfirmNewAdventure" : "difficultyAdventure"));
  }

  // Ann's "Continue" takes her back to her adventure's map.
  Click(game, kContinue);
  ASSERT_TRUE(game.WaitForStack({"CampaignMap", "CampaignMapHud"})) << game.LastStack() << "\n" << game.Output();

  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  EXPECT_EQ(game.Output().find("Parse error"), std::string::npos) << game.Output();
}

// Ann has played her adventure to its end (the finale's event given at the
// console, as Hotan's level gives it). Omar Vale, made with the players'
// screen's "New", begins his own adventure; chosen again with "Play as",
// Ann's "Continue" is live at once and leads on to her adventure's map.
TEST_F(MenusFollowThePlayerEndToEnd, TheFirstPlayersFinishedAdventureGoesOnWithContinueAfterANewPlayer) {
  Game game(program,
            Game::WithStackKey({"-bind", "F7", "Event AdventureCampaignComplete; EchoWhenUIAtRest AnnsAdventureDone",
                                "-PlayCinematics", "0"}),
            folder);
  ASSERT_TRUE(game.StartsTo({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
  ASSERT_TRUE(game.NameTheFirstPlayer("Ann")) << game.LastStack() << "\n" << game.Output();
  game.Keys("F7");
  ASSERT_TRUE(game.WaitForOutput("AnnsAdventureDone", 1, Game::kPatience)) << game.Output();

  // Players -> New: Omar Vale, on Medium, is on his adventure's map; he
  // leaves it for the menus.
  ASSERT_NO_FATAL_FAILURE(OpenPlayers(game));
  ASSERT_NO_FATAL_FAILURE(MakePlayer(game, "Omar Vale"));
  Click(game, kMedium);
  ASSERT_TRUE(game.LeaveTheAdventureMap()) << game.LastStack() << "\n" << game.Output();
  ASSERT_TRUE(game.WaitForStack(kMenu)) << game.LastStack() << "\n" << game.Output();

  // Players -> Ann -> "Play as": her Continue is live and leads on.
  ASSERT_NO_FATAL_FAILURE(Choose(game, kFirstRow, "Ann"));
  EXPECT_TRUE(ContinueLooks(game, true, "ann-after-omar")) << "Ann's Continue is faded";
  Click(game, kContinue);
  ASSERT_TRUE(game.WaitForStack({"CampaignMap", "CampaignMapHud"})) << game.LastStack() << "\n" << game.Output();

  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
