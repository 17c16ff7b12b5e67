// The system ending the game with signals in twos, sent together as a
// closed terminal (SIGHUP twice), a logout (SIGTERM then SIGHUP) or
// "kill; kill" send them: in the main menu, in a level and on the
// adventure's map, the game ends in order (exit code 0) and the coins given
// since the player was last saved are in the player's file.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/tests/ProfileStatsBytes.h"
#include "testing/DrivenGame.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "Zemti - Trail Of The Ember Vale";
constexpr std::uint32_t kCoins = 321;

enum class Place { kMenu, kLevel, kMap };

struct Case {
  const char* name;
  Place place;
  int first, second;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class EndedBySignalEndToEnd : public DrivenGameTest, public ::testing::WithParamInterface<Case> {
 protected:
  fs::path PlayerFile() const { return folder / "data" / "Hollowmere" / kTitle / "Profiles" / "Ranger.prf"; }

  // A fresh game's first player named; on the adventure's map that naming
  // opens, or on the main menu once the map was left.
  bool NamePlayer(DrivenGame& game, bool stayOnTheMap) {
    if (!stayOnTheMap) return game.NameTheFirstPlayer("Ranger");
    if (!game.WaitForStack({"MainMenu", "NewPlayer"})) return false;
    game.Type("Ranger");
    game.Keys("Return");
    if (!game.WaitForStack({"MainMenu", "NewPlayer", "ThankYouKindred"})) return false;
    game.Keys("Return");
    return game.WaitForStack({"CampaignMap", "CampaignMapHud"});
  }
};

TEST_P(EndedBySignalEndToEnd, TwoSignalsSentTogetherEndTheGameInOrderWithWhatWasPlayedSaved) {
  const Case& c = GetParam();
  DrivenGame game(program,
                  DrivenGame::WithStackKey({"-PlayCinematics", "0", "-bind", "F6",
                                            "GiveCoins " + std::to_string(kCoins) + "; Echo Coins given", "-bind",
                                            "F7", "Load Vale01 classic easy"}),
                  folder);
  ASSERT_TRUE(game.WaitForOutput("Finished starting up", 1, DrivenGame::kPatience)) << game.Output();
  ASSERT_TRUE(game.FindWindow()) << game.Output();
  ASSERT_TRUE(NamePlayer(game, c.place == Place::kMap)) << game.LastStack() << "\n" << game.Output();
  if (c.place == Place::kLevel) {
    ASSERT_TRUE(game.PressAndWaitFor("F7", "Playing the level 'Vale01' (classic, easy).")) << game.Output();
  }
  ASSERT_TRUE(game.PressAndWaitFor("F6", "Coins given")) << game.Output();
  const SavedProgress before = ReadSavedProgress(ReadWholeFile(PlayerFile()));
  ASSERT_TRUE(before.read);
  ASSERT_EQ(before.coins, 0u) << "the coins are not saved yet";

  game.Signal(c.first);
  game.Signal(c.second);
  ASSERT_TRUE(game.Wait(DrivenGame::kPatience)) << game.Output();
  EXPECT_EQ(game.TermSignal(), 0) << "ended at once by the signal\n" << game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << game.Output();
  const SavedProgress after = ReadSavedProgress(ReadWholeFile(PlayerFile()));
  ASSERT_TRUE(after.read);
  EXPECT_EQ(after.coins, kCoins) << game.Output();
}

INSTANTIATE_TEST_SUITE_P(
    Places, EndedBySignalEndToEnd,
    ::testing::Values(Case{"MenuTermHup", Place::kMenu, SIGTERM, SIGHUP},
                      Case{"MenuHupHup", Place::kMenu, SIGHUP, SIGHUP},
                      Case{"MenuTermTerm", Place::kMenu, SIGTERM, SIGTERM},
                      Case{"LevelTermHup", Place::kLevel, SIGTERM, SIGHUP},
                      Case{"LevelHupHup", Place::kLevel, SIGHUP, SIGHUP},
                      Case{"LevelTermTerm", Place::kLevel, SIGTERM, SIGTERM},
                      Case{"MapTermHup", Place::kMap, SIGTERM, SIGHUP},
                      Case{"MapHupHup", Place::kMap, SIGHUP, SIGHUP},
                      Case{"MapTermTerm", Place::kMap, SIGTERM, SIGTERM}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tesk::testing
