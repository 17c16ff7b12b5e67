// The game profile data's own records: how-to-play and artifact helps,
// colours seen in trains, played maps, ball sets and shooters, defaults.
#include <gtest/gtest.h>

#include "game/flow/profile/tests/ProfileDataTestSupport.h"
#include "game/playfield/BallSetShop.h"
#include "game/shooter/ShooterStore.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using namespace profiledatatest;

class ProfileDataTest : public ProfileDataFixture {
 protected:
  ProfileDataTest() { data.ResetToDefaults(); }
};

// Lookups ignore case, and an unknown mode such as "Golf" answers seen but is never stored.
TEST_F(ProfileDataTest, HowToPlayIgnoresCaseAndAnswersUnknownModesAsSeen) {
  testing::LogCapture log;
  EXPECT_FALSE(data.HasSeenHowToPlay("ClAsSiC"));
  data.SetSeenHowToPlay("CLASSIC");
  EXPECT_TRUE(data.HasSeenHowToPlay("classic"));
  data.SetSeenHowToPlay("Classic");  // already seen: logged, stays set
  EXPECT_TRUE(data.HasSeenHowToPlay("classic"));
  EXPECT_TRUE(data.HasSeenHowToPlay("Golf"));
  data.SetSeenHowToPlay("Golf");
  EXPECT_EQ(data.GetSeenHowToPlay().count("golf"), 0u);
  // The log-line count is pinned, so an extra or a missing warning fails the test.
  EXPECT_EQ(log.Lines().size(), 3u);
}

TEST_F(ProfileDataTest, NewColoursUnlockPowerupsOnce) {
  EventRecorder unlocked({"NewPowerupUnlocked"});
  std::vector<std::string> revealed;
  SetPowerupUpgradeRevealer([&](const std::string& color) { revealed.push_back(color); });
  NamedParams p;
  // "Teal" and "Purple" are new and "Red" is not. The lower-cased repeat "purple" adds nothing,
  // and the two new colours raise a single unlock event.
  p.Set("FlavorList", std::vector<std::string>{"Teal", "Purple", "purple", "Red"});
  EventSystem::Get().FireEvent("OnTrainCreated", &p);
  SetPowerupUpgradeRevealer(nullptr);
  EXPECT_EQ(unlocked.Count("NewPowerupUnlocked"), 1);
  EXPECT_TRUE(data.GetSeenColors().at("teal"));
  EXPECT_TRUE(data.GetSeenColors().at("purple"));
  // The revealer is called with every colour seen, start colours included, in name order.
  EXPECT_EQ(revealed, (std::vector<std::string>{"blue", "green", "purple", "red", "teal", "yellow"}));
}

TEST_F(ProfileDataTest, ResetShowsTheFourStartColoursAfterClearingTheUpgrades) {
  EventRecorder events({"ResetPowerupUpgradeScreen"});
  std::vector<std::string> order;
  SetPowerupUpgradeRevealer([&](const std::string& color) {
    // Each colour is labelled by whether the reset event had already arrived, so a colour shown
    // before the screen was cleared would read "before reset".
    order.push_back(events.Count("ResetPowerupUpgradeScreen") ? color : "before reset");
  });
  NamedParams p;
  p.Set("FlavorList", std::vector<std::string>{"purple"});
  EventSystem::Get().FireEvent("OnTrainCreated", &p);
  // Drops what the train caused, leaving only the reset's effects.
  order.clear();
  events.Clear();
  data.ResetToDefaults();
  SetPowerupUpgradeRevealer(nullptr);
  EXPECT_FALSE(data.GetSeenColors().at("purple"));
  EXPECT_EQ(order, (std::vector<std::string>{"blue", "green", "red", "yellow"}));
}

TEST_F(ProfileDataTest, PlayedMapsSurviveAsFalseAfterAReset) {
  FireString("OnPlayedMap", "MapId", "Maps/Vale");
  EXPECT_EQ(data.GetPlayedMaps(), std::vector<std::string>{"maps/vale"});
  data.ResetToDefaults();
  EXPECT_TRUE(data.GetPlayedMaps().empty());
  // After the reset the map key stays in the table with a false flag, so GetPlayedMaps, which
  // lists only true entries, is empty.
  EXPECT_FALSE(data.GetPlayedMapTable().at("maps/vale"));
}

TEST_F(ProfileDataTest, ChangingBallSetSelectsLowerCaseAndOwnsOnce) {
  FireString("ChangeBallSet", "Params", "Glass");
  FireString("ChangeBallSet", "Params", "Glass");
  EXPECT_EQ(data.GetSelectedBallSet(), "glass");
  // Firing twice owns the set once. The selection is lower-cased, but the owned entry keeps the
  // case it came in.
  EXPECT_EQ(data.GetBallSets(), (std::vector<std::string>{"normal", "Glass"}));
  FireString("ChangeShooter", "Params", "Enemy");
  EXPECT_EQ(data.GetSelectedShooter(), "enemy");
  EXPECT_EQ(data.GetShooters(), (std::vector<std::string>{"normal", "Enemy"}));
  data.ResetToDefaults();
  EXPECT_EQ(data.GetSelectedBallSet(), "normal");
  EXPECT_EQ(data.GetBallSets(), std::vector<std::string>{"normal"});
}

TEST_F(ProfileDataTest, ViewedHelpsAndArtifactUsage) {
  for (const char* event : {"OnViewedWildBallPuzzleHelp", "OnViewedColorReplacerPuzzleHelp", "OnViewedReflectorHelp",
                            "OnViewedMapHelp", "OnViewedArtifactMiniGameHelp"})
    Fire(event);
  EXPECT_TRUE(data.HasViewedWildBallPuzzleHelp());
  EXPECT_TRUE(data.HasViewedColorReplacerPuzzleHelp());
  EXPECT_TRUE(data.HasViewedReflectorHelp());
  EXPECT_TRUE(data.HasViewedMapHelp());
  EXPECT_TRUE(data.HasViewedArtifactMiniGameHelp());
  FireString("OnViewedArtifactUsageHelp", "Params", "Sphinx");
  // "Teapot" is not a known artifact and is not kept. The event with no params below is ignored
  // too.
  FireString("OnViewedArtifactUsageHelp", "Params", "Teapot");
  Fire("OnViewedArtifactUsageHelp");
  EXPECT_TRUE(data.HasSeenArtifactUsage("sphinx"));
  EXPECT_EQ(data.GetSeenArtifactUsage().count("teapot"), 0u);
  data.ResetToDefaults();
  EXPECT_FALSE(data.HasViewedMapHelp());
  EXPECT_FALSE(data.HasSeenArtifactUsage("sphinx"));
}

TEST_F(ProfileDataTest, RedeemedCodesAreKeptOnceUntilTheReset) {
  data.AddRedeemedRewardCode(7);
  // The second add of the same code is not stored again.
  data.AddRedeemedRewardCode(7);
  EXPECT_EQ(data.GetRedeemedRewardCodes(), std::vector<std::uint32_t>{7});
  EXPECT_TRUE(data.HasRedeemedRewardCode(7));
  data.ResetToDefaults();
  EXPECT_FALSE(data.HasRedeemedRewardCode(7));
}

// The connections end with the shutdown: events after it change nothing.
TEST(ProfileDataLifetimeTest, ShutdownEndsTheConnections) {
  FakeHostState host;
  // Held in a unique_ptr so the test can destroy the data and then fire again.
  auto data = std::make_unique<Zemti4ProfileData>(std::make_unique<FakeHost>(&host));
  data->Startup();
  data->ResetToDefaults();
  data->Shutdown();
  NamedParams p;
  p.Set("MapId", std::string("vale"));
  // After Shutdown the data's handlers are disconnected, so the map is not recorded.
  EventSystem::Get().FireEvent("OnPlayedMap", &p);
  EXPECT_TRUE(data->GetPlayedMaps().empty());
  data.reset();
  EventSystem::Get().FireEvent("OnPlayedMap", &p);  // nobody left to call
  // Destroying the data leaves the global accessor answering null.
  EXPECT_EQ(GetZemti4ProfileData(), nullptr);
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

// The ball-set shop keeps what it sells in the profile while the data runs.
TEST_F(ProfileDataTest, TheShopsAccountIsTheProfile) {
  BallSetAccount& account = GetBallSetAccount();
  account.AddBallSet("Glass");
  account.AddBallSet("GLASS");
  // Unlike ChangeBallSet, the account lower-cases what it adds, and "GLASS" is treated as the same
  // set.
  EXPECT_EQ(data.GetBallSets(), (std::vector<std::string>{"normal", "glass"}));
  FireString("ChangeBallSet", "Params", "glass");
  EXPECT_EQ(account.GetSelectedBallSet(), "glass");
  data.Shutdown();
  // After Shutdown the shop's account is another object. Startup runs again so the fixture's
  // destructor shuts down started data.
  EXPECT_NE(&GetBallSetAccount(), &account);
  data.Startup();
}

}  // namespace
}  // namespace tesk

namespace tesk {
namespace {

// The shooter shop keeps what it sells in the profile, and the shooters are
// built from the profile's choice.
TEST_F(ProfileDataTest, TheShooterShopsAccountIsTheProfile) {
  ShooterAccount& account = GetShooterAccount();
  account.AddShooter("Falcon");
  account.AddShooter("FALCON");
  EXPECT_EQ(data.GetShooters(), (std::vector<std::string>{"normal", "falcon"}));
  FireString("ChangeShooter", "Params", "falcon");
  EXPECT_EQ(account.GetSelectedShooter(), "falcon");
  ShooterStore store;
  // Two shooters are defined, Normal and Falcon. The store's set is the one whose name matches the
  // selected "falcon" without regard to case.
  store.LoadText(
      "Shooter Normal { DisplayName a Description b Cost 0 PointsRequired 0 belowSpheresAnim x "
      "primaryAmmoOffset 0 0 secondaryAmmoOffset1 0 0 secondaryAmmoOffset2 0 0 }\n"
      "Shooter Falcon { DisplayName c Description d Cost 5 PointsRequired 0 belowSpheresAnim y "
      "primaryAmmoOffset 0 0 secondaryAmmoOffset1 0 0 secondaryAmmoOffset2 0 0 }",
      "ShooterDefs.txt");
  EXPECT_EQ(store.GetShooterSet().name, "Falcon");
  data.Shutdown();
  EXPECT_NE(&GetShooterAccount(), &account);
  data.Startup();
}

}  // namespace
}  // namespace tesk
