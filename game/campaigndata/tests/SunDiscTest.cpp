// Sun discs over a small map of the sample campaign's cities: the player at Memphis; Memphis ==Memphis_Tyre (01, 02)==
// Tyre ==Tyre_Ugarit (01)== Ugarit, each east of the one before; three discs and thieves "thief1" to
// "Thief3". The player's progress comes from CampaignProgressFake; the
// heads-up display is a screen "CampaignMapHud" of a real screen stack.

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <memory>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/ui/tests/UITestSupport.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"
#include "game/campaigndata/tests/CampaignProgressFake.h"

namespace tesk {
namespace {

using Strings = std::vector<std::string>;

// The events the discs fire, each with its name parameter.
class DiscSpy {
 public:
  // Each hearing becomes one line: the event name, then the values of MapHelpId and ThiefName when
  // present, then "played"/"not played" for Played and "true"/"false" for LimitInput. For example,
  // UpdateMapHelp with MapHelpId "SunDisc_01_01" and Played false gives "UpdateMapHelp
  // SunDisc_01_01 not played".
  DiscSpy() {
    for (const char* name : {"DisplayMapHelp", "UpdateMapHelp", "GiveThief", "PlaceThief", "LimitInputToSunDisc"}) {
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& p) {
        std::string line = name;
        std::string text;
        for (const char* key : {"MapHelpId", "ThiefName"}) {
          if (p.Get(key, &text) == NamedParams::kFound) line += " " + text;
        }
        bool flag = false;
        if (p.Get("Played", &flag) == NamedParams::kFound) line += flag ? " played" : " not played";
        if (p.Get("LimitInput", &flag) == NamedParams::kFound) line += flag ? " true" : " false";
        heard.push_back(line);
      }));
    }
  }
  // Counts only exact whole-line matches.
  std::size_t Count(const std::string& line) const { return std::count(heard.begin(), heard.end(), line); }
  Strings heard;

 private:
  // Scoped connections disconnect when the spy is destroyed, so a spy inside an inner block stops
  // hearing at the block's end.
  std::vector<boost::signals2::scoped_connection> m_connections;
};

void Fire(const char* event, std::initializer_list<std::pair<const char*, std::string>> texts = {}) {
  NamedParams params;
  // Each pair is set as a string parameter. The bag lives only for the duration of this fire.
  for (const auto& [key, value] : texts) params.Set(key, value);
  EventSystem::Get().FireEvent(event, &params);
}

CampaignDataManager::PathInfo Path(const std::string& name, const std::string& a, const std::string& b,
                                   Strings sections) {
  CampaignDataManager::PathInfo path;
  path.Name = name;
  path.CityA = a;
  path.CityB = b;
  path.Visible = true;
  path.PathSections = std::move(sections);
  return path;
}

class SunDiscTest : public uitests::UITest {
 protected:
  void SetUp() override {
    uitests::UITest::SetUp();
    // Both screens exist on the stack; only CampaignMapHud is the one the discs look for.
    Build("screen CampaignMapHud { }\nscreen Other { }\n");
    // Built fresh for each test and destroyed in TearDown before the base class tears down the UI.
    data = std::make_unique<CampaignDataManager>();
    data->AddPath(Path("Memphis_Tyre", "Memphis", "Tyre", {"Memphis_Tyre_01", "Memphis_Tyre_02"}));
    data->AddPath(Path("Tyre_Ugarit", "Tyre", "Ugarit", {"Tyre_Ugarit_01"}));
    // The designated initializers follow the member order: Name, EndA, DirectionA, DirectionB,
    // EndB.
    data->AddCityConnection({.Name = "AG", .EndA = "Memphis", .DirectionA = WEST, .DirectionB = EAST, .EndB = "Tyre"});
    data->AddCityConnection({.Name = "GK", .EndA = "Tyre", .DirectionA = WEST, .DirectionB = EAST, .EndB = "Ugarit"});
    for (const char* name : {"SunDisc1", "SunDisc2", "SunDisc3"}) {
      // Every disc shares the "#Disc" display id. The 3 is what GetUnlockAfter returns while no
      // difficulty is chosen.
      data->AddSunDisc(std::make_unique<SunDisc>(name, "#Disc", "", "", 3, "n", "h", "d"));
    }
    // "Thief3" is capitalised, unlike the other two; the reveal test depends on this.
    for (const char* name : {"thief1", "thief2", "Thief3"}) {
      data->AddThief(std::make_unique<Thief>(name, "#Thief", "", "", 1, 1, "Battle", "Jar"));
    }
    // The player starts at Memphis, the west end of the map.
    progress.currentCity = "Memphis";
  }
  void TearDown() override {
    data.reset();
    uitests::UITest::TearDown();
  }
  // The lookup is dereferenced directly, so only the three names built in SetUp may be passed.
  SunDisc& Disc(const char* name) { return *data->GetSunDisc(name); }
  // Firing ResetProfileStats is how the tests make discs and thieves reread the fake progress. A
  // disc added to progress.sunDiscs counts as held only after it.
  static void Reload() { Fire("ResetProfileStats"); }
  // The player holds the disc (and it is usable).
  void Hold(const std::string& disc) {
    progress.sunDiscs.push_back(disc);
    Reload();
  }

  CampaignProgressFake progress;
  std::unique_ptr<CampaignDataManager> data;
};

TEST_F(SunDiscTest, ResetForgetsEveryDiscAndMarksTheSunDiscHelpsNotPlayed) {
  progress.discCities["SunDisc1"] = "Tyre";
  progress.foundSunDisc = "SunDisc2";
  Hold("SunDisc1");
  ASSERT_TRUE(Disc("SunDisc1").IsOnMap());
  // The spy is created after Hold, so it hears only what the reset fires.
  DiscSpy spy;
  Fire("ResetSunDiscs");
  for (const char* name : {"SunDisc1", "SunDisc2", "SunDisc3"}) {
    EXPECT_FALSE(Disc(name).IsFound()) << name;
    EXPECT_FALSE(Disc(name).IsGiven()) << name;
    EXPECT_EQ(Disc(name).GetCity(), "") << name;
  }
  // 3 discs times the 13 ids of kAllMapHelp gives 39 lines.
  ASSERT_EQ(spy.heard.size(), 3u * 13u) << "every disc marks the 13 ids";
  for (const char* id : SunDisc::kAllMapHelp) EXPECT_EQ(spy.Count(std::string("UpdateMapHelp ") + id + " not played"), 3u);
  EXPECT_EQ(spy.Count("UpdateMapHelp SunDisc_02_04 not played"), 0u) << "shown once per profile";
  // The first line heard is the first disc's first id.
  EXPECT_EQ(spy.heard.front(), "UpdateMapHelp SunDisc_01_01 not played");
}

TEST_F(SunDiscTest, CampaignMapReadyShowsTheChapterHelpOnlyOnTheActiveHud) {
  Hold("SunDisc2");
  {
    DiscSpy spy;
    Fire("CampaignMapReady");
    // The HUD is not on the screen stack yet, so the chapter help stays silent.
    EXPECT_TRUE(spy.heard.empty()) << "the heads-up display is not up";
  }
  ui->PushDialog("CampaignMapHud");
  {
    DiscSpy spy;
    Fire("ActiveTutorial");
    Fire("CampaignMapReady");
    EXPECT_TRUE(spy.heard.empty()) << "a tutorial plays";
    // Ends the tutorial, so the next CampaignMapReady is heard.
    Fire("FinishedPlayingTutorial");
  }
  DiscSpy spy;
  Fire("CampaignMapReady");
  EXPECT_EQ(spy.Count("DisplayMapHelp SunDisc_02_01"), 1u);
  EXPECT_EQ(spy.Count("DisplayMapHelp SunDisc_01_01"), 0u) << "SunDisc1 is not held";
  EXPECT_EQ(spy.Count("UpdateMapHelp SunDisc_02_02 not played"), 3u) << "the repeated ids, once per disc";
  EXPECT_EQ(spy.Count("UpdateMapHelp SunDisc_01_01 not played"), 0u);

  // An id already played is not displayed again.
  progress.playedMapHelp = {"SunDisc_02_01"};
  DiscSpy again;
  Fire("CampaignMapReady");
  EXPECT_EQ(again.Count("DisplayMapHelp SunDisc_02_01"), 0u) << "played already";
}

TEST_F(SunDiscTest, ChoosingTheDiscRevealsTheThiefNamedAfterTheJarsHeld) {
  struct Case {
    const char* what;
    Strings captured;
    std::string expected;
  };
  // As the cases read, 2 jars give the built name "Thief3" and 0 jars give "Thief1". The event
  // names the thief under the data's own case.
  const Case cases[] = {
      {"first uncaptured thief1 differs: the built name", {}, "Thief3"},
      {"first uncaptured is Thief3: the data's own case", {"thief1", "thief2"}, "Thief3"},
  };
  for (const Case& c : cases) {
    progress.capturedThieves = c.captured;
    // Cleared so that each case starts with no thief on the map.
    progress.placedThieves.clear();
    progress.jars = 2;
    progress.sunDiscs = {"SunDisc1"};
    Reload();
    DiscSpy spy;
    Fire("CampaignMapArtifactSelected", {{"ArtifactName", "SunDiscOfAten"}});
    EXPECT_TRUE(Disc("SunDisc1").IsSelected()) << c.what;
    // Asserted first, so the two index reads below stay inside heard.
    ASSERT_GE(spy.heard.size(), 2u) << c.what;
    EXPECT_EQ(spy.heard[0], "GiveThief " + c.expected) << c.what;
    EXPECT_EQ(spy.heard[1], "PlaceThief " + c.expected) << c.what;
  }
  // With no jars the built name is "Thief1", the first thief's in its own case.
  progress.capturedThieves.clear();
  progress.jars = 0;
  Reload();
  DiscSpy spy;
  // The disc is also chosen through the "Params" key, with the name in lower case.
  Fire("CampaignMapArtifactSelected", {{"Params", "sundiscofaten"}});
  EXPECT_EQ(spy.Count("PlaceThief thief1"), 1u) << ::testing::PrintToString(spy.heard);
  EXPECT_TRUE(data->GetThief("thief1")->IsOnMap());
  EXPECT_EQ(spy.Count("DisplayMapHelp SunDisc_01_02"), 1u) << "a thief is active now: the chapter helps";
  EXPECT_EQ(spy.Count("DisplayMapHelp SunDisc_01_04"), 1u);
}

TEST_F(SunDiscTest, ChoosingTheDiscWithoutAUsableDiscDoesNothing) {
  {
    DiscSpy spy;
    Fire("CampaignMapArtifactSelected", {{"ArtifactName", "SunDiscOfAten"}});
    EXPECT_TRUE(spy.heard.empty()) << "no disc held";
    EXPECT_FALSE(Disc("SunDisc1").IsSelected());
  }
  progress.sunDiscs = {"SunDisc1"};
  // A disabled disc counts as used up even while it is held.
  progress.disabledSunDiscs = {"SunDisc1"};
  Reload();
  DiscSpy spy;
  Fire("CampaignMapArtifactSelected", {{"ArtifactName", "SunDiscOfAten"}});
  EXPECT_TRUE(spy.heard.empty()) << "used up";
  EXPECT_FALSE(Disc("SunDisc1").IsSelected());
  // Choosing a different artifact leaves the disc unselected.
  Fire("CampaignMapArtifactSelected", {{"ArtifactName", "Scryer"}});
  EXPECT_FALSE(Disc("SunDisc1").IsSelected());
}

TEST_F(SunDiscTest, PlacingTheFirstDiscTellsWhetherItClosesTheThiefsPath) {
  // SunDisc2 shows nothing; SunDisc1 without an active thief shows nothing.
  {
    DiscSpy spy;
    Fire("PlaceSunDisc", {{"SunDiscName", "SunDisc2"}, {"CityName", "Tyre"}});
    Fire("PlaceSunDisc", {{"SunDiscName", "SunDisc1"}, {"CityName", "Tyre"}});
    EXPECT_TRUE(spy.heard.empty());
    EXPECT_EQ(Disc("SunDisc2").GetCity(), "Tyre");
    // A placement without a CityName keeps the disc's city.
    Fire("PlaceSunDisc", {{"SunDiscName", "SunDisc1"}});
    EXPECT_EQ(Disc("SunDisc1").GetCity(), "Tyre") << "no city: nothing changes";
  }
  progress.placedThieves = {"thief1"};
  // The thief is on Memphis_Tyre_02, heading east from Memphis to Tyre.
  progress.thiefStates["thief1"] = {"Memphis_Tyre_02", "Memphis", "Tyre", EAST, EVADE_PLAYER};
  Reload();
  {
    DiscSpy spy;
    Fire("PlaceSunDisc", {{"SunDiscName", "SunDisc1"}, {"CityName", "Tyre"}});
    // A disc at Tyre, the thief's destination, gives help 05 and lifts the input limit. The id is
    // spelled with a lower-case "d".
    EXPECT_EQ(spy.heard, (Strings{"DisplayMapHelp Sundisc_01_05", "LimitInputToSunDisc false"}));
  }
  {
    DiscSpy spy;
    // The disc name is matched ignoring case. A disc at Ugarit, beyond the thief's path, gives
    // help 06 and keeps input limited.
    Fire("PlaceSunDisc", {{"SunDiscName", "SUNDISC1"}, {"CityName", "Ugarit"}});
    EXPECT_EQ(spy.heard, (Strings{"DisplayMapHelp Sundisc_01_06", "LimitInputToSunDisc true"}));
  }
  // A thief whose path misses the player's city: the tutorial gives up.
  progress.thiefStates["thief1"] = {"Tyre_Ugarit_01", "Tyre", "Ugarit", EAST, ROAM};
  Reload();
  DiscSpy spy;
  Fire("PlaceSunDisc", {{"SunDiscName", "SunDisc1"}, {"CityName", "Tyre"}});
  // Only the input limit is lifted, and the thief is marked unreachable.
  EXPECT_EQ(spy.heard, (Strings{"LimitInputToSunDisc false"}));
  EXPECT_TRUE(data->GetThief("thief1")->IsUnreachable());
}

TEST_F(SunDiscTest, TheUnlockThresholdFollowsTheAdventuresDifficulty) {
  EXPECT_EQ(Disc("SunDisc1").GetUnlockAfter(), 3) << "undefined difficulty";
  progress.difficulty = "MEDIUM";  // threshold increment 2, chosen after the discs were built
  // The increment is read at call time without a reload: 3 + 2 = 5.
  EXPECT_EQ(Disc("SunDisc1").GetUnlockAfter(), 5);
  progress.difficulty = "no such difficulty";
  // An unknown difficulty adds nothing, so the threshold stays 3.
  EXPECT_EQ(Disc("SunDisc1").GetUnlockAfter(), 3);
}

TEST_F(SunDiscTest, AProfileWithAFoundDiscAwaitingHandOverSetsEveryDiscFound) {
  progress.foundSunDisc = "SunDisc2";
  Reload();
  // One disc awaiting hand-over marks all three found, not only SunDisc2.
  for (const char* name : {"SunDisc1", "SunDisc2", "SunDisc3"}) EXPECT_TRUE(Disc(name).IsFound()) << name;
  progress.foundSunDisc.clear();
  Reload();
  EXPECT_FALSE(Disc("SunDisc1").IsFound());
}

TEST_F(SunDiscTest, TheDiscsLifeFromFoundToUsedUp) {
  SunDisc& disc = Disc("SunDisc3");
  // The name arrives in lower case under "Params", and only SunDisc3 becomes found.
  Fire("FoundSunDisc", {{"Params", "sundisc3"}});
  EXPECT_TRUE(disc.IsFound());
  EXPECT_FALSE(Disc("SunDisc1").IsFound());
  Fire("GiveSunDisc", {{"SunDiscName", "SunDisc3"}});
  EXPECT_TRUE(disc.IsActive());
  // A disc that has been given is active, but it is on the map only once it is placed.
  EXPECT_FALSE(disc.IsOnMap());
  Fire("PlaceSunDisc", {{"SunDiscName", "SunDisc3"}, {"CityName", "Ugarit"}});
  EXPECT_TRUE(disc.IsOnMap());
  Fire("DisableSunDisc", {{"Params", "SunDisc3"}});
  EXPECT_TRUE(disc.IsOnMap()) << "DisableSunDisc reads only SunDiscName";
  Fire("DisableSunDisc", {{"SunDiscName", "SunDisc3"}});
  EXPECT_TRUE(disc.IsDisabled());
  EXPECT_FALSE(disc.IsActive());
  // Disabling also clears the disc's city.
  EXPECT_EQ(disc.GetCity(), "");
}

}  // namespace
}  // namespace tesk
