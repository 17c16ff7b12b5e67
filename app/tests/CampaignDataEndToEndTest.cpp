// The campaign data in the running game under X, on the sample data: the
// start-up reads the campaign map, the adventure and level-list files and
// the map effects without an error; a new player's menus keep the puzzle
// campaign locked until the Sphinx is owned, and the next start opens it;
// "PlaceSunDisc" places the first active sun disc, which the player's file
// keeps; and the levels played pick the classic level's tuning through the
// adventure's progression thresholds. The developer log (file only) says
// what the menus and the level decided. The command line's "LoadCampaign
// adventure" opens the adventure's map.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;
using tesk::testing::WaitForFile;

std::string U32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::string Text(const std::string& text) { return U32(static_cast<std::uint32_t>(text.size())) + text; }

std::vector<std::string> Arguments(std::vector<std::string> extra) {
  extra.insert(extra.begin(), {"-Developer", "1", "-PlayCinematics", "0"});
  return Game::WithStackKey(std::move(extra));
}

void Finish(Game& game) {
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  // Nothing of the campaign data files or the levels they list was refused
  // (the files are named only by an error about them). The one line left out
  // is the new player's ask for the adventure, which has no maker yet: the
  // file is read well, the game cannot play its kind.
  std::istringstream lines(game.Output());
  for (std::string line; std::getline(lines, line);) {
    if (line.find("which this game cannot play yet") != std::string::npos) continue;
    for (const char* alarming : {"CampaignMapInfo", "CampaignMapEffectInfo", "adventure.campaign", "alllevels",
                                 "could not be read", "Parse error", "Unknown key", "Syntax", "skipped"}) {
      EXPECT_EQ(line.find(alarming), std::string::npos) << alarming << "\n" << game.Output();
    }
  }
}

// The sample thresholds (Level 4 up to 9 levels played, Level 5 up to 12)
// put 12 levels played at progression level 5.
constexpr const char* kTuningFor12 = "plays the tuning of progression level 5\n";

class CampaignDataEndToEnd : public tesk::testing::DrivenGameTest {};

TEST_F(CampaignDataEndToEnd, PuzzleLockSunDiscAndProgressionFollowThePlayersProgress) {
  const fs::path profile = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles" /
                           "Ann Lee.prf";
  {
    Game game(program,
              Arguments({"-bind", "F6", "GiveSunDisc SunDisc1", "-bind", "F7", "PlaceSunDisc Memphis", "-bind", "F8",
                         "GiveArtifact Sphinx", "-bind", "F9", "SetLevelsPlayed 12"}),
              folder, "first.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
    EXPECT_TRUE(game.WaitForLog("MENUS: the puzzle campaign is locked")) << game.Log();
    game.Type("Ann Lee");
    game.Keys("Return");
    ASSERT_TRUE(WaitForFile(profile, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"}))
        << game.LastStack() << "\n" << game.Output();
    game.Keys("Return");
    ASSERT_TRUE(game.WaitForMenuAfterThankYou()) << game.LastStack() << "\n" << game.Output();
    // Each key's command has run once the stack report after it comes.
    for (const char* key : {"F6", "F7", "F8", "F9"}) {
      game.Keys(key);
      ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << key << "\n" << game.LastStack() << "\n" << game.Output();
    }
    // The Sphinx given on the menus opens the puzzle campaign at once.
    EXPECT_TRUE(game.WaitForLog("MENUS: the puzzle campaign is unlocked")) << game.Log();
    Finish(game);
  }
  // The statistics keep the placed disc as the pair (disc, city).
  const std::string saved = tesk::testing::ReadWholeFile(profile);
  EXPECT_NE(saved.find(Text("SunDisc1") + Text("Memphis")), std::string::npos);
  // The recent levels are saved with the player (none handed out yet: a zero count).
  EXPECT_NE(saved.find(Text("CampaignData System") + U32(1) + U32(4) + U32(0)), std::string::npos)
      << "no empty recent-level chunk (version 1, four bytes)";

  {
    // The Sphinx owned: the next start's menus open the puzzle campaign; the
    // sample classic level is tuned for 12 levels played.
    Game game(program, Arguments({"-Load", "Vale01", "classic", "medium"}), folder, "second.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
    ASSERT_TRUE(game.FindWindow()) << game.Output();
    ASSERT_TRUE(game.WaitForStack({"Playing", "Classic_Hud", "HowToPlayClassic"}))
        << game.LastStack() << "\n" << game.Output();
    EXPECT_TRUE(game.WaitForLog("MENUS: the puzzle campaign is unlocked")) << game.Log();
    EXPECT_TRUE(game.WaitForLog(kTuningFor12)) << game.Log();
    Finish(game);
  }
}

// The command line's "LoadCampaign adventure" runs while the game still
// loads, before the campaign data is read: the adventure still opens on the
// map the data names, with no loading error.
TEST_F(CampaignDataEndToEnd, TheCommandLinesAdventureOpensOnItsMap) {
  Game game(program, Arguments({"-LoadCampaign", "adventure"}), folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, Game::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(game.WaitForStack({"CampaignMap", "CampaignMapHud"})) << game.LastStack() << "\n" << game.Output();
  const fs::path shot = folder / "command-line-adventure.png";
  ASSERT_TRUE(game.Screenshot(shot));
  // The map's valley, not the black of a screen with nothing drawn: most
  // sampled pixels have some light.
  int lit = 0, looked = 0;
  for (int y = 100; y < 700; y += 50) {
    for (int x = 50; x < 1000; x += 50) {
      const std::optional<tesk::testing::Rgb> pixel = game.PixelOf(shot, x, y);
      ASSERT_TRUE(pixel);
      ++looked;
      lit += pixel->r + pixel->g + pixel->b > 60;
    }
  }
  EXPECT_GT(lit, looked / 2) << "the map is not drawn";
  for (const char* failure : {"could not be loaded", "cannot go on", "could not be read"}) {
    EXPECT_EQ(game.Output().find(failure), std::string::npos) << failure << "\n" << game.Output();
  }
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
