// The scryer as the player uses it: what selecting an item in the HUD does
// to the pointer, the search that reveals fragments lying on the map (one
// by one, or all at once with the Horus statue), and the map help of what
// lies under the pointer.
#include "engine/core/console/GameVar.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaignmap/tests/CampaignMapTestSupport.h"

namespace tesk::maptests {
namespace {

class ScryerSearchTest : public MapWorld {
 protected:
  // Fixture for the scryer tests. Every named event the spy hears and every sound and found
  // fragment land in one list, spy.heard, so a test can compare the whole order of what one frame
  // caused. Scarab has three fragments: the tests give the first and leave the other two lying on
  // the map.
  ScryerSearchTest()
      : spy({"FindFragment", "DisplayMapHelp", "UIResetSelectedArtifact"}),
        sounds(EventSystem::Get().RegisterHandler("PlaySound",
                                                  [this](const NamedParams& p) {
                                                    std::string name;
                                                    p.Get("Name", &name);
                                                    spy.heard.push_back("PlaySound " + name);
                                                  })),
        found(EventSystem::Get().RegisterHandler("FindFragment", [this](const NamedParams& p) {
          std::string name;
          p.Get("Name", &name);
          spy.heard.push_back("  Name " + name);
        })) {
    std::string text;
    // Each pair is an artifact name and its fragment count. Scryer has 2 fragments, Scarab 3, and
    // the rest 1 each, which is how many fragments GiveAll hands over.
    for (auto [name, count] : {std::pair{"Scryer", 2},
                               {"Scarab", 3},
                               {"Sphinx", 1},
                               {"HorusStatue", 1},
                               {"CowOfHathor", 1},
                               {"Chariot", 1}}) {
      // For Sphinx this yields: Artifact Sphinx { DisplayName "Sphinx" NumberOfFragments 1
      // TexturePath "gfx/artifacts/" ... }, one artifact per line.
      text += std::string("Artifact ") + name + " { DisplayName \"" + name + "\" NumberOfFragments " +
              std::to_string(count) +
              " TexturePath \"gfx/artifacts/\" TextureFragmentPrefix \"p\" TextureNormal \"n\" TextureHighlight "
              "\"h\" TextureGlow \"g\" }\n";
    }
    artifacts.LoadText(text, "Artifacts.txt");
    // Scarab's fragments 2 and 3 lie on the map: on the middle of the track
    // sections of TK1 (600, 275) and KH1 (800, 300).
    AddFragmentSection("Dig1", "tTK1", "Scarab_fragment_02");
    AddFragmentSection("Dig2", "tKH1", "Scarab_fragment_03");
    // The only sun disc of the data. The SunDiscOfAten cases depend on whether the profile lists
    // it as held, and whether it is disabled.
    data.AddSunDisc(std::make_unique<SunDisc>("SunDisc1", "Sun disc", "", "", 0, "", "", ""));
  }

  // Ties a track section to the fragment lying on it, so the scryer can find that fragment where
  // the section is drawn.
  void AddFragmentSection(const char* name, const char* track, const char* fragment) {
    CampaignDataManager::PathSectionInfo info;
    info.Name = name;
    info.MapPathSection = track;
    info.ArtifactFragment = fragment;
    data.AddPathSection(info);
  }
  // A map taking input with the pointer's hot spot on the point.
  CampaignMap& ReadyMap() {
    LoadedMap("Zemti");
    Fire("CampaignMapReady");
    // Input comes on only after CampaignMapReady. NothingIsScriedWhileTheMapTakesNoInput loads
    // without that event and sees input off.
    EXPECT_TRUE(map->IsInputEnabled());
    return *map;
  }
  void Select(const std::string& name) { FireText("CampaignMapArtifactSelected", "ArtifactName", name); }
  // The pointer is placed by its corner, so the hotspot offset is taken off to put its hot spot
  // exactly on the point.
  void PointAt(const Vector2& point) { map->GetScryer()->PlaceAt(point - map->GetScryer()->GetHotspotOffset()); }
  // One step of logic with no Draw. It is enough for the scryer to search and hover.
  void Frame() {
    map->Update(0.016f);
    map->UpdateSequence();
  }
  void Own(const char* artifact) { peer.givenArtifacts().push_back(artifact); }
  void Give(const std::string& fragment) { peer.givenFragments().push_back(fragment); }
  void GiveAll(const std::string& artifact) {
    for (ArtifactFragment* f : artifacts.GetArtifact(artifact)->GetFragments()) Give(f->GetName());
  }

  EventSpy spy;
  boost::signals2::scoped_connection sounds;
  boost::signals2::scoped_connection found;
  ArtifactsManager artifacts;
};

const Vector2 kNowhere(300.0f, 450.0f);  // far from cities, fragments and the player

// Each case sets up the profile, selects an item, and checks the pointer's state number and the
// name the scryer keeps. An empty chosen name means the selection was refused.
TEST_F(ScryerSearchTest, SelectingAnItemSetsThePointersState) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    const char* select;
    int state;           // after the selection
    const char* chosen;  // the selection kept by the scryer
  };
  const Case cases[] = {
      {"no fragment of it given: nothing", [] {}, "Scarab", 1, ""},
      {"one of three given: searching", [this] { Give("Scarab_fragment_01"); }, "Scarab", 2, "Scarab"},
      {"Scarab whole", [this] { GiveAll("Scarab"); }, "Scarab", 5, "Scarab"},
      {"Sphinx whole", [this] { GiveAll("Sphinx"); }, "sphinx", 4, "sphinx"},
      {"Cow whole", [this] { GiveAll("CowOfHathor"); }, "CowOfHathor", 7, "CowOfHathor"},
      {"Scryer whole", [this] { GiveAll("Scryer"); }, "Scryer", 1, "Scryer"},
      {"Chariot held but not owned keeps the state", [this] { GiveAll("Chariot"); }, "Chariot", 1, "Chariot"},
      {"Chariot owned", [this] { GiveAll("Chariot"), Own("Chariot"); }, "Chariot", 8, "Chariot"},
      {"no sun disc: nothing", [] {}, "SunDiscOfAten", 1, ""},
      {"a disabled disc: chosen, state kept",
       [this] {
         // A disc both held and disabled. The scryer keeps it as chosen but leaves the state at 1.
         peer.sunDiscs().push_back("SunDisc1");
         peer.disabledSunDiscs().push_back("SunDisc1");
       },
       "SunDiscOfAten", 1, "SunDiscOfAten"},
      {"an active disc", [this] { peer.sunDiscs().push_back("SunDisc1"); }, "SunDiscOfAten", 9, "SunDiscOfAten"},
      {"unknown name: nothing", [] {}, "Ankh", 1, ""},
  };
  // The profile lists are cleared and a fresh map is loaded for each case, so gifts from one case
  // do not carry into the next. The Scryer is owned in every case.
  for (const Case& c : cases) {
    peer.givenArtifacts().clear();
    peer.givenFragments().clear();
    peer.sunDiscs().clear();
    peer.disabledSunDiscs().clear();
    Own("Scryer");
    c.setUp();
    // The discs keep their state; they read the profile as it now is.
    for (const auto& disc : data.GetSunDiscs()) disc->LoadState();
    ReadyMap();
    PointAt(kNowhere);
    Frame();
    Scryer& scryer = *map->GetScryer();
    // With the Scryer owned and nothing selected, the state is 1 in every case. The test without
    // the Scryer sees 0 instead.
    ASSERT_EQ(scryer.GetState(), 1) << c.what;
    Select(c.select);
    EXPECT_EQ(scryer.GetState(), c.state) << c.what;
    EXPECT_EQ(scryer.GetSelectedArtifact(), c.chosen) << c.what;
  }
}

// A given fragment is not enough: without the Scryer owned, the selection leaves state 0 and no
// chosen name.
TEST_F(ScryerSearchTest, WithoutTheScryerASelectionOnlyResetsThePointer) {
  Give("Scarab_fragment_01");
  ReadyMap();
  Select("Scarab");
  EXPECT_EQ(map->GetScryer()->GetState(), 0);
  EXPECT_EQ(map->GetScryer()->GetSelectedArtifact(), "");
}

TEST_F(ScryerSearchTest, SearchingWidensTheRadiusByTheAdventuresDifficulty) {
  Own("Scryer");
  Give("Scarab_fragment_01");
  ReadyMap();
  PointAt(kNowhere);
  Frame();
  // The idle radius is 32. Selecting a searchable artifact raises it to a radius that depends on
  // the difficulty.
  EXPECT_EQ(map->GetScryer()->GetDetectionRadius(), 32.0f);
  Select("Scarab");
  const struct {
    const char* difficulty;
    float radius;
  } cases[] = {{"", 100.0f}, {"Easy", 100.0f}, {"hard", 60.0f}, {"Insane", 40.0f}, {"Tricky", 100.0f}};
  for (const auto& c : cases) {
    // The difficulty is changed without a new frame, so the radius is read from the profile each
    // time it is asked for. "hard" in lower case still gives 60, while an empty or unknown
    // difficulty falls back to 100, as Easy does.
    peer.savedAdventureDifficulty() = c.difficulty;
    EXPECT_FLOAT_EQ(map->GetScryer()->GetDetectionRadius(), c.radius) << c.difficulty;
  }
}

TEST_F(ScryerSearchTest, TheSearchingScryerRevealsAFragmentItPassesAndFinishesWithTheLast) {
  Own("Scryer");
  Give("Scarab_fragment_01");
  ReadyMap();
  PointAt(kNowhere);
  Frame();
  Select("Scarab");
  spy.heard.clear();
  // The hot spot lands at (690, 275), 90 units from TK1's point and inside the searching radius of
  // 100, so fragment 2 is revealed.
  PointAt(Vector2(600, 275) + Vector2(90, 0));  // within the searching radius of 100
  Frame();
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"FindFragment", "  Name Scarab_fragment_02",
                                                 "PlaySound ScryerResonate", "DisplayMapHelp Scarab_fragment_02"}));
  EXPECT_EQ(map->GetScryer()->GetState(), 2) << "one fragment still to find";

  spy.heard.clear();
  PointAt(Vector2(800, 300));
  Frame();
  // The last missing fragment ends the search. The selection is reset, the all-found help and the
  // recovered sound follow, and the state returns to 1.
  EXPECT_EQ(spy.heard,
            (std::vector<std::string>{"FindFragment", "  Name Scarab_fragment_03", "PlaySound ScryerResonate",
                                      "UIResetSelectedArtifact", "DisplayMapHelp AllFragmentsFoundScryer",
                                      "PlaySound ArtifactPieceRecovered", "DisplayMapHelp Scarab_fragment_03"}));
  EXPECT_EQ(map->GetScryer()->GetState(), 1);
  EXPECT_TRUE(stats.AreAllFragmentsHeld("Scarab"));
}

// With the Horus statue, one frame with the pointer far from both fragments reveals fragments 2
// and 3 together. No hover help follows, since nothing lies under the pointer.
TEST_F(ScryerSearchTest, WithTheHorusStatueEveryMissingFragmentIsRevealedAtOnce) {
  Own("Scryer");
  Own("HorusStatue");
  Give("Scarab_fragment_01");
  ReadyMap();
  PointAt(kNowhere);
  Frame();
  Select("Scarab");
  ASSERT_EQ(map->GetScryer()->GetState(), 2);
  spy.heard.clear();
  Frame();
  EXPECT_EQ(spy.heard, (std::vector<std::string>{
                           "FindFragment", "  Name Scarab_fragment_02", "PlaySound ScryerResonate", "FindFragment",
                           "  Name Scarab_fragment_03", "PlaySound ScryerResonate", "UIResetSelectedArtifact",
                           "DisplayMapHelp AllFragmentsFoundScryer", "PlaySound ArtifactPieceRecovered"}));
  EXPECT_EQ(map->GetScryer()->GetState(), 1);
}

TEST_F(ScryerSearchTest, HoverHelpNamesWhatLiesUnderThePointerOnceAndResetsWhenItLeaves) {
  Own("Scryer");
  // Fragment 3 counts as found, so hovering over it brings up its help rather than a new find.
  peer.foundFragments().push_back("Scarab_fragment_03");  // found, not yet given
  Give("Scarab_fragment_01");
  ReadyMap();
  PointAt(kNowhere);
  Frame();
  Select("Scarab");
  // The search stays clear of fragment 2: only the found one is hovered.
  spy.heard.clear();
  const std::vector<std::pair<Vector2, std::vector<std::string>>> steps = {
      {{800, 300}, {"DisplayMapHelp Scarab_fragment_03"}},
      {{805, 300}, {}},  // the same target: nothing new
      {kNowhere, {"DisplayMapHelp Reset"}},
      {{300, 460}, {}},  // still nothing: Reset is sent once
      {{800, 300}, {"DisplayMapHelp Scarab_fragment_03"}},
  };
  // Each step moves the pointer, runs one frame, and expects exactly its listed events. A repeated
  // target or a second empty spot adds nothing.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    spy.heard.clear();
    PointAt(steps[i].first);
    Frame();
    EXPECT_EQ(spy.heard, steps[i].second) << "step " << i;
  }
}

TEST_F(ScryerSearchTest, AHoverTargetDifferingOnlyInLetterCaseIsNotShownAgain) {
  // The same fragment spelled otherwise lies on ZM2 (250, 200).
  AddFragmentSection("Dig3", "tZM2", "SCARAB_FRAGMENT_03");
  Own("Scryer");
  peer.foundFragments().push_back("Scarab_fragment_03");
  Give("Scarab_fragment_01");
  ReadyMap();
  PointAt(kNowhere);
  Frame();
  Select("Scarab");
  PointAt(Vector2(800, 300));
  spy.heard.clear();
  Frame();
  EXPECT_EQ(spy.heard, (std::vector<std::string>{"DisplayMapHelp Scarab_fragment_03"}));
  PointAt(Vector2(250, 200));
  spy.heard.clear();
  Frame();
  EXPECT_TRUE(spy.heard.empty());
}

TEST_F(ScryerSearchTest, NothingIsScriedWhileTheMapTakesNoInput) {
  Own("Scryer");
  Own("HorusStatue");
  Give("Scarab_fragment_01");
  // No CampaignMapReady is fired, so input stays off. Even the Horus statue then reveals nothing,
  // and the frame hears no events.
  LoadedMap("Zemti");
  ASSERT_FALSE(map->IsInputEnabled());
  Select("Scarab");
  spy.heard.clear();
  PointAt(Vector2(300, 200));
  Frame();
  EXPECT_TRUE(spy.heard.empty());
}

}  // namespace
}  // namespace tesk::maptests
