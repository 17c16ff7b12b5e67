// The console's Give… and Reset… commands change the player's adventure
// progress as the statistics manager records it: each family given, then
// reset, through the game's own command registrations.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/console/EngineGameVars.h"
#include "engine/core/tests/console/ConsoleTestSupport.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/tests/CampaignDataTestSupport.h"
#include "game/flow/TheGame.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk {
namespace {

// Each test starts from a blank player: the adventure cities in the campaign data, one artifact in
// the catalogue, a subscribed and reset StatsManager, and a ready TheGame whose console commands
// are registered, so every command below reaches the statistics as the game itself would.
class ProgressCommandsTest : public testing::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Developer = false;
    AddTestCities(campaignData, kAdventureCityNames);
    // Scarab has NumberOfFragments 2, which is why the cases below name exactly Scarab_fragment_01
    // and Scarab_fragment_02.
    catalogue.LoadText(
        "Artifact Scarab\n{\n  DisplayName \"Scarab\"\n  NumberOfFragments 2\n  TexturePath \"gfx/artifacts/\"\n"
        "  TextureFragmentPrefix \"scarab\"\n  TextureNormal \"scarab\"\n  TextureHighlight \"scarab_highlight\"\n"
        "  TextureGlow \"scarab_glow\"\n}\n",
        "Artifacts.txt");
    stats = std::make_unique<StatsManager>();
    StatsManagerTestPeer(*stats).Subscribe();
    // The manager is subscribed through the test peer and reset before TheGame exists, so the
    // commands registered next find a player with no progress.
    stats->ResetStats();
    game = std::make_unique<TheGame>();
    game->SetReady(true);
    game->RegisterCommands();
  }
  // Objects are torn down in reverse order of creation: the game before the statistics it writes
  // to, and the console last because SetUp built it first.
  void TearDown() override {
    game.reset();
    stats.reset();
    ConsoleTest::TearDown();
  }
  // The whole line, command word and arguments, goes through the console's own parser, as typed.
  void Run(const std::string& line) { commands->ExecuteCommandString(line); }

  CampaignDataManager campaignData;
  ArtifactsManager catalogue;
  std::unique_ptr<StatsManager> stats;
  std::unique_ptr<TheGame> game;
};

TEST_F(ProgressCommandsTest, EachGiveIsRecordedAndItsResetUndoesIt) {
  // One family of progress: the command that grants it, the command that clears it, and a check
  // that is true only while the grant is recorded.
  struct Case {
    const char* give;
    const char* reset;
    std::function<bool(StatsManager&)> holds;
  };
  // Giving the artifact marks fragment 02 as given and fragment 01 as held, while GiveFragment
  // marks only the named fragment and FindFragment holds one without marking it given;
  // ResetFragments must clear all three.
  const Case cases[] = {
      {"GiveCity Memphis", "ResetCities", [](StatsManager& s) { return s.IsCityVisited("memphis"); }},
      {"GiveArtifact Scarab", "ResetArtifacts", [](StatsManager& s) { return s.IsArtifactGiven("Scarab"); }},
      {"GiveArtifact Scarab", "ResetFragments",
       [](StatsManager& s) { return s.IsFragmentGiven("Scarab_fragment_02") && s.HasFragment("Scarab_fragment_01"); }},
      {"GiveFragment Scarab_fragment_02", "ResetFragments",
       [](StatsManager& s) { return s.IsFragmentGiven("Scarab_fragment_02") && !s.IsFragmentGiven("Scarab_fragment_01"); }},
      {"FindFragment Scarab_fragment_01", "ResetFragments",
       [](StatsManager& s) { return s.HasFragment("Scarab_fragment_01") && !s.IsFragmentGiven("Scarab_fragment_01"); }},
      {"GiveSunDisc SunDisc1", "ResetSunDiscs", [](StatsManager& s) { return s.HasSunDisc("SunDisc1"); }},
      {"DisableSunDisc SunDisc1", "ResetSunDiscs", [](StatsManager& s) { return s.IsSunDiscDisabled("SunDisc1"); }},
      {"CaptureThief Thief1", "ResetThieves", [](StatsManager& s) { return s.IsThiefCaptured("Thief1"); }},
      {"GiveCanopicJar CanopicJar01", "ResetCanopicJars",
       [](StatsManager& s) { return StatsManagerTestPeer(s).receivedCanopicJar() == "CanopicJar01"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.give);
    stats->ResetStats();  // a fresh player for each family
    // Checked before the give, too, so a check that is always true fails here.
    EXPECT_FALSE(c.holds(*stats));
    Run(c.give);
    EXPECT_TRUE(c.holds(*stats));
    Run(c.reset);
    EXPECT_FALSE(c.holds(*stats));
  }
}

TEST_F(ProgressCommandsTest, AllCitiesMakeATravelerAndAGivenDiscIsNoLongerWaiting) {
  StatsManagerTestPeer peer(*stats);
  Run("GiveCity Zemti");
  Run("GiveAllCities");
  // GiveAllCities after a single GiveCity still ends with 18 visited cities, Hotan current, and
  // the traveler achievement at exactly 1.
  EXPECT_EQ(stats->GetVisitedCities().size(), 18u);
  EXPECT_EQ(stats->GetCurrentCity(), "Hotan");
  EXPECT_EQ(peer.achievements().at(kAchievementTraveler)->GetValue(), 1u);

  Run("GiveSunDisc SunDisc1");
  // Giving a disc empties the found-disc slot.
  EXPECT_EQ(peer.foundSunDisc(), "");
  EXPECT_EQ(stats->GetSunDiscs(), (StatsManager::NameList{"SunDisc1"}));

  // The disc to place is chosen by the campaign map: none here, so no city.
  Run("PlaceSunDisc Memphis");
  EXPECT_FALSE(stats->IsSunDiscPlacedAtCity("Memphis"));

  Run("SetLevelsPlayed 12");
  EXPECT_EQ(peer.levelsPlayed(), 12);
  // A word that is not a number leaves levels played at 0, not at the earlier 12.
  Run("SetLevelsPlayed lots");
  EXPECT_EQ(peer.levelsPlayed(), 0);
}

TEST_F(ProgressCommandsTest, PlaceSunDiscPlacesTheFirstActiveDiscWhateverTheUsageNoteNames) {
  for (const char* name : {"SunDisc1", "SunDisc2", "SunDisc3"}) {
    // Three discs in order SunDisc1, SunDisc2, SunDisc3, each with its name in both of the first
    // two arguments.
    campaignData.AddSunDisc(std::make_unique<SunDisc>(name, name, "", "", 1, "", "", ""));
  }
  // The discs ask the statistics what the player holds, as once started.
  AdventureProgressLink::Install({.hasSunDisc = [this](const std::string& disc) { return stats->HasSunDisc(disc); },
                                  .isSunDiscDisabled = [this](const std::string& disc) {
                                    return stats->IsSunDiscDisabled(disc);
                                  }});
  // None held: an empty disc name, placed nowhere.
  Run("PlaceSunDisc Memphis");
  EXPECT_EQ(stats->GetSunDiscAtCity("Memphis"), "");

  // Held and disabled discs are passed over; the city is the only word read.
  Run("GiveSunDisc SunDisc1");
  Run("GiveSunDisc SunDisc3");
  Run("DisableSunDisc SunDisc1");
  // SunDisc1 is held but disabled and SunDisc2 is not held, so SunDisc3 is the first active disc;
  // it goes to Tyre and Memphis stays empty.
  Run("PlaceSunDisc Tyre");
  EXPECT_EQ(stats->GetSunDiscAtCity("Tyre"), "SunDisc3");
  EXPECT_EQ(stats->GetSunDiscCity("SunDisc3"), "Tyre");
  EXPECT_EQ(stats->GetSunDiscAtCity("Memphis"), "");
  // The installed lambdas reach stats through this, so the link is removed before TearDown
  // destroys the manager.
  AdventureProgressLink::Remove();
}

}  // namespace
}  // namespace tesk
