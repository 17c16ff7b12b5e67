// The virtual file system and its folder trees.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/core/SafeWrite.h"
#include "engine/core/StringHelpers.h"
#include "engine/files/FStreamTeskFile.h"
#include "engine/files/TeskFile.h"
#include "platform/win32/files/Win32DirectoryTree.h"
#include "platform/win32/tests/files/FileTestSupport.h"

namespace tesk::filetests {
namespace {

// Joins each path as alias, colon and relative path, in the set's own order, so every expected
// vector in these tests must be written in the order TeskPath sorts; for example, "A.NPK" sorts
// before "b.npk".
std::vector<std::string> Names(const std::set<TeskPath>& paths) {
  std::vector<std::string> names;
  for (const TeskPath& p : paths) names.push_back(p.GetRootAlias() + ":" + p.GetRelativePath());
  return names;
}

// Two trees under one alias hold the same name, and the tree added later is the one read. After
// all trees of the alias are removed, reads and listings find nothing.
TEST(FileSystemTest, NewestTreeOfAnAliasAnswersFirst) {
  TempFolder temp;
  WriteNative(temp / "one/a/b.txt", "one");
  WriteNative(temp / "two/a/b.txt", "two");
  TestFileSystem fs;
  fs.AddDirectoryTree("GameDataPath", temp / "one", false);
  fs.AddDirectoryTree("GameDataPath", temp / "two", false);
  // Reads "two", so the second AddDirectoryTree for an alias is asked before the first.
  EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", "a/b.txt")), "two");

  fs.RemoveTreesForAlias("GameDataPath");
  // The capture starts after the removal, so only the missing read and the listing below can add
  // lines, and the log stays empty for both.
  LogCapture log;
  EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", "a/b.txt")), "<missing>");
  EXPECT_TRUE(fs.GetFileList(TeskPath("GameDataPath", "a"), ".*", false, kListFiles).empty());
  EXPECT_TRUE(log.Lines().empty());
}

// A tree under the empty alias is asked before the alias's own tree and gets the relative path as
// given, so UserDataPath:x.txt resolves to any/x.txt.
TEST(FileSystemTest, EmptyAliasTreesAreAskedFirstWithThePathUnchanged) {
  TempFolder temp;
  WriteNative(temp / "any/x.txt", "any");
  WriteNative(temp / "own/x.txt", "own");
  TestFileSystem fs;
  fs.AddDirectoryTree("", temp / "any", false);
  fs.AddDirectoryTree("UserDataPath", temp / "own", true);
  TeskFileText file(TeskPath("UserDataPath", "x.txt"), kOpenRead);
  ASSERT_TRUE(file.IsOpen());
  // The opened file reports the alias that was requested, not the empty alias of the tree that
  // served it.
  EXPECT_EQ(file.GetPath().GetRootAlias(), "UserDataPath");
  std::string text;
  ASSERT_TRUE(file.ReadAll(text));
  EXPECT_EQ(text, "any");
}

TEST(FileSystemTest, ListingAnUnmountedAliasLogs) {
  TestFileSystem fs;
  LogCapture log;
  // With no tree for the alias there is no base folder, so the listing is empty and the
  // empty-base-path message is logged.
  EXPECT_TRUE(fs.GetFileList(TeskPath("Nowhere", ""), ".*", true, kListBoth).empty());
  EXPECT_TRUE(log.Contains("Could not GetFileList on empty base path"));
}

TEST(FileSystemTest, PatternsMatchWholeNamesWithCaseAsWritten) {
  TempFolder temp;
  // Thumbs.db is written here but appears in no expected listing, not even for ".*".
  for (const char* name : {"A.NPK", "b.npk", "Thumbs.db", "c.npk.bak", "sub/deep/d.npk"}) {
    WriteNative(temp / (std::string("g/") + name), "x");
  }
  TestFileSystem fs;
  fs.AddDirectoryTree("GamePath", temp / "g", false);
  struct Case {
    const char* pattern;
    bool recursive;
    int kind;
    std::vector<std::string> expected;
  };
  // For example, ".*\\.npk", non-recursive, gives only b.npk: A.NPK fails on case, c.npk.bak fails
  // because the pattern must cover the whole name, and sub/deep/d.npk needs recursion.
  const std::vector<Case> cases = {
      {".*\\.npk", false, kListFiles, {"GamePath:b.npk"}},
      {"(?i:.*\\.npk)", false, kListFiles, {"GamePath:A.NPK", "GamePath:b.npk"}},
      {".*", false, kListFiles, {"GamePath:A.NPK", "GamePath:b.npk", "GamePath:c.npk.bak"}},
      {".*\\.npk", true, kListFiles, {"GamePath:b.npk", "GamePath:sub/deep/d.npk"}},
      {".*", true, kListFolders, {"GamePath:sub", "GamePath:sub/deep"}},
  };
  for (const Case& c : cases) {
    // Streaming the pattern after the check names the case that failed.
    EXPECT_EQ(Names(fs.GetFileList(TeskPath("GamePath", ""), c.pattern, c.recursive, c.kind)),
              c.expected)
        << c.pattern;
  }
  LogCapture log;
  // A pattern that does not compile gives an empty set instead of an exception, and the logged
  // line quotes the pattern.
  EXPECT_TRUE(fs.GetFileList(TeskPath("GamePath", ""), "(unclosed", false, kListFiles).empty());
  EXPECT_TRUE(log.Contains("(unclosed"));
}

TEST(FileSystemTest, WritingMakesTheMissingFolderOnlyUnderAWritableAlias) {
  TempFolder temp;
  TestFileSystem fs;
  fs.AddDirectoryTree("UserDataPath", temp / "user", true);
  fs.AddDirectoryTree("GameDataPath", temp / "game", false);
  {
    // Closing the braces ends the file before the native read, so the text is written out by then.
    // The folders new and deeper do not exist beforehand and are made because the alias is
    // writable.
    TeskFileText out(TeskPath("UserDataPath", "new/deeper/file.txt"), kOpenWrite);
    ASSERT_TRUE(out.IsOpen());
    // The native read shows that LineEnd() arrives on disk as a single "\n".
    out.GetStream() << "hi" << TeskFile::LineEnd();
  }
  EXPECT_EQ(ReadNative(temp / "user/new/deeper/file.txt"), "hi\n");

  LogCapture log;
  TeskFileText refused(TeskPath("GameDataPath", "new/file.txt"), kOpenWrite);
  EXPECT_FALSE(refused.IsOpen());
  // The log shows the path as alias, colon, then the relative folder with a leading slash.
  EXPECT_TRUE(log.Contains(
      "While trying to make directory 'GameDataPath:/new', could not find writable file tree."));
  // The refused write made no part of the folder either.
  EXPECT_FALSE(std::filesystem::exists(temp / "game/new"));
  EXPECT_FALSE(fs.RemoveFile(TeskPath("GameDataPath", "x")));
  EXPECT_TRUE(log.Contains("While trying to remove file 'GameDataPath:/x', could not find writable file tree."));
}

// The writable tree supplies the real path even though the read-only tree was added later. For
// reading, by contrast, the later tree is asked first. An alias with no tree gives "".
TEST(FileSystemTest, RealPathUsesTheWritableTree) {
  TempFolder temp;
  TestFileSystem fs;
  fs.AddDirectoryTree("UserDataPath", temp / "user", true);
  fs.AddDirectoryTree("UserDataPath", temp / "readonly", false);
  EXPECT_EQ(fs.GetRealPath(TeskPath("UserDataPath", "")), temp / "user");
  EXPECT_EQ(fs.GetRealPath(TeskPath("UserDataPath", "a/b.txt")), temp / "user/a/b.txt");
  EXPECT_EQ(fs.GetRealPath(TeskPath("GameDataPath", "a")), "");
}

// Existing components match regardless of case and come back in their on-disk spelling. Any path
// that climbs above the root, or starts with a slash under a rooted tree, gives "".
TEST(FileSystemTest, RealPathFindsExistingNamesIgnoringCaseAndStaysInsideTheRoot) {
  TempFolder temp;
  WriteNative(temp / "user/Profiles/Kim.prf", "kim");
  TestFileSystem fs;
  fs.AddDirectoryTree("UserDataPath", temp / "user", true);
  fs.AddDirectoryTree("AbsolutePath", "", true);
  struct Case {
    TeskPath path;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {TeskPath("UserDataPath", "profiles/KIM.PRF"), temp / "user/Profiles/Kim.prf"},
      {TeskPath("UserDataPath", "PROFILES/new/Sam.prf"), temp / "user/Profiles/new/Sam.prf"},
      {TeskPath("UserDataPath", "../outside.txt"), ""},
      {TeskPath("UserDataPath", "profiles/../../outside.txt"), ""},
      {TeskPath("UserDataPath", "/etc/passwd"), ""},
      {TeskPath("AbsolutePath", NormalizePath(temp / "user/Profiles/Kim.prf")),
       temp / "user/Profiles/Kim.prf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fs.GetRealPath(c.path), c.expected) << c.path.ToString();
  }
}

// The prefix is matched as plain text, not as a pattern, and is case-sensitive. The extension must
// end the name, and the results are bare names.
TEST(FileSystemTest, MatchingFileNamesTakeThePrefixLiterally) {
  TempFolder temp;
  for (const char* name : {"Default.cfg", "Default.cfg.bak", "dev.cfg", "De(1).cfg", "Deep.txt"}) {
    WriteNative(temp / (std::string("data/") + name), "x");
  }
  TestFileSystem fs;
  fs.AddDirectoryTree("GameDataPath", temp / "data", false);
  const TeskPath folder("GameDataPath", "");
  // dev.cfg fails on case, Default.cfg.bak and Deep.txt fail on extension, and De(1).cfg comes
  // first in byte order.
  EXPECT_EQ(fs.GetMatchingFileNames("De", "cfg", folder),
            (std::vector<std::string>{"De(1).cfg", "Default.cfg"}));
  EXPECT_EQ(fs.GetMatchingFileNames("De(", "cfg", folder), (std::vector<std::string>{"De(1).cfg"}));
  // The dot here matches only a literal dot, and no file starts with "D.".
  EXPECT_TRUE(fs.GetMatchingFileNames("D.", "cfg", folder).empty());
  // An unmatched bracket matches nothing and gives an empty result, with no error.
  EXPECT_TRUE(fs.GetMatchingFileNames("[", "cfg", folder).empty());
  EXPECT_TRUE(fs.GetMatchingFileNames("De", "cfg", TeskPath("Nowhere", "")).empty());
}

// A copy of the game without the lock of its user folder writes, removes
// and makes nothing there through the file system either.
TEST(FileSystemTest, NothingIsWrittenOrRemovedThroughARefusedTree) {
  TempFolder temp;
  WriteNative(temp / "user/Logs/textures.txt", "the running copy's");
  TestFileSystem fs;
  fs.AddDirectoryTree("Logs", temp / "user/Logs", true);
  // From here until the later call with an empty folder, every write below temp/user is refused,
  // and the mounted Logs tree lies inside that folder.
  RefuseWritesUnder(temp / "user", "no lock");
  {
    // Even an open with truncation fails, so the existing text is not emptied, as the native read
    // after the refusal is lifted confirms.
    TeskFileText file(TeskPath("Logs", "textures.txt"), kOpenWrite | kOpenTruncate);
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_FALSE(fs.RemoveFile(TeskPath("Logs", "textures.txt")));
  EXPECT_FALSE(fs.MakeDirectory(TeskPath("Logs", "more")));
  RefuseWritesUnder({}, "");
  EXPECT_EQ(ReadNative(temp / "user/Logs/textures.txt"), "the running copy's");
  EXPECT_FALSE(std::filesystem::exists(temp / "user/Logs/more"));
  // Once the refusal is lifted the same removal succeeds, so the earlier failures came from the
  // refusal and not from the file.
  EXPECT_TRUE(fs.RemoveFile(TeskPath("Logs", "textures.txt")));
}

TEST(DirectoryTreeTest, NamesResolveIgnoringCaseComponentByComponent) {
  TempFolder temp;
  WriteNative(temp / "data/Levels/Adventure/A.lvl", "level");
  TestFileSystem fs;
  fs.AddDirectoryTree("GameDataPath", temp / "data", false);
  // All three spellings reach the one file because each component is matched separately and
  // regardless of case.
  for (const char* name : {"Levels/Adventure/A.lvl", "levels/adventure/a.LVL", "LEVELS/ADVENTURE/A.LVL"}) {
    EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", name)), "level") << name;
    EXPECT_TRUE(fs.DoesFileExist(TeskPath("GameDataPath", name))) << name;
  }
  EXPECT_TRUE(fs.DoesDirectoryExist(TeskPath("GameDataPath", "LEVELS/adventure")));
  // The name resolves to a folder, and a folder does not count as a file.
  EXPECT_FALSE(fs.DoesFileExist(TeskPath("GameDataPath", "levels/adventure")));
  // The listed folder keeps the requested spelling, while the part found below it keeps the disk's
  // spelling, as in levels/Adventure/A.lvl.
  EXPECT_EQ(Names(fs.GetFileList(TeskPath("GameDataPath", "levels"), ".*", true, kListFiles)),
            (std::vector<std::string>{"GameDataPath:levels/Adventure/A.lvl"}));
}

TEST(DirectoryTreeTest, WritingAnExistingNameInOtherCaseReplacesThatFile) {
  TempFolder temp;
  WriteNative(temp / "user/Settings/GameVars.txt", "old");
  TestFileSystem fs;
  fs.AddDirectoryTree("UserDataPath", temp / "user", true);
  {
    // The existing Settings/GameVars.txt is reused instead of making a second settings folder
    // beside it.
    TeskFileText out(TeskPath("UserDataPath", "settings/gamevars.txt"), kOpenWrite);
    ASSERT_TRUE(out.IsOpen());
    out.GetStream() << "new";
  }
  EXPECT_EQ(ReadNative(temp / "user/Settings/GameVars.txt"), "new");
  EXPECT_FALSE(std::filesystem::exists(temp / "user/settings"));
}

TEST(DirectoryTreeTest, NamesLeavingTheRootAreRefused) {
  TempFolder temp;
  WriteNative(temp / "secret.txt", "secret");
  WriteNative(temp / "root/inside.txt", "inside");
  TestFileSystem fs;
  fs.AddDirectoryTree("UserDataPath", temp / "root", true);
  // Dropping the leading slash and adding "/" back gives a full native path used as a name under
  // the rooted tree.
  const std::string outsideAbsolute = (temp / "secret.txt").substr(1);
  // The names cover forward and back slashes, a climb hidden behind a folder, an absolute path and
  // a bare "..".
  for (std::string name : {std::string("../secret.txt"), std::string("a/../../secret.txt"),
                           std::string("..\\secret.txt"), std::string("/") + outsideAbsolute,
                           std::string("\\..\\secret.txt"), std::string("..")}) {
    const TeskPath path("UserDataPath", name);
    EXPECT_FALSE(fs.DoesFileExist(path)) << name;
    EXPECT_EQ(ReadThrough(path), "<missing>") << name;
    {
      TeskFileText out(path, kOpenWrite);
      EXPECT_FALSE(out.IsOpen()) << name;
    }
    EXPECT_FALSE(fs.RemoveFile(path)) << name;
    // Adding "/x" checks that making a folder whose parent leaves the root is refused too.
    EXPECT_FALSE(fs.MakeDirectory(TeskPath("UserDataPath", name + "/x"))) << name;
  }
  EXPECT_EQ(ReadNative(temp / "secret.txt"), "secret");
  // A "./" that stays inside the root is accepted.
  EXPECT_EQ(ReadThrough(TeskPath("UserDataPath", "./inside.txt")), "inside");
}

TEST(DirectoryTreeTest, PipesAndDanglingLinksAreNoFiles) {
  TempFolder temp;
  WriteNative(temp / "d/real.txt", "real");
  // A named pipe with owner-only permissions sits beside a real file.
  ASSERT_EQ(mkfifo((temp / "d/pipe.txt").c_str(), 0600), 0);
  // The link points at gone.txt, which is never created.
  std::filesystem::create_symlink(temp / "d/gone.txt", temp / "d/dangling.txt");
  TestFileSystem fs;
  fs.AddDirectoryTree("GameDataPath", temp / "d", true);
  {
    // The pipe is refused even for writing, where a plain open of a pipe with no reader would
    // wait.
    TeskFileBinary out(TeskPath("GameDataPath", "pipe.txt"), kOpenWrite);
    EXPECT_FALSE(out.IsOpen());
  }
  for (const char* name : {"pipe.txt", "dangling.txt"}) {
    EXPECT_FALSE(fs.DoesFileExist(TeskPath("GameDataPath", name))) << name;
    EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", name)), "<missing>") << name;
    TeskFileText text(TeskPath("GameDataPath", name), kOpenRead);
    EXPECT_FALSE(text.IsOpen()) << name;
  }
  // The listing leaves out both the pipe and the dangling link.
  EXPECT_EQ(Names(fs.GetFileList(TeskPath("GameDataPath", ""), ".*", false, kListFiles)),
            (std::vector<std::string>{"GameDataPath:real.txt"}));
}

TEST(DirectoryTreeTest, AbsoluteTreeTakesFullPaths) {
  TempFolder temp;
  WriteNative(temp / "x/file.txt", "abs");
  TestFileSystem fs;
  fs.AddDirectoryTree("AbsolutePath", "", true);
  // With an empty root, the relative path is the whole native path.
  EXPECT_EQ(ReadThrough(TeskPath("AbsolutePath", NormalizePath(temp / "x/file.txt"))), "abs");
}

TEST(DirectoryTreeTest, ReadOnlyTreeOpensOnlyExistingFilesForReading) {
  TempFolder temp;
  WriteNative(temp / "ro/a.txt", "a");
  Win32DirectoryTree tree("GameDataPath", temp / "ro", false);
  // int{} gives each element the same type as the OR-ed ones, so the braced list deduces one
  // element type.
  for (int mode : {int{kOpenWrite}, int{kOpenAppend}, kOpenRead | kOpenAppend, kOpenRead | kOpenTruncate,
                   kOpenWrite | kOpenBinary}) {
    EXPECT_EQ(tree.Open(TeskPath("GameDataPath", "a.txt"), mode), nullptr) << mode;
  }
  // No refused mode truncated or changed the file.
  EXPECT_EQ(ReadNative(temp / "ro/a.txt"), "a");
  EXPECT_EQ(tree.Open(TeskPath("GameDataPath", "missing.txt"), kOpenRead), nullptr);
  EXPECT_NE(tree.Open(TeskPath("GameDataPath", "a.txt"), kOpenRead), nullptr);
  EXPECT_FALSE(tree.DeleteFile(TeskPath("GameDataPath", "a.txt")));
  EXPECT_FALSE(tree.MakeDirectory(TeskPath("GameDataPath", "d")));
  EXPECT_TRUE(std::filesystem::exists(temp / "ro/a.txt"));
}

TEST(DirectoryTreeTest, WritableTreeMakesEveryLevelOfItsRoot) {
  TempFolder temp;
  // Building a writable tree makes every missing level of its root at once.
  Win32DirectoryTree tree("UserDataPath", temp / "one/two/three", true);
  EXPECT_TRUE(std::filesystem::is_directory(temp / "one/two/three"));
}

TEST(DirectoryTreeTest, ListingsAreCachedUntilClearedButDeletionsShow) {
  TempFolder temp;
  WriteNative(temp / "w/old.txt", "x");
  WriteNative(temp / "w/gone.txt", "x");
  Win32DirectoryTree tree("UserDataPath", temp / "w", true);
  auto files = [&] {
    std::set<std::string> names;
    std::set<std::string> folders;
    tree.GetFileList(TeskPath("UserDataPath", ""), &folders, &names);
    // "." and ".." never appear among the listed folders.
    EXPECT_EQ(folders.count("."), 0u);
    EXPECT_EQ(folders.count(".."), 0u);
    return std::vector<std::string>(names.begin(), names.end());
  };
  EXPECT_EQ(files(), (std::vector<std::string>{"gone.txt", "old.txt"}));
  // The returned file is dropped at once, yet new.txt exists on disk, as the listing after
  // ClearCache shows.
  tree.Open(TeskPath("UserDataPath", "new.txt"), kOpenWrite);
  // The cached listing does not yet show new.txt.
  EXPECT_EQ(files(), (std::vector<std::string>{"gone.txt", "old.txt"}));
  // GONE.txt resolves to gone.txt regardless of case, and the deletion shows in the cached listing
  // right away.
  EXPECT_TRUE(tree.DeleteFile(TeskPath("UserDataPath", "GONE.txt")));
  EXPECT_EQ(files(), (std::vector<std::string>{"old.txt"}));
  tree.ClearCache();
  EXPECT_EQ(files(), (std::vector<std::string>{"new.txt", "old.txt"}));
}

TEST(DirectoryTreeTest, RealLocationAndModificationTime) {
  TempFolder temp;
  WriteNative(temp / "d/f.bin", std::string(37, 'x'));
  Win32DirectoryTree tree("GameDataPath", temp / "d", false);
  std::string name;
  // Offset starts at 99 so the check below proves the call writes it.
  std::uint64_t offset = 99;
  std::uint64_t size = 0;
  ASSERT_TRUE(tree.GetRealFileLocation(TeskPath("GameDataPath", "F.BIN"), &name, &offset, &size));
  // The native name comes back in the disk's spelling even though F.BIN was asked for.
  EXPECT_EQ(name, temp / "d/f.bin");
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(size, 37u);
  // Windows file time of a file written just now: after 2020-01-01.
  EXPECT_GT(tree.GetModificationTime(TeskPath("GameDataPath", "f.bin")), 132223104000000000ULL);
}

TEST(StreamFileTest, AtEndStartsAtZeroAndAppendExtends) {
  TempFolder temp;
  WriteNative(temp / "ten.bin", "0123456789");
  {
    // With mode 0x25 the size is 10 and the first byte read is '0'.
    FStreamTeskFile file(TeskPath("", "ten.bin"), temp / "ten.bin", 0x25);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 10u);
    char first = 0;
    EXPECT_EQ(file.Read(&first, 1), 1u);
    EXPECT_EQ(first, '0');
  }
  {
    FStreamTeskFile file(TeskPath("", "ten.bin"), temp / "ten.bin", 0x2a);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 10u);
    // With mode 0x2a the size still starts at 10, and "ab" lands after the ten existing bytes.
    EXPECT_TRUE(file.Write("ab", 2));
  }
  EXPECT_EQ(ReadNative(temp / "ten.bin"), "0123456789ab");
  Win32DirectoryTree tree("GameDataPath", temp.Path().string(), false);
  // The read-only tree accepts mode 0x25 and finds TEN.bin regardless of case; the file now holds
  // 12 bytes.
  auto viaTree = tree.Open(TeskPath("GameDataPath", "TEN.bin"), 0x25);
  ASSERT_NE(viaTree, nullptr);
  EXPECT_EQ(viaTree->GetSize(), 12u);
  char first = 0;
  EXPECT_EQ(viaTree->Read(&first, 1), 1u);
  EXPECT_EQ(first, '0');
  FStreamTeskFile missing(TeskPath("", "no"), temp / "no", kOpenRead | kOpenBinary);
  EXPECT_FALSE(missing.IsOpen());
  // A file that failed to open reports size 0.
  EXPECT_EQ(missing.GetSize(), 0u);
}

}  // namespace
}  // namespace tesk::filetests

namespace tesk::filetests {
namespace {

TEST(DirectoryTreeTest, RecursiveListingSurvivesALinkToItsOwnFolder) {
  TempFolder temp;
  WriteNative(temp / "d/f.txt", "x");
  std::filesystem::create_directory_symlink(temp / "d", temp / "d/again");
  TestFileSystem fs;
  fs.AddDirectoryTree("GameDataPath", temp / "d", false);
  // The pattern must match the whole name, so only f.txt entries are counted.
  const auto found = fs.GetFileList(TeskPath("GameDataPath", ""), "f\\.txt", true, kListFiles);
  EXPECT_EQ(found.count(TeskPath("GameDataPath", "f.txt")), 1u);
  // Through the link the same file is also found as again/f.txt, and the listing still ends.
  EXPECT_EQ(found.count(TeskPath("GameDataPath", "again/f.txt")), 1u);
}

TEST(DirectoryTreeTest, RecursiveListingEndsWhenLinksMultiplyTheFolders) {
  // Two links back to the top: 2^64 folders within the depth limit.
  TempFolder temp;
  WriteNative(temp / "d/f.txt", "x");
  std::filesystem::create_directory_symlink(temp / "d", temp / "d/a");
  std::filesystem::create_directory_symlink(temp / "d", temp / "d/b");
  TestFileSystem fs;
  fs.AddDirectoryTree("GameDataPath", temp / "d", false);
  LogCapture log;
  // Each folder links twice to the top, so the number of folders doubles at every level. Levels 0
  // to 12 already hold 8191 folders, so the 10000-folder cap is reached within fourteen levels.
  const auto found = fs.GetFileList(TeskPath("GameDataPath", ""), "f\\.txt", true, kListFiles);
  EXPECT_EQ(found.count(TeskPath("GameDataPath", "f.txt")), 1u);
  // Entries found before the listing stopped are kept, including one two links deep.
  EXPECT_EQ(found.count(TeskPath("GameDataPath", "b/a/f.txt")), 1u);
  EXPECT_TRUE(log.Contains("Listing below 'GameDataPath:/' stopped after 10000 folders"));
}

}  // namespace
}  // namespace tesk::filetests
