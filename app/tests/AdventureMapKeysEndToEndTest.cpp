// Keys sent to the adventure's map under X, on the sample data. The map's
// display takes no key while its help window fades in (a quarter of a second
// of the game's clock), which happens as the map arrives and again as the
// map takes the player's clicks a second later, when a test may well have
// seen the screens at rest already: a key sent then is lost. Escape, which
// leaves the map, is pressed again by DrivenGame::LeaveTheAdventureMap while
// the map stays.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testing/DrivenGame.h"

namespace {

namespace fs = std::filesystem;
using Game = tesk::testing::DrivenGame;
using Stack = std::vector<std::string>;

class AdventureMapKeysEndToEnd : public tesk::testing::DrivenGameTest {
 protected:
  // One player, selected, whose profile holds nothing yet: the adventure
  // opens on its map, and leaving it goes to the main menu alone.
  void PreparePlayer(const std::string& name) {
    const fs::path profiles = folder / "data" / "Hollowmere" / "Zemti - Trail Of The Ember Vale" / "Profiles";
    fs::create_directories(profiles);
    std::ofstream(profiles / "Profiles.dat", std::ios::binary) << name << "\n" << name << "\n";
    // The profile file's version (1), little-endian, and no chunks.
    std::ofstream(profiles / (name + ".prf"), std::ios::binary).write("\x01\0\0\0", 4);
  }
};

TEST_F(AdventureMapKeysEndToEnd, AnEscapeSentWhileTheHelpWindowFadesInIsLostAndLeavingTheMapPressesItAgain) {
  PreparePlayer("Tiye");
  // F9 plays the help window's fade as the map does when a help step shows.
  Game game(program,
            Game::WithStackKey({"-PlayCinematics", "0", "-LoadCampaign", "adventure", "-bind", "F9",
                                "PlayUIAnim FadeIn CampaignMapHud"}),
            folder);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  const Stack map = {"CampaignMap", "CampaignMapHud"};
  ASSERT_TRUE(game.WaitForStack(map)) << game.LastStack() << "\n" << game.Output();

  // The fade begins, and Escape comes while it plays: the fade lasts six
  // frames at the least (the game's clock steps a twentieth of a second a
  // frame at most), the Escape follows within two. The map stays.
  game.Keys("F9 Escape");
  for (int look = 0; look < 3; ++look) {
    const std::optional<Stack> stack = game.Stack();
    ASSERT_TRUE(stack) << game.Output();
    EXPECT_EQ(*stack, map) << "the Escape was taken during the fade";
  }

  // Leaving presses it again: the adventure is saved and left.
  ASSERT_TRUE(game.LeaveTheAdventureMap()) << game.LastStack() << "\n" << game.Output();
  ASSERT_TRUE(game.WaitForStack({"MainMenu"})) << game.LastStack() << "\n" << game.Output();
  game.Keys("alt+F4");
  ASSERT_TRUE(game.Wait(Game::kPatience)) << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
}

}  // namespace
