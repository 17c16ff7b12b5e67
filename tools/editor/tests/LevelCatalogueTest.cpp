// What the editor and the game page list: the lower-case level tree of a
// raw data folder, the track folders, and the game page's levels with the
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
  files.WriteRaw("levels/Classic/path.trk", "");
  files.Mount();
  ASSERT_EQ(ListLevelTree(), (std::vector<LevelFolder>{{"classic", {"vale01"}}}));
  ASSERT_EQ(ListTrackFolders().size(), 1u);

  files.WriteRaw("levels/Classic/Vale04.lvl", "");
  files.WriteRaw("levels/Nile/Nile01.lvl", "");
  files.WriteRaw("levels/Nile/path.trk", "");
  const std::vector<LevelFolder> expected = {{"classic", {"vale01", "vale04"}}, {"nile", {"nile01"}}};
  EXPECT_EQ(ListLevelTree(), expected);
  EXPECT_EQ(ListTrackFolders().size(), 2u);
  EXPECT_TRUE(files.FileSystem().DoesFileExist(LevelFilePath("nile", "nile01")));
}

TEST(LevelCatalogue, NoRawDataListsNothing) {
  EditorFiles files;
  std::filesystem::remove_all(files.Raw());
  files.Mount();
  EXPECT_TRUE(ListLevelTree().empty());
  EXPECT_TRUE(ListTrackFolders().empty());
}

TEST(LevelCatalogue, TrackFoldersOncePerTrackFileAnyCase) {
  EditorFiles files;
  files.WriteRaw("maps/vale/path.trk", "");
  files.WriteRaw("maps/vale/alt.TRK", "");
  files.WriteRaw("maps/dune/path.trk", "");
  files.WriteRaw("maps/empty/back.png", "");
  files.Mount();
  EXPECT_EQ(ListTrackFolders(), (std::vector<std::string>{"maps/dune", "maps/vale", "maps/vale"}));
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
