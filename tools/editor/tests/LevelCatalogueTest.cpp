// What the editor and the game page list: the lower-case level tree of a
// raw data folder, the map folders, and the game page's levels with the
// "Load" arguments made from each item's own path.
#include "tools/editor/LevelCatalogue.h"

#include <gtest/gtest.h>

#include "engine/files/PlatformFileSystem.h"
#include "tools/editor/GamePageLevels.h"
#include "tools/editor/tests/EditorTestFiles.h"

namespace tesk {
bool operator==(const LevelFolder& a, const LevelFolder& b) { return a.name == b.name && a.levels == b.levels; }
}  // namespace tesk

namespace tesk::editortests {
namespace {

TEST(LevelCatalogue, TreeListsFoldersAndLevelsInLowerCase) {
  EditorFiles files;
  files.WriteRaw("levels/Classic/Vale02.lvl", "");
  files.WriteRaw("levels/Classic/Vale01.lvl", "");
  files.WriteRaw("levels/Classic/Shout.LVL", "");  // capitals: not listed
  files.WriteRaw("levels/Classic/notes.txt", "");
  files.WriteRaw("levels/Puzzle/P1.lvl", "");
  std::filesystem::create_directories(files.Raw() / "levels/Empty");
  files.WriteRaw("levels/stray.lvl", "");  // not in a folder: no entry
  files.Mount();

  const std::vector<LevelFolder> expected = {
      {"classic", {"vale01", "vale02"}}, {"empty", {}}, {"puzzle", {"p1"}}};
  EXPECT_EQ(ListLevelTree(), expected);

  // The lower-case path an entry opens finds the file.
  const TeskPath path = LevelFilePath("classic", "vale01");
  EXPECT_EQ(path.GetRootAlias(), "RawGameDataPath");
  EXPECT_EQ(path.GetRelativePath(), "levels/classic/vale01.lvl");
  EXPECT_TRUE(files.FileSystem().DoesFileExist(path));
  EXPECT_EQ(LevelFilePath("/classic", "/vale01").GetRelativePath(), "levels/classic/vale01.lvl");
}

// A level file or folder made while the game runs is in the next listing
// (a new editor window shows it) without a restart.
TEST(LevelCatalogue, LevelsAndFoldersAddedSinceTheLastListingAreListed) {
  EditorFiles files;
  files.WriteRaw("levels/Classic/Vale01.lvl", "");
  files.WriteRaw("maps/vale/path.trk", "");
  files.WriteRaw("maps/vale/BACK_01.png", "");
  files.Mount();
  ASSERT_EQ(ListLevelTree(), (std::vector<LevelFolder>{{"classic", {"vale01"}}}));
  ASSERT_EQ(ListMapFolders(), std::vector<std::string>{"maps/vale"});

  files.WriteRaw("levels/Classic/Vale04.lvl", "");
  files.WriteRaw("levels/Nile/Nile01.lvl", "");
  files.WriteRaw("maps/nile/path.trk", "");
  files.WriteRaw("maps/nile/BACK_01.jpg", "");
  const std::vector<LevelFolder> expected = {{"classic", {"vale01", "vale04"}}, {"nile", {"nile01"}}};
  EXPECT_EQ(ListLevelTree(), expected);
  EXPECT_EQ(ListMapFolders(), (std::vector<std::string>{"maps/nile", "maps/vale"}));
  EXPECT_TRUE(files.FileSystem().DoesFileExist(LevelFilePath("nile", "nile01")));
}

TEST(LevelCatalogue, NoRawDataListsNothing) {
  EditorFiles files;
  std::filesystem::remove_all(files.Raw());
  files.Mount();
  EXPECT_TRUE(ListLevelTree().empty());
  EXPECT_TRUE(ListMapFolders().empty());
}

// A map is a folder with a track file and the map's picture in any of the
// formats the game loads; a folder of other track files (the puzzle queue's
// under "ui") or with a picture alone is none.
TEST(LevelCatalogue, MapsAreTheFoldersWithATrackAndTheMapsPicture) {
  EditorFiles files;
  files.WriteRaw("maps/vale/path.trk", "");
  files.WriteRaw("maps/vale/alt.TRK", "");
  files.WriteRaw("maps/vale/BACK_01.png", "");
  files.WriteRaw("maps/dune/path.trk", "");
  files.WriteRaw("maps/dune/back_01.TGA", "");
  files.WriteRaw("maps/cooked/path.trk", "");
  files.WriteRaw("maps/cooked/BACK_01.dds", "");
  files.WriteRaw("maps/Campaign/Main/path.trk", "");
  files.WriteRaw("maps/Campaign/Main/BACK_01.jpg", "");
  files.WriteRaw("maps/empty/BACK_01.png", "");          // no track
  files.WriteRaw("ui/puzzle_queue.trk", "");             // no picture
  files.WriteRaw("maps/masks/path.trk", "");
  files.WriteRaw("maps/masks/BACK_01_fgmask.png", "");   // a mask is not the picture
  files.WriteRaw("maps/thumb/path.trk", "");
  files.WriteRaw("maps/thumb/thumb_back_01.jpg", "");
  files.Mount();
  EXPECT_EQ(ListMapFolders(),
            (std::vector<std::string>{"maps/Campaign/Main", "maps/cooked", "maps/dune", "maps/vale", "maps/vale"}));
}

TEST(GamePageLevels, EachItemKeepsItsPathAndPlayLoadsThatLevel) {
  EditorFiles files;
  files.WriteData("levels/classic/Level01.lvl", "");
  files.WriteData("levels/puzzle/P1.LVL", "");
  files.WriteData("extra/classic/Level01.lvl", "");  // same text, another file
  files.WriteData("levels/a/b/deep.lvl", "");
  files.Mount();

  const std::vector<GamePageLevel> levels = ListGamePageLevels();
  struct Want {
    const char* path;
    const char* text;
    const char* load;  // null: refused
  };
  const Want wants[] = {
      {"extra/classic/Level01.lvl", "classic/Level01.lvl", nullptr},
      {"levels/a/b/deep.lvl", "b/deep.lvl", nullptr},
      {"levels/classic/Level01.lvl", "classic/Level01.lvl", "Level01 classic hard"},
      {"levels/puzzle/P1.LVL", "puzzle/P1.LVL", "P1 puzzle hard"},
  };
  ASSERT_EQ(levels.size(), std::size(wants));
  for (std::size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(wants[i].path);
    EXPECT_EQ(levels[i].path.GetRelativePath(), wants[i].path);
    EXPECT_EQ(levels[i].text, wants[i].text);
    std::string why;
    const std::optional<std::string> load = MakeLoadArguments(levels[i], "hard", &why);
    if (wants[i].load) {
      EXPECT_EQ(load, std::optional<std::string>(wants[i].load));
    } else {
      EXPECT_FALSE(load.has_value());
      EXPECT_NE(why.find(wants[i].path), std::string::npos) << why;
    }
  }
}

}  // namespace
}  // namespace tesk::editortests
