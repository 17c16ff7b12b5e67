// The main menu and the players' screen under X, with the mouse and the
// keys as a player uses them: the main menu's side buttons keep room at
// both ends of their texts; the players' screen's pills stand apart on the
// parchment, and the one under the pointer is lit whole, round ends too; a player made with "New" is
// asked how hard their adventure shall be (Escape leaves it for later, a
// choice starts the adventure); after a click on a row, Up moves the lit row
// (the row under the resting pointer is no longer lit); "Playing now" names
// the player who plays after the one playing is deleted. The statistics of
// a player who never finished an adventure list no "insane" adventures.
// Set ZEMTI_KEEP_SCREENSHOTS to a folder to keep the pictures taken.

#include <gtest/gtest.h>

#include <cmath>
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
using tesk::testing::PixelX;
using tesk::testing::PixelY;
using tesk::testing::Rgb;

struct Point {
  float x, y;
};
// Canvas points of the players' screen.
constexpr Point kNew{257, 350}, kSelect{521, 350};
constexpr Point kFirstRow{430, 164}, kSecondRow{430, 192};
// Where the pills' caps would meet if they touched: between New and
// Delete, Delete and Play as, Play as and Close.
constexpr Point kGaps[] = {{323, 350}, {455, 350}, {587, 350}};
// A point of a row's band clear of its name.
constexpr float kBandX = 600, kFirstBandY = 162, kSecondBandY = 190;
// The "Playing now" name.
constexpr float kNameX0 = 390, kNameY0 = 128, kNameX1 = 650, kNameY1 = 152;
// The delete question's "Yes".
constexpr Point kYes{355, 315};
// The adventure's difficulty question's "Medium".
constexpr Point kMedium{455, 230};

const std::vector<std::string> kMenu = {"MainMenu"};
const std::vector<std::string> kPlayers = {"MainMenu", "Profiles"};
const std::vector<std::string> kAsked = {"MainMenu", "Profiles", "difficultyAdventure"};

bool Parchment(const Rgb& p) { return p.r > 180 && p.g > 150 && p.b > 100; }
bool Lit(const Rgb& p) { return p.r - p.b > 95; }

class PlayersScreenEndToEnd : public tesk::testing::DrivenGameTest {
 protected:
  void Click(Game& game, Point at) { game.Click(PixelX(at.x), PixelY(at.y)); }
  fs::path Shot(Game& game, const std::string& name) {
    const fs::path png = folder / (name + ".png");
    EXPECT_TRUE(game.Screenshot(png));
    if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) {
      std::error_code ignored;
      fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing, ignored);
    }
    return png;
  }
  Rgb At(Game& game, const fs::path& png, float x, float y) {
    const std::optional<Rgb> p = game.PixelOf(png, PixelX(x), PixelY(y));
    EXPECT_TRUE(p);
    return p.value_or(Rgb{});
  }
  // "New", a name and Enter: the player is made and the question comes.
  void MakePlayer(Game& game, const std::string& name) {
    Click(game, kNew);
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "Profiles", "InputBox"})) << game.LastStack() << "\n" << game.Output();
    game.Type(name);
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForStack(kAsked)) << "no difficulty asked: " << game.LastStack() << "\n" << game.Output();
  }
};

TEST_F(PlayersScreenEndToEnd, NewAsksTheDifficultyUpMovesTheLitRowAndPlayingNowFollowsADeletion) {
  Game game(program,
            Game::WithStackKey({"-bind", "F6", "PushDialog Profiles", "-bind", "F7",
                                "PushDialog Stats1; Event ShowScreenStats1", "-PlayCinematics", "0"}),
            folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.NameTheFirstPlayer("Ann")) << game.LastStack() << "\n" << game.Output();

  // The main menu's side buttons, "Treasure room" the longest of them, keep
  // room for the face at both ends of their texts: a row of the face 2 to
  // 14 units in from either end is all of one colour.
  game.MoveMouse(PixelX(455), PixelY(480));  // away from every button
  ASSERT_TRUE(game.WaitForStack(kMenu)) << game.LastStack();
  {
    const fs::path menu = Shot(game, "main-menu");
    for (const Point& box : {Point{575, 352}, Point{575, 288}, Point{165, 160}}) {
      int letters = 0;
      for (float y = box.y + 8; y < box.y + 36; y += 2) {
        for (const float edge : {box.x + 2, box.x + 168}) {
          const Rgb face = At(game, menu, edge, y);
          for (float d = 1; d <= 12; d += 1) {
            const Rgb p = At(game, menu, edge < box.x + 85 ? edge + d : edge - d, y);
            letters += std::abs(p.r - face.r) + std::abs(p.g - face.g) + std::abs(p.b - face.b) > 60;
          }
        }
      }
      EXPECT_EQ(letters, 0) << "the text of the button at (" << box.x << ", " << box.y << ") reaches its ends";
    }
  }

  // Ann's statistics: no adventure finished, so no "insane" row (its
  // caption's place is bare parchment).
  game.Keys("F7");
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Stats1"})) << game.LastStack() << "\n" << game.Output();
  {
    const fs::path stats = Shot(game, "players-statistics");
    int letters = 0;
    for (float x = 210; x < 540; x += 2) letters += !Parchment(At(game, stats, x, 239));
    EXPECT_EQ(letters, 0) << "an insane row";
    int hardLetters = 0;
    for (float x = 210; x < 540; x += 2) hardLetters += !Parchment(At(game, stats, x, 213));
    EXPECT_GT(hardLetters, 10) << "the row above, for comparison";
  }
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack(kMenu)) << game.LastStack() << "\n" << game.Output();

  // The pills stand apart: parchment between each two.
  game.Keys("F6");
  ASSERT_TRUE(game.WaitForStack(kPlayers)) << game.LastStack() << "\n" << game.Output();
  {
    const fs::path list = Shot(game, "players-list");
    for (const Point& gap : kGaps) {
      const Rgb p = At(game, list, gap.x, gap.y);
      EXPECT_TRUE(Parchment(p)) << "pills touch at x " << gap.x << ": " << p.r << " " << p.g << " " << p.b;
    }
  }
  // "Close" under the pointer: its body and its round ends are lit alike.
  game.MoveMouse(PixelX(653), PixelY(350));
  ASSERT_TRUE(game.WaitForStack(kPlayers)) << game.LastStack();
  {
    const fs::path lit = Shot(game, "players-close-lit");
    const Rgb body = At(game, lit, 618, 350), leftEnd = At(game, lit, 605, 350), rightEnd = At(game, lit, 701, 350);
    EXPECT_GT(body.r, 150) << "not lit: " << body.r << " " << body.g << " " << body.b;
    for (const Rgb& end : {leftEnd, rightEnd}) {
      EXPECT_LT(std::abs(end.r - body.r) + std::abs(end.g - body.g) + std::abs(end.b - body.b), 60)
          << "an end unlit: " << end.r << " " << end.g << " " << end.b << " beside " << body.r << " " << body.g
          << " " << body.b;
    }
  }

  // Bob, made in the list, is asked the difficulty; Escape leaves it for
  // his adventure's start. He plays now.
  ASSERT_NO_FATAL_FAILURE(MakePlayer(game, "Bob"));
  Shot(game, "players-asked");
  game.Keys("Escape");
  ASSERT_TRUE(game.WaitForStack(kPlayers)) << game.LastStack() << "\n" << game.Output();
  const fs::path bobPlays = Shot(game, "players-bob-plays");

  // A click on Bob's row, the pointer left there; Up lights Ann's row alone.
  Click(game, kSecondRow);
  ASSERT_TRUE(game.WaitForStack(kPlayers)) << game.LastStack();
  game.Keys("Up");
  ASSERT_TRUE(game.WaitForStack(kPlayers)) << game.LastStack();
  {
    const fs::path up = Shot(game, "players-up");
    const Rgb first = At(game, up, kBandX, kFirstBandY), second = At(game, up, kBandX, kSecondBandY);
    EXPECT_TRUE(Lit(first)) << first.r << " " << first.g << " " << first.b;
    EXPECT_FALSE(Lit(second)) << "Bob's row still lit under the pointer: " << second.r << " " << second.g << " "
                              << second.b;
  }
  // Enter plays as Ann.
  game.Keys("Return");
  ASSERT_TRUE(game.WaitForStack(kMenu)) << game.LastStack() << "\n" << game.Output();
  ASSERT_EQ(tesk::testing::ReadWholeFile(tesk::testing::FindFileBelow(folder / "data", "Profiles.dat")).rfind("Ann\n", 0),
            0u);

  // Ann, who plays, is deleted: Bob plays now, and the screen says so.
  game.Keys("F6");
  ASSERT_TRUE(game.WaitForStack(kPlayers)) << game.LastStack() << "\n" << game.Output();
  const fs::path annPlays = Shot(game, "players-ann-plays");
  ASSERT_GT(game.DifferingPixels(bobPlays, annPlays, PixelX(kNameX0), PixelY(kNameY0), PixelX(kNameX1),
                                 PixelY(kNameY1)),
            20)
      << "the names look alike";
  Click(game, kFirstRow);
  ASSERT_TRUE(game.WaitForStack(kPlayers)) << game.LastStack();
  Click(game, Point{395, 350});  // "Delete"
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "Profiles", "MessageBox"})) << game.LastStack() << "\n" << game.Output();
  Click(game, kYes);
  ASSERT_TRUE(game.WaitForStack(kPlayers)) << game.LastStack() << "\n" << game.Output();
  game.MoveMouse(PixelX(kFirstRow.x), PixelY(470));  // off the list and the buttons
  const fs::path afterDeletion = Shot(game, "players-after-deletion");
  EXPECT_EQ(game.DifferingPixels(bobPlays, afterDeletion, PixelX(kNameX0), PixelY(kNameY0), PixelX(kNameX1),
                                 PixelY(kNameY1)),
            0)
      << "\"Playing now\" does not name Bob";

  // Cyd, made next, chooses Medium: his adventure starts on its map.
  ASSERT_NO_FATAL_FAILURE(MakePlayer(game, "Cyd"));
  Click(game, kMedium);
  EXPECT_TRUE(game.WaitForStack({"CampaignMap", "CampaignMapHud"})) << game.LastStack() << "\n" << game.Output();

  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
