// A level of the adventure counts its map as played, so that freeplay opens
// that map's levels: the scenes that record played maps name the map by its
// folder, the name freeplay's list asks the statistics about
// (AdventureProgressLink::HasPlayedMap with the level's map path). The real
// map maker loads the sample maps, whose display names ("Ember Vale") are
// not their folders; freeplay's own behaviour records nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigns/tests/SampleLevelTest.h"
#include "game/scenes/GameCampaignBehavior.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/Scene.h"
#include "game/stats/StatsManager.h"

namespace tesk::scenetests {
namespace {

class PlayedMap : public SampleLevelTest {
 protected:
  PlayedMap()
      : SampleLevelTest({"maps/vale", "maps/ValeCentipede", "levels/Classic", "levels/Centipede"},
                        {"Classic", "Centipede"}) {
    PutFromSourceData("Ranks.txt");
    stats.Startup();
  }

  StatsManager stats;
};

TEST_F(PlayedMap, AnAdventureLevelOpensItsMapForFreeplay) {
  if (!Built()) GTEST_SKIP() << "the sample data is not built";
  struct Case {
    const char* mode;
    const char* mapFolder;
    bool adventure;
    bool opened;
  };
  const Case cases[] = {
      {"Classic", "maps/vale", false, false},  // freeplay itself records nothing
      {"Classic", "maps/vale", true, true},
      {"Centipede", "maps/ValeCentipede", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.adventure ? " in the adventure" : " in freeplay"));
    std::unique_ptr<LevelData> level =
        LevelData::CreateForMode(TeskPath("GameDataPath", "levels"), c.mode, "Vale01.lvl", false, "");
    ASSERT_TRUE(level);
    const std::string folder = level->GetMapPath().GetRelativePath();
    EXPECT_EQ(folder, c.mapFolder);
    AdventureGameCampaignBehavior adventure;
    GameCampaignBehavior freeplay("Freeplay");
    adventure.SetDifficulty("Medium");
    freeplay.SetDifficulty("Medium");
    std::unique_ptr<Scene> scene(level->CreateScene(c.adventure ? adventure : freeplay));
    ASSERT_TRUE(scene);
    scene->Load(*level);
    ASSERT_TRUE(scene->GetMap());
    // The map's own name is no folder: only the folder opens freeplay.
    EXPECT_NE(scene->GetMap()->GetName(), folder);
    EXPECT_EQ(AdventureProgressLink::HasPlayedMap(folder), c.opened);
    scene.reset();
  }
}

}  // namespace
}  // namespace tesk::scenetests
