// Where the platform file system finds the game and what it mounts, in
// which order.

#include <gtest/gtest.h>

#include <cctype>

#include "engine/core/EventSystem.h"
#include "engine/core/console/GameVarManager.h"
#include "engine/files/PackWriter.h"
#include "platform/win32/tests/files/FileTestSupport.h"

namespace tesk::filetests {
namespace {

// Builds a pack from name-to-bytes pairs and writes it, making its folders first; a failed ASSERT
// inside this void helper returns only from the helper, and the calling test continues.
void WritePack(const std::string& path, const std::map<std::string, std::string>& files) {
  PackWriter writer;
  for (const auto& [name, bytes] : files) writer.AddFile(name, bytes);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::string why;
  ASSERT_TRUE(writer.WriteToFile(path, &why)) << why;
}

class MountFixture : public ::testing::Test {
 protected:
  // temp is declared before home, so it is already built when home is set to its "xdg" folder; the
  // user data checks expect their folders under that path.
  MountFixture() : home(temp / "xdg") {
    fs.executableFolder = temp / "install/game";
    fs.currentFolder = temp / "cwd";
    std::filesystem::create_directories(fs.executableFolder);
    std::filesystem::create_directories(fs.currentFolder);
  }
  // Game gives a path inside the executable folder; Read goes through the GameDataPath alias, so
  // it sees whichever mount wins.
  std::string Game(const std::string& relative) { return fs.executableFolder + "/" + relative; }
  std::string Read(const std::string& relative) {
    return ReadThrough(TeskPath("GameDataPath", relative));
  }
  std::size_t TreeCount(const std::string& alias) {
    const auto* trees = fs.GetTreesForAlias(TeskPath(alias, ""));
    // An alias with no trees gives a null list, counted here as zero.
    return trees ? trees->size() : 0;
  }

  TempFolder temp;
  ScopedDataHome home;
  TestFileSystem fs;
};

TEST_F(MountFixture, ExecutableFolderHoldingDataIsTheGameFolder) {
  // Both folders hold data, and the executable folder is chosen.
  WriteNative(Game("data/Default.cfg"), "from data");
  WriteNative(fs.currentFolder + "/data/Default.cfg", "from cwd");
  fs.Startup();
  EXPECT_EQ(fs.FindGamePath(), fs.executableFolder);
  EXPECT_EQ(fs.GetTreesForAlias(TeskPath("GamePath", ""))->front()->GetRootPath(),
            fs.executableFolder);
  EXPECT_EQ(Read("Default.cfg"), "from data");
}

TEST_F(MountFixture, DataPackAloneMakesTheGameFolder) {
  // A data.npk with no data folder is enough for the executable folder to be the game folder, and
  // it is the only GameDataPath tree.
  WritePack(Game("data.npk"), {{"Default.cfg", "from pack"}});
  fs.Startup();
  EXPECT_EQ(fs.FindGamePath(), fs.executableFolder);
  EXPECT_EQ(TreeCount("GameDataPath"), 1u);
  EXPECT_EQ(Read("Default.cfg"), "from pack");
}

TEST_F(MountFixture, WithoutDataTheCurrentFolderIsTheGameFolder) {
  // Only the current folder holds data, so it becomes the game folder.
  WriteNative(fs.currentFolder + "/data/Default.cfg", "from cwd");
  fs.Startup();
  EXPECT_EQ(fs.FindGamePath(), fs.currentFolder);
  EXPECT_EQ(Read("Default.cfg"), "from cwd");
}

TEST_F(MountFixture, LaterMountsOverrideEarlierOnes) {
  WriteNative(Game("data/a.txt"), "loose");
  WriteNative(Game("data/b.txt"), "loose");
  WriteNative(Game("data/c.txt"), "loose");
  WriteNative(Game("data/d.txt"), "loose");
  WritePack(Game("aa.npk"), {{"a.txt", "aa"}, {"b.txt", "aa"}, {"c.txt", "aa"}, {"d.txt", "aa"}});
  WritePack(Game("zz.npk"), {{"b.txt", "zz"}, {"c.txt", "zz"}, {"d.txt", "zz"}});
  // Patch.NPK is not among the six trees counted below, so a.txt reads "aa" and not "Patch".
  WritePack(Game("Patch.NPK"), {{"a.txt", "Patch"}, {"b.txt", "Patch"}, {"c.txt", "Patch"}});
  WriteNative(Game("Locales/English/c.txt"), "language");
  WriteNative(Game("Locales/English/d.txt"), "language");
  WritePack(Game("data/Locales/English_fixes.npk"), {{"d.txt", "fixes"}});
  // French.npk is not mounted for the English game, so d.txt and e.txt never read "French".
  WritePack(Game("data/Locales/French.npk"), {{"d.txt", "French"}, {"e.txt", "French"}});
  WritePack(Game("data/Locales/English.npk"), {{"e.txt", "English"}});
  fs.Startup();
  // Trace with later mounts winning: a: aa over the data folder; b: zz over aa; c: the language
  // folder over zz; d: English_fixes over the language folder; e: only English.npk holds it.
  EXPECT_EQ(Read("a.txt"), "aa");
  EXPECT_EQ(Read("b.txt"), "zz");
  EXPECT_EQ(Read("c.txt"), "language");
  EXPECT_EQ(Read("d.txt"), "fixes");
  EXPECT_EQ(Read("e.txt"), "English");
  // data folder, aa, zz, language folder, English, English_fixes.
  EXPECT_EQ(TreeCount("GameDataPath"), 6u);
}

TEST_F(MountFixture, FoldersSpelledInOtherCaseOnDiskAreMounted) {
  // Data, LOCALES/english, Data/locales and rawdata each differ in case from the names the other
  // tests use, and all are still found.
  WriteNative(Game("Data/a.txt"), "data");
  WriteNative(Game("Data/b.txt"), "data");
  WriteNative(Game("LOCALES/english/b.txt"), "language");
  WritePack(Game("Data/locales/English.npk"), {{"c.txt", "pack"}});
  std::filesystem::create_directories(temp / "install/rawdata");
  fs.Startup();
  EXPECT_EQ(fs.FindGamePath(), fs.executableFolder);
  EXPECT_EQ(Read("a.txt"), "data");
  EXPECT_EQ(Read("b.txt"), "language");
  EXPECT_EQ(Read("c.txt"), "pack");
  const auto* raw = fs.GetTreesForAlias(TeskPath("RawGameDataPath", ""));
  ASSERT_NE(raw, nullptr);
  ASSERT_EQ(raw->size(), 1u);
  EXPECT_EQ(raw->front()->GetRootPath(), temp / "install/rawdata");
}

TEST_F(MountFixture, RawDataBesideTheGameFolderIsWritable) {
  WriteNative(Game("data/x"), "");
  fs.Startup();
  // Without a RawData folder next to the game folder there is no RawGameDataPath tree.
  EXPECT_EQ(TreeCount("RawGameDataPath"), 0u);

  // A second file system, started after RawData exists, mounts it as the one writable
  // RawGameDataPath tree.
  std::filesystem::create_directories(temp / "install/RawData");
  TestFileSystem second;
  second.executableFolder = fs.executableFolder;
  second.currentFolder = fs.currentFolder;
  second.Startup();
  const auto* raw = second.GetTreesForAlias(TeskPath("RawGameDataPath", ""));
  ASSERT_NE(raw, nullptr);
  ASSERT_EQ(raw->size(), 1u);
  EXPECT_TRUE(raw->front()->IsWritable());
  EXPECT_EQ(raw->front()->GetRootPath(), temp / "install/RawData");
}

TEST_F(MountFixture, UserDataFoldersAreMadeUnderCompanyAndApplication) {
  WriteNative(Game("data/x"), "");
  fs.Startup();
  // The user folder is made below the data home, first a company folder and then the application
  // folder, with Logs and Profiles created inside it.
  const std::string user = temp / "xdg/Hollowmere/Zemti Test";
  EXPECT_EQ(fs.GetUserDataFolder(), user);
  EXPECT_TRUE(std::filesystem::is_directory(user + "/Logs"));
  EXPECT_TRUE(std::filesystem::is_directory(user + "/Profiles"));
  EXPECT_EQ(fs.GetRealPath(TeskPath("ProfileDataPath", "Kim.prf")), user + "/Profiles/Kim.prf");
  EXPECT_EQ(fs.GetRealPath(TeskPath("Logs", "application.log")), user + "/Logs/application.log");

  TestFileSystem noCompany;
  noCompany.executableFolder = fs.executableFolder;
  // With an empty company the application folder sits directly under the data home.
  noCompany.company = "";
  noCompany.Startup();
  EXPECT_EQ(noCompany.GetUserDataFolder(), temp / "xdg/Zemti Test");
}

TEST_F(MountFixture, SavedVariablesAreWrittenWhereTheyAreRead) {
  WriteNative(Game("data/x"), "");
  const std::string user = temp / "xdg/Hollowmere/Zemti Test";
  fs.Startup();
  // With no saved variables file yet, the default name GameVars.txt is used.
  EXPECT_EQ(GameVarManager::GetSavedVariablesFile(), user + "/GameVars.txt");
  // A file spelled in lower case already exists, and a later startup reads and writes that one
  // instead of making a second file.
  WriteNative(user + "/gamevars.txt", "old");
  TestFileSystem again;
  again.executableFolder = fs.executableFolder;
  again.Startup();
  EXPECT_EQ(GameVarManager::GetSavedVariablesFile(), user + "/gamevars.txt");
}

TEST_F(MountFixture, MountingTheSameGameFolderAgainMountsNothing) {
  WriteNative(Game("data/x"), "");
  fs.Startup();
  FileTree* before = fs.GetTreesForAlias(TeskPath("GamePath", ""))->front();
  // Mounting the same game folder again leaves one GamePath tree, and it is the same object as
  // before.
  fs.MountGamePath();
  ASSERT_EQ(TreeCount("GamePath"), 1u);
  EXPECT_EQ(fs.GetTreesForAlias(TeskPath("GamePath", ""))->front(), before);

  // The same folder spelled in other case (as the current folder, since
  // that spelling holds no data here) is the same game folder.
  std::string upper = fs.executableFolder;
  // The cast to unsigned char keeps std::toupper defined for bytes above 127.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  fs.currentFolder = upper;
  // The executable folder is moved to a place with no data, so the search falls to the current
  // folder, which is the upper-case spelling.
  fs.executableFolder = temp / "elsewhere";
  EXPECT_EQ(fs.MountGamePath(), upper);
  ASSERT_EQ(TreeCount("GamePath"), 1u);
  EXPECT_EQ(fs.GetTreesForAlias(TeskPath("GamePath", ""))->front(), before);
}

TEST_F(MountFixture, StartupCompleteIsFiredBeforeGameDataIsMounted) {
  WriteNative(Game("data/Default.cfg"), "x");
  bool fired = false;
  // Starting at 99 keeps a handler that never runs from passing the zero check.
  std::size_t gameDataTrees = 99;
  // The scoped connection unregisters the handler when the test ends.
  boost::signals2::scoped_connection connection =
      EventSystem::Get().RegisterHandler("FileSystemStartupComplete", [&](const NamedParams&) {
        fired = true;
        gameDataTrees = TreeCount("GameDataPath");
        EXPECT_EQ(TreeCount("GamePath"), 1u);
      });
  fs.Startup();
  EXPECT_TRUE(fired);
  // When the event fires, GamePath is mounted but GameDataPath has no trees yet.
  EXPECT_EQ(gameDataTrees, 0u);
}

}  // namespace
}  // namespace tesk::filetests
