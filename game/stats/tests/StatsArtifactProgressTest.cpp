// The player's artifacts against a small catalogue: the three artifact
// queries (also as the catalogue asks them through AdventureProgressLink),
// the sun disc of Aten, and giving a whole artifact.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/stats/StatsManager.h"
#include "game/stats/tests/StatsManagerTestPeer.h"

namespace tesk {
namespace {

using Names = std::vector<std::string>;

// Builds one catalogue entry in its text format from a name and a fragment count. For example,
// Block("Scarab", 3) declares three fragments, and the tests name them Scarab_fragment_01 to
// Scarab_fragment_03.
std::string Block(const std::string& name, int fragments) {
  return "Artifact " + name + "\n{\n  DisplayName \"" + name + "\"\n  NumberOfFragments " +
         std::to_string(fragments) +
         "\n  TexturePath \"gfx/artifacts/\"\n  TextureFragmentPrefix \"" + name +
         "\"\n  TextureNormal \"" + name + "\"\n  TextureHighlight \"" + name + "_highlight\"\n  TextureGlow \"" +
         name + "_glow\"\n}\n";
}

class StatsArtifactProgressTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the manager exists before the peer takes it. The
  // catalogue is loaded and the statistics are reset before the peer subscribes, so the first
  // fired event already sees both.
  StatsArtifactProgressTest() : peer(manager) {
    catalogue.LoadText(Block("Scarab", 3) + Block("Empty", 0), "Artifacts.txt");
    manager.ResetStats();
    peer.Subscribe();
  }
  // Fires GiveArtifact with the artifact's name under "Name".
  void Give(const char* artifact) {
    NamedParams params;
    params.Set("Name", std::string(artifact));
    EventSystem::Get().FireEvent("GiveArtifact", &params);
  }

  CampaignDataManager campaignData;
  ArtifactsManager catalogue;
  StatsManager manager;
  StatsManagerTestPeer peer;
};

TEST_F(StatsArtifactProgressTest, TheArtifactQueriesFollowTheFragmentsGivenOrHeld) {
  struct Case {
    const char* name;
    Names found;
    Names given;
    bool allGiven;
    bool allHeld;
    bool anyGiven;
  };
  const Case cases[] = {
      {"nothing", {}, {}, false, false, false},
      {"all found, none given", {"Scarab_fragment_01", "Scarab_fragment_02", "Scarab_fragment_03"}, {}, false, true,
       false},
      {"one given", {}, {"SCARAB_FRAGMENT_02"}, false, false, true},
      {"found and given", {"Scarab_fragment_01"}, {"Scarab_fragment_02", "Scarab_fragment_03"}, false, true, true},
      {"all given", {}, {"Scarab_fragment_03", "Scarab_fragment_01", "Scarab_fragment_02"}, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both lists are overwritten for every case, so no case depends on the ones before it.
    peer.foundFragments() = c.found;
    peer.givenFragments() = c.given;
    // The same artifact is asked as "scarab", "SCARAB" and "Scarab", and one given fragment is
    // stored in capitals, so names match without regard to case. For example, "found and given"
    // has one fragment found and two given: together they hold all three, but not all three are
    // given.
    EXPECT_EQ(manager.AreAllFragmentsGiven("scarab"), c.allGiven);
    EXPECT_EQ(manager.AreAllFragmentsHeld("SCARAB"), c.allHeld);
    // HasAnyFragment looks only at given fragments: with all three found and none given it is
    // false.
    EXPECT_EQ(manager.HasAnyFragment("Scarab"), c.anyGiven);
  }
  // An artifact without fragments is whole and never begun; an unknown one
  // is neither.
  EXPECT_TRUE(manager.AreAllFragmentsGiven("Empty"));
  EXPECT_TRUE(manager.AreAllFragmentsHeld("Empty"));
  EXPECT_FALSE(manager.HasAnyFragment("Empty"));
  // The empty name is treated like any unknown artifact.
  for (const char* unknown : {"Sphinx", ""}) {
    EXPECT_FALSE(manager.AreAllFragmentsGiven(unknown));
    EXPECT_FALSE(manager.AreAllFragmentsHeld(unknown));
    EXPECT_FALSE(manager.HasAnyFragment(unknown));
  }
}

TEST_F(StatsArtifactProgressTest, TheSunDiscOfAtenIsNeverBegunWithoutTheCampaignsDiscs) {
  // The campaign data holds no sun discs yet: owning a disc of another name
  // does not begin it.
  peer.sunDiscs() = {"SunDisc1"};
  for (const char* name : {"SunDiscOfAten", "sundiscofaten"}) EXPECT_FALSE(manager.HasAnyFragment(name));
}

TEST_F(StatsArtifactProgressTest, TheCatalogueAsksTheStartedManager) {
  // Startup makes this manager the one the static AdventureProgressLink queries reach.
  manager.Startup();
  peer.givenFragments() = {"Scarab_fragment_01"};
  EXPECT_TRUE(AdventureProgressLink::HasAnyFragment("Scarab"));
  EXPECT_FALSE(AdventureProgressLink::AreAllFragmentsHeld("Scarab"));
  peer.foundFragments() = {"Scarab_fragment_02", "Scarab_fragment_03"};
  EXPECT_TRUE(AdventureProgressLink::AreAllFragmentsHeld("Scarab"));
}

TEST_F(StatsArtifactProgressTest, AGivenArtifactBringsEveryFragmentOnce) {
  peer.foundFragments() = {"scarab_fragment_02"};
  // The fragment already found, in lower case, stays as it was; the other two are appended in the
  // catalogue's spelling. All three are given in catalogue order, and the artifact is recorded as
  // spelled in the request.
  Give("SCARAB");
  EXPECT_EQ(peer.foundFragments(), (Names{"scarab_fragment_02", "Scarab_fragment_01", "Scarab_fragment_03"}));
  EXPECT_EQ(peer.givenFragments(), (Names{"Scarab_fragment_01", "Scarab_fragment_02", "Scarab_fragment_03"}));
  EXPECT_EQ(peer.givenArtifacts(), (Names{"SCARAB"}));
  // Giving the same artifact again, in another case, adds nothing to any of the three lists.
  Give("Scarab");
  EXPECT_EQ(peer.foundFragments().size(), 3u);
  EXPECT_EQ(peer.givenFragments().size(), 3u);
  EXPECT_EQ(peer.givenArtifacts().size(), 1u);
  EXPECT_TRUE(manager.AreAllFragmentsGiven("Scarab"));
  // An artifact the catalogue does not know is not given.
  Give("Sphinx");
  // The name may also come under the key "Params". "Empty" is given although it has no fragments.
  NamedParams passed;
  passed.Set("Params", std::string("Empty"));
  EventSystem::Get().FireEvent("GiveArtifact", &passed);
  EXPECT_EQ(peer.givenArtifacts(), (Names{"SCARAB", "Empty"}));
}

TEST_F(StatsArtifactProgressTest, AGivenFragmentLeavesTheFoundOnesAndItsLastCompletesTheArtifact) {
  EventRecorder completed({"ArtifactCompleted"});
  std::string announced;
  boost::signals2::scoped_connection reader = EventSystem::Get().RegisterHandler(
      "ArtifactCompleted", [&](const NamedParams& params) { params.Get("ArtifactName", &announced); });
  auto giveFragment = [](const char* key, const char* fragment) {
    NamedParams params;
    params.Set(key, std::string(fragment));
    EventSystem::Get().FireEvent("GiveFragment", &params);
  };
  peer.foundFragments() = {"SCARAB_FRAGMENT_01", "Scarab_fragment_03"};
  // Giving a fragment removes its found entry, even one spelled in capitals, and records the
  // fragment as given and as the last given.
  giveFragment("Name", "Scarab_fragment_01");
  EXPECT_EQ(peer.foundFragments(), (Names{"Scarab_fragment_03"}));
  EXPECT_EQ(peer.givenFragments(), (Names{"Scarab_fragment_01"}));
  EXPECT_EQ(peer.lastGivenFragment(), "Scarab_fragment_01");
  // Given again: no list changes, the last given stays.
  peer.lastGivenFragment() = "";
  giveFragment("Name", "scarab_fragment_01");
  EXPECT_EQ(peer.givenFragments().size(), 1u);
  EXPECT_EQ(peer.lastGivenFragment(), "");
  // A fragment the catalogue does not know is not given.
  giveFragment("Name", "Sphinx_fragment_01");
  EXPECT_EQ(peer.givenFragments().size(), 1u);
  EXPECT_TRUE(completed.heard.empty());
  // The "Params" key works for fragments as well.
  giveFragment("Params", "Scarab_fragment_02");
  // The third fragment completes the artifact. ArtifactCompleted carries the catalogue's spelling
  // "Scarab", and the found list is left empty.
  giveFragment("Name", "Scarab_fragment_03");
  EXPECT_EQ(completed.heard.size(), 1u);
  EXPECT_EQ(announced, "Scarab");
  EXPECT_EQ(peer.lastCompletedArtifact(), "Scarab");
  EXPECT_TRUE(peer.foundFragments().empty());
  // The last fragment given again announces the whole artifact again.
  giveFragment("Name", "Scarab_fragment_03");
  EXPECT_EQ(completed.heard.size(), 2u);
}

}  // namespace
}  // namespace tesk
