// The statistics' displays as the screens receive them: the texts of the
// statistics screen, the accuracies (also from broken counts), the map's
// wins and losses, the treasure room's owned achievements and the campaign
// map's bar of artifacts and jars.

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/UnicodeString.h"
#include "engine/data/LocalizedString.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/scenes/TimeText.h"
#include "game/stats/EventStat.h"
#include "game/stats/StatDefinitions.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatTestSupport.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk {
namespace {

using stattests::Delimited;
using stattests::SetValue;

using Names = std::vector<std::string>;
using Shown = std::vector<std::pair<std::string, std::string>>;

// Fires an event that carries no parameters, which is how the screens are opened in these tests.
void Fire(const char* event) {
  NamedParams params;
  EventSystem::Get().FireEvent(event, &params);
}

// The events of the given names with the text they carry, in firing order.
// A localized text is kept as UTF-8; "TextureName" is kept as the path's
// alias and name.
class ShownTexts {
 public:
  // Registers one handler for each name. Each handler stores the event's name and its text in
  // `seen`, in the order the events arrive.
  explicit ShownTexts(const Names& names) {
    for (const std::string& name : names) {
      // The name is captured by value because the loop variable is a reference that changes with
      // each pass. `this` is captured too, so the handlers must not outlive the object.
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& p) {
        std::string text;
        LocalizedString localized;
        TeskPath path;
        // The checks go from a plain string, to a localized string, to a texture path, and the
        // first one found is kept. An event with none of these records an empty text, as the
        // treasure room's reset and the glow events do.
        if (p.Get("Text", &text) == NamedParams::kFound) {
        } else if (p.Get("Text", &localized) == NamedParams::kFound) {
          text = UnicodeToUtf8(localized);
        } else if (p.Get("TextureName", &path) == NamedParams::kFound) {
          // A texture path is recorded as alias, colon, relative path, for example
          // "GameDataPath:gfx/discs/SunDisc1" in the sun disc test.
          text = path.GetRootAlias() + ":" + path.GetRelativePath();
        }
        seen.emplace_back(name, text);
      }));
    }
  }
  // Pairs of event name and text. Tests clear it between firings to compare only the latest
  // screen.
  Shown seen;

 private:
  // A scoped connection disconnects when it is destroyed. A spy built inside a loop pass or a
  // helper therefore stops recording when that scope ends. It is declared after `seen`, so it is
  // destroyed first, and no handler can write into a destroyed vector.
  std::vector<boost::signals2::scoped_connection> m_connections;
};

// The members are built in declaration order: campaign data first, then the manager, then the peer
// that wraps it. The peer's initializer therefore sees a constructed manager.
class StatsDisplaysTest : public ::testing::Test {
 protected:
  // The stats are reset before the peer subscribes, so every test starts from zeroed lists with
  // the handlers connected.
  StatsDisplaysTest() : peer(manager) {
    manager.ResetStats();
    peer.Subscribe();
  }
  // Writes the value straight into the index-th global or level stat through the shared helper.
  // The index is not checked here.
  void Global(std::size_t index, std::uint32_t value) { SetValue(*manager.GetGlobalStats()[index], value); }
  void Level(std::size_t index, std::uint32_t value) { SetValue(*manager.GetLevelStats()[index], value); }

  CampaignDataManager campaignData;
  StatsManager manager;
  StatsManagerTestPeer peer;
};

// The exact order the statistics screen fires its rows in. The first test compares against this
// order element by element.
const Names kStats1Events = {"UIDisplayGlobalScore",
                             "UIDisplayPlayedTime",
                             "UIDisplayTimesAdventureCompleteEasy",
                             "UIDisplayTimesAdventureCompleteMedium",
                             "UIDisplayTimesAdventureCompleteHard",
                             "UIDisplayTimesAdventureCompleteInsane",
                             "UIDisplayTimesPuzzleComplete",
                             "UIDisplayGlobalAccuracy",
                             "UIDisplayGlobalCaughtAccuracy",
                             "UIDisplayTotalShots",
                             "UIDisplayMaxMatchesInARow",
                             "UIDisplayMaxChainReaction",
                             "UIDisplayTotalAnkhCoins"};

TEST_F(StatsDisplaysTest, TheStatisticsScreenShowsEveryRowInOrderWithItsFormat) {
  Global(kGlobalTotalScore, 1234567);
  Global(kGlobalSecondsInLevels, 75);
  Global(kGlobalAdventuresEasy, 1);
  Global(kGlobalAdventuresMedium, 2);
  Global(kGlobalAdventuresHard, 3);
  Global(kGlobalAdventuresInsane, 4);
  Global(kGlobalPuzzleCampaigns, 5);
  Global(kGlobalShots, 40);
  Global(kGlobalShotsMissed, 3);
  Global(kGlobalCatchablesSpawned, 8);
  Global(kGlobalCatchablesCaught, 6);
  Global(kGlobalLongestMatchRun, 12);
  Global(kGlobalLongestChain, 7);
  Global(kGlobalAnkhCoinsCaught, 2500);
  Global(kGlobalAnkhCoins, 99);  // owned coins are not a row
  ShownTexts shown(kStats1Events);
  Fire("ShowScreenStats1");
  // The caught accuracy is 6 of 8 released, 75 %. The played time of 75 seconds goes through the
  // same minutes-and-seconds formatter the screen uses.
  EXPECT_EQ(shown.seen, (Shown{{"UIDisplayGlobalScore", Delimited("1234567")},
                               {"UIDisplayPlayedTime", FormatMinutesSeconds(75)},
                               {"UIDisplayTimesAdventureCompleteEasy", "1"},
                               {"UIDisplayTimesAdventureCompleteMedium", "2"},
                               {"UIDisplayTimesAdventureCompleteHard", "3"},
                               {"UIDisplayTimesAdventureCompleteInsane", "4"},
                               {"UIDisplayTimesPuzzleComplete", "5"},
                               {"UIDisplayGlobalAccuracy", "92%"},  // 37 / 40 is 92.5 %, truncated
                               {"UIDisplayGlobalCaughtAccuracy", "75%"},
                               {"UIDisplayTotalShots", "40"},
                               {"UIDisplayMaxMatchesInARow", "12"},
                               {"UIDisplayMaxChainReaction", "7"},
                               {"UIDisplayTotalAnkhCoins", Delimited("2500")}}));
}

TEST_F(StatsDisplaysTest, PercentagesStayWithinZeroAndAHundred) {
  struct Case {
    const char* name;
    std::uint32_t shots, misses, released, caught;
    const char* accuracy;
    const char* caughtAccuracy;
  };
  // "One hit in three" is 3 shots with 2 misses, 1/3 truncated to 33 %. "More caught than
  // released" is 5 caught of 2 released, capped at 100 %, while 10 misses of 10 shots leave 0 %.
  const Case cases[] = {
      {"a profile that never shot", 0, 0, 0, 0, "0%", "0%"},
      {"every shot a hit", 20, 0, 4, 4, "100%", "100%"},
      {"one hit in three", 3, 2, 3, 1, "33%", "33%"},
      // A lightning bolt reports misses without a shot: never below 0 %.
      {"more misses than shots", 5, 9, 4, 0, "0%", "0%"},
      {"misses and no shot", 0, 4, 0, 3, "0%", "0%"},
      {"more caught than released", 10, 10, 2, 5, "0%", "100%"},
  };
  // All cases share one manager. Each pass overwrites all four inputs, so no earlier case leaks
  // into a later one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Global(kGlobalShots, c.shots);
    Global(kGlobalShotsMissed, c.misses);
    Global(kGlobalCatchablesSpawned, c.released);
    Global(kGlobalCatchablesCaught, c.caught);
    // Built inside the pass and after the values are set, so only this pass's firing is recorded.
    ShownTexts shown({"UIDisplayGlobalAccuracy", "UIDisplayGlobalCaughtAccuracy"});
    Fire("ShowScreenStats1");
    EXPECT_EQ(shown.seen, (Shown{{"UIDisplayGlobalAccuracy", c.accuracy},
                                 {"UIDisplayGlobalCaughtAccuracy", c.caughtAccuracy}}));

    // The level's accuracy shows and answers the same figure.
    Level(kLevelShots, c.shots);
    Level(kLevelShotsMissed, c.misses);
    ShownTexts level({"UIDisplayLevelAccuracy"});
    // The index of the missed count comes before the index of the shots. The returned integer must
    // match the text shown, so the two paths agree on clamping and truncation.
    const std::int32_t answered = manager.DisplayLevelAccuracy(kLevelShotsMissed, kLevelShots, "UIDisplayLevelAccuracy");
    EXPECT_EQ(level.seen, (Shown{{"UIDisplayLevelAccuracy", c.accuracy}}));
    EXPECT_EQ(std::to_string(answered) + "%", c.accuracy);
  }
}

TEST_F(StatsDisplaysTest, ValuesAreFormattedAsNumbersTimesOrPercentages) {
  struct Case {
    std::uint32_t value;
    StatsManager::StatDisplayFormat format;
    std::string text;
  };
  // A percentage is neither capped nor undelimited by this call: 4000 is shown delimited with a
  // percent sign.
  const Case cases[] = {
      {1234567, StatsManager::kDisplayNumber, Delimited("1234567")},
      {999, StatsManager::kDisplayNumber, "999"},
      {0, StatsManager::kDisplayNumber, "0"},
      {75, StatsManager::kDisplayTime, FormatMinutesSeconds(75)},
      {3725, StatsManager::kDisplayTime, FormatMinutesSeconds(3725)},
      {4000, StatsManager::kDisplayPercent, Delimited("4000") + "%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShownTexts shown({"UIDisplayTest"});
    // Formats the raw value according to the given format and fires the named event with the
    // result as its text.
    manager.DisplayStatValue(c.value, "UIDisplayTest", c.format);
    EXPECT_EQ(shown.seen, (Shown{{"UIDisplayTest", c.text}}));
  }
  // Pins the helper itself: 75 seconds is 1 minute and 15 seconds, so the cases above do not just
  // compare the helper with itself.
  EXPECT_EQ(FormatMinutesSeconds(75), "01:15");
}

TEST_F(StatsDisplaysTest, TheCoinCountIncludesTheCoinsOfTheLevelBeingPlayed) {
  Global(kGlobalAnkhCoins, 1234000);
  Level(kLevelAnkhCoins, 567);
  ShownTexts shown({"UIDisplayAnkhCoinCount"});
  // The owned 1234000 plus the level's 567 give 1234567.
  manager.DisplayAnkhCoinCount();
  EXPECT_EQ(shown.seen, (Shown{{"UIDisplayAnkhCoinCount", Delimited("1234567")}}));
}

TEST_F(StatsDisplaysTest, WinsAndLossesAreThoseOfTheCurrentMap) {
  ShownTexts shown({"UIDisplayLevelWins", "UIDisplayLevelLosses"});
  // With no current map, the call still fires both events, showing zeros.
  manager.DisplayLevelWinsAndLosses();  // no map yet
  StatsManager::StatList& played = manager.GetOrCreateMapStats("Vale01");
  SetValue(*played[kMapWins], 3);
  SetValue(*played[kMapLosses], 1200);
  // A map list that was created but never played also shows zeros.
  peer.currentMapStats() = &manager.GetOrCreateMapStats("NeverPlayed");
  manager.DisplayLevelWinsAndLosses();
  peer.currentMapStats() = &played;
  manager.DisplayLevelWinsAndLosses();
  // Each call fires wins then losses, so three calls give six entries.
  EXPECT_EQ(shown.seen, (Shown{{"UIDisplayLevelWins", "0"},
                               {"UIDisplayLevelLosses", "0"},
                               {"UIDisplayLevelWins", "0"},
                               {"UIDisplayLevelLosses", "0"},
                               {"UIDisplayLevelWins", "3"},
                               {"UIDisplayLevelLosses", Delimited("1200")}}));
}

TEST_F(StatsDisplaysTest, TheTreasureRoomShowsTheOwnedAchievementsAfterItsReset) {
  Names events = {"UITreasureRoomReset"};
  // Listens to the reset and to every achievement's acquired event, so any unexpected achievement
  // would show up.
  for (std::size_t i = 0; i < kAchievementCount; ++i) events.push_back(GetAchievementAcquiredEventName(i));
  ShownTexts shown(events);
  Fire("ShowScreenTreasureRoom");
  // With nothing owned, only the reset fires.
  EXPECT_EQ(shown.seen, (Shown{{"UITreasureRoomReset", ""}}));

  SetValue(*peer.achievements()[kAchievementAdventureComplete], 1);
  SetValue(*peer.achievements()[kAchievementAllBonusLevels], 1);
  SetValue(*peer.achievements()[kAchievementAllOnslaughtLevels], 1);
  shown.seen.clear();
  Fire("ShowScreenTreasureRoom");
  // The expected order differs from the order the values were set in above. The screen fires the
  // acquired events in its own order of achievements, always after the reset.
  EXPECT_EQ(shown.seen, (Shown{{"UITreasureRoomReset", ""},
                               {"AchievementBonusLevelsAcquired", ""},
                               {"AchievementAdventureCompleteAcquired", ""},
                               {GetAchievementAcquiredEventName(kAchievementAllOnslaughtLevels), ""}}));
}

// Builds one catalogue entry as text. The normal texture is the name, the highlight adds
// "_highlight" and the glow adds "_glow", all under the given path.
std::string ArtifactBlock(const std::string& name, int fragments, const char* path = "gfx/artifacts/") {
  return "Artifact " + name + "\n{\n  DisplayName \"" + name + "\"\n  NumberOfFragments " +
         std::to_string(fragments) + "\n  TexturePath \"" + path + "\"\n  TextureFragmentPrefix \"" + name +
         "\"\n  TextureNormal \"" + name + "\"\n  TextureHighlight \"" + name + "_highlight\"\n  TextureGlow \"" +
         name + "_glow\"\n}\n";
}

class StatsCampaignMapBarTest : public StatsDisplaysTest {
 protected:
  StatsCampaignMapBarTest() {
    // Only the scarab has fragments, two of them, so "Scarab_fragment_01" and "Scarab_fragment_02"
    // exist. Its path starts with a slash to exercise the stripping checked later.
    catalogue.LoadText(ArtifactBlock("Chariot", 0) + ArtifactBlock("Scryer", 0) + ArtifactBlock("HorusStatue", 0) +
                           ArtifactBlock("Scarab", 2, "/gfx/artifacts/"),
                       "Artifacts.txt");
    manager.Startup();  // the catalogue asks the progress through the manager
  }
  // Returns only the event names, in firing order. The spy is local, so each call records one
  // setup only.
  Names GlowsAndShows() {
    ShownTexts shown({"UIResetCampaignMapArtifactsBar", "UIArtifactChariotGlowEffectOn",
                      "UIArtifactScryerGlowEffectOn", "UIArtifactHorusStatueGlowEffectOn", "UIShowArtifactChariot",
                      "UIShowArtifactScryer", "UIShowArtifactHorusStatue", "UIShowArtifactScarab"});
    Fire("UISetupCampaignMap");
    Names names;
    for (const auto& [name, text] : shown.seen) names.push_back(name);
    return names;
  }
  ArtifactsManager catalogue;
};

TEST_F(StatsCampaignMapBarTest, OnlyTheChariotAlwaysGlowsTheScryerAndStatueWhileAnArtifactIsIncomplete) {
  struct Case {
    const char* name;
    Names artifacts;
    Names fragments;
    Names expected;
  };
  const Names reset = {"UIResetCampaignMapArtifactsBar"};
  // Each shown artifact fires its show event, then its glow event if it glows. A begun but
  // incomplete scarab, one fragment of two, lights the scryer or the statue. Both fragments, or no
  // fragment at all, leave them dark. An unknown artifact fires nothing beyond the reset.
  const Case cases[] = {
      {"chariot alone", {"Chariot"}, {}, {"UIResetCampaignMapArtifactsBar", "UIShowArtifactChariot",
                                          "UIArtifactChariotGlowEffectOn"}},
      {"scryer, nothing begun", {"Scryer"}, {}, {"UIResetCampaignMapArtifactsBar", "UIShowArtifactScryer"}},
      {"scryer, scarab begun",
       {"Scryer"},
       {"Scarab_fragment_01"},
       {"UIResetCampaignMapArtifactsBar", "UIShowArtifactScryer", "UIArtifactScryerGlowEffectOn"}},
      {"scryer and statue, scarab begun",
       {"scryer", "HorusStatue"},
       {"Scarab_fragment_01"},
       {"UIResetCampaignMapArtifactsBar", "UIShowArtifactScryer", "UIShowArtifactHorusStatue",
        "UIArtifactHorusStatueGlowEffectOn"}},
      {"statue, scarab whole",
       {"HorusStatue", "Scarab"},
       {"Scarab_fragment_01", "Scarab_fragment_02"},
       {"UIResetCampaignMapArtifactsBar", "UIShowArtifactHorusStatue", "UIShowArtifactScarab"}},
      {"unknown artifact", {"Sphinx"}, {}, reset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the held lists before each setup, so the cases are independent.
    peer.givenArtifacts() = c.artifacts;
    peer.givenFragments() = c.fragments;
    EXPECT_EQ(GlowsAndShows(), c.expected);
  }
}

TEST_F(StatsCampaignMapBarTest, FragmentsArtifactsAndJarsShowTheirTexturesUnderTheGameData) {
  // An unknown fragment name is held as well, to check that it is skipped.
  peer.givenFragments() = {"Scarab_fragment_02", "NoSuchFragment"};
  peer.givenArtifacts() = {"Scarab"};
  peer.canopicJars() = {"CanopicJarHapi"};
  Artifact* scarab = catalogue.GetArtifact("Scarab");
  ASSERT_NE(scarab, nullptr);
  // A fragment's event name is the prefix followed by the fragment's own name.
  const std::string fragmentEvent = "UIShowArtifactFragment" + catalogue.GetFragment("Scarab_fragment_02")->GetName();
  const std::string layer = catalogue.GetFragment("Scarab_fragment_02")->GetLayerTextureName();
  ShownTexts shown({"UIResetCampaignMapArtifactsBar", "UISetProfileNameText", "UISetPlayerRankText",
                    fragmentEvent, "UIShowArtifactFragmentNoSuchFragment", "UIShowArtifactScarab",
                    "UIShowCanopicJarHapi"});
  Fire("UISetupCampaignMap");
  // The second setup must use the scarab's highlight texture instead of its normal one.
  scarab->SetUseHighlightTexture(true);
  Fire("UISetupCampaignMap");
  // Each setup fires six listened events (reset, profile name, rank, fragment, scarab, jar), and
  // there are two setups.
  ASSERT_EQ(shown.seen.size(), 12u);
  EXPECT_EQ(shown.seen[0].first, "UIResetCampaignMapArtifactsBar");
  EXPECT_EQ(shown.seen[1].first, "UISetProfileNameText");
  EXPECT_EQ(shown.seen[2].first, "UISetPlayerRankText");
  EXPECT_EQ(shown.seen[3].first, fragmentEvent);  // the unknown fragment shows nothing
  // Leading slashes of the data are dropped: the path is relative to the game data.
  ASSERT_EQ(layer.substr(0, 1), "/");
  // These asserts make sure the data really begins with a slash, so the stripping is actually
  // exercised.
  ASSERT_EQ(scarab->GetTextureNormalName().substr(0, 1), "/");
  // `find_first_not_of` drops every leading slash, not just one.
  EXPECT_EQ(shown.seen[3].second, "GameDataPath:" + layer.substr(layer.find_first_not_of('/')));
  EXPECT_EQ(shown.seen[4], (std::pair<std::string, std::string>{"UIShowArtifactScarab",
                                                                 "GameDataPath:" + scarab->GetTextureNormalName().substr(
                                                                     scarab->GetTextureNormalName().find_first_not_of('/'))}));
  EXPECT_EQ(shown.seen[5].first, "UIShowCanopicJarHapi");
  // Index 10 is the scarab's entry of the second setup (6 + 4), after the highlight was switched
  // on.
  EXPECT_EQ(shown.seen[10].second,
            "GameDataPath:" + scarab->GetTextureHighlightName().substr(
                                  scarab->GetTextureHighlightName().find_first_not_of('/')));
}

// The held sun discs reach the bar: a usable one with its normal picture
// (its highlight while it is the selected artifact) and the disc's glow, a
// used-up one with its disabled picture and no glow; a disc the campaign
// map does not define shows nothing.
TEST_F(StatsCampaignMapBarTest, HeldSunDiscsShowTheirPicturesAndTheUsableOnesGlow) {
  for (const char* name : {"SunDisc1", "SunDisc2"}) {
    const std::string n = name;
    // The last three arguments are the normal, highlight and disabled pictures. The disabled one
    // starts with two slashes, and both are dropped in the expected text.
    campaignData.AddSunDisc(std::make_unique<SunDisc>(n, "#" + n, "", "", 0, "/gfx/discs/" + n,
                                                      "/gfx/discs/" + n + "_hi", "//gfx/discs/" + n + "_off"));
  }
  // Fires an event carrying one string parameter.
  auto fire = [](const char* event, const char* key, const char* value) {
    NamedParams params;
    params.Set(key, std::string(value));
    EventSystem::Get().FireEvent(event, &params);
  };
  fire("GiveSunDisc", "SunDiscName", "SunDisc1");
  fire("GiveSunDisc", "SunDiscName", "SunDisc2");
  // Added straight to the held list without GiveSunDisc. The assert confirms the list holds it, so
  // its missing event tests an undefined disc.
  peer.sunDiscs().push_back("SunDiscOfNowhere");
  ASSERT_EQ(peer.sunDiscs().size(), 3u);
  ShownTexts shown({"UIArtifactSunDiscOfAtenGlowEffectOn", "UIShowSunDisc1", "UIShowSunDisc2",
                    "UIShowSunDiscOfNowhere"});
  Fire("UISetupCampaignMap");
  // Each usable disc fires the shared glow and then its own picture, in the held order.
  EXPECT_EQ(shown.seen, (Shown{{"UIArtifactSunDiscOfAtenGlowEffectOn", ""},
                               {"UIShowSunDisc1", "GameDataPath:gfx/discs/SunDisc1"},
                               {"UIArtifactSunDiscOfAtenGlowEffectOn", ""},
                               {"UIShowSunDisc2", "GameDataPath:gfx/discs/SunDisc2"}}));

  fire("DisableSunDisc", "SunDiscName", "SunDisc2");
  // Disc 2 is now used up and the sun disc is the selected artifact. Disc 1 turns to its
  // highlight, disc 2 shows its disabled picture, and only one glow remains.
  fire("CampaignMapArtifactSelected", "ArtifactName", "SunDiscOfAten");
  shown.seen.clear();
  Fire("UISetupCampaignMap");
  EXPECT_EQ(shown.seen, (Shown{{"UIArtifactSunDiscOfAtenGlowEffectOn", ""},
                               {"UIShowSunDisc1", "GameDataPath:gfx/discs/SunDisc1_hi"},
                               {"UIShowSunDisc2", "GameDataPath:gfx/discs/SunDisc2_off"}}));
}

}  // namespace
}  // namespace tesk
