// Paths, handles, binary strings and text-mode reading.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/core/TeskException.h"
#include "engine/files/TeskFile.h"
#include "engine/files/commonFileIOHelpers.h"
#include "platform/win32/tests/files/FileTestSupport.h"

namespace tesk::filetests {

// Opens the path through a binary handle and returns its whole contents, or "<missing>" when
// either the open or the read fails, so callers can tell an absent file from an empty one.
std::string ReadThrough(const TeskPath& path) {
  TeskFileBinary file(path, kOpenRead);
  std::string text;
  if (!file.IsOpen() || !file.ReadAll(text)) return "<missing>";
  return text;
}

namespace {

// Relative names compare without case, and a notice is logged when only case differs. Aliases must
// match exactly, and a longer extension is a different file.
TEST(TeskPathTest, EqualityIgnoresCaseOfNamesButNotOfAliases) {
  LogCapture log;
  EXPECT_TRUE(TeskPath("GameDataPath", "Levels/A.lvl") == TeskPath("GameDataPath", "levels/a.lvl"));
  EXPECT_TRUE(log.Contains("matched case insensitive but not case sensitive"));
  EXPECT_FALSE(TeskPath("GameDataPath", "a") == TeskPath("GamePath", "a"));
  EXPECT_FALSE(TeskPath("GameDataPath", "a") == TeskPath("gamedatapath", "a"));
  EXPECT_FALSE(TeskPath("GameDataPath", "a.txt") == TeskPath("GameDataPath", "a.txt2"));
}

// The set's ordering compares bytes exactly, so the four case variants stay distinct. Uppercase
// letters come before lowercase, and "a" comes before "a.txt" because it is a prefix of it.
TEST(TeskPathTest, OrderIsExactSoCaseVariantsStayApart) {
  std::set<TeskPath> paths{TeskPath("X", "a.txt"), TeskPath("X", "A.txt"), TeskPath("X", "B"),
                           TeskPath("X", "a")};
  ASSERT_EQ(paths.size(), 4u);
  std::vector<std::string> names;
  for (const TeskPath& p : paths) names.push_back(p.GetRelativePath());
  EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "B", "a", "a.txt"}));
}

// GetDirectoryPath drops the last segment, leaving an empty relative path for a bare file name.
// Join turns backslashes into slashes and adds no separator after an empty base. ToString writes
// the alias, then ":/", then the relative path.
TEST(TeskPathTest, DirectoryAndJoin) {
  EXPECT_EQ(TeskPath("G", "a/b/c.txt").GetDirectoryPath().GetRelativePath(), "a/b");
  EXPECT_EQ(TeskPath("G", "c.txt").GetDirectoryPath().GetRelativePath(), "");
  EXPECT_EQ(TeskPath("G", "a").Join("sub\\x.txt").GetRelativePath(), "a/sub/x.txt");
  EXPECT_EQ(TeskPath("G", "").Join("x.txt").GetRelativePath(), "x.txt");
  EXPECT_EQ(TeskPath("UserDataPath", "GameVars.txt").ToString(), "UserDataPath:/GameVars.txt");
}

// The stored form is a four-byte little-endian length (3 here) followed by the raw bytes with no
// terminator, 7 bytes in all.
TEST(BinaryStringTest, WritesLengthThenBytes) {
  std::ostringstream out;
  WriteBinary(out, "abc");
  EXPECT_EQ(out.str(), std::string("\x03\x00\x00\x00" "abc", 7));
}

// Every case starts the output at "previous". This shows that a failed read empties the output
// instead of keeping the old text, and that 4095 bytes are still accepted.
TEST(BinaryStringTest, ReadsByStoredLength) {
  struct Case {
    const char* name;
    std::string stored;
    bool ok;
    std::string expected;
  };
  // Writes only the 32-bit length, so a case can pair a length with fewer bytes than it claims.
  auto lengthPrefix = [](std::uint32_t n) {
    std::ostringstream out;
    WriteU32(out, n);
    return out.str();
  };
  const std::vector<Case> cases = {
      {"4095 bytes", lengthPrefix(4095) + std::string(4095, 'x'), true, std::string(4095, 'x')},
      {"empty string reads empty", lengthPrefix(0), true, ""},
      {"bytes cut short", lengthPrefix(10) + "abc", false, ""},
      {"length cut short", std::string("\x05\x00", 2), false, ""},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.stored);
    std::string text = "previous";
    EXPECT_EQ(ReadBinary(in, text), c.ok) << c.name;
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

// A stored length of 4096 fails the size assertion and throws a TeskException that names the
// condition "stringLength < 4096", which makes 4095 the largest length ReadBinary accepts.
TEST(BinaryStringTest, UnusualLengthIsAnAssertion) {
  std::ostringstream out;
  WriteU32(out, 4096);
  std::istringstream in(out.str() + std::string(4096, 'x'));
  std::string text;
  try {
    ReadBinary(in, text);
    FAIL() << "no exception";
  } catch (const TeskException& e) {
    EXPECT_NE(std::string(e.what()).find("Trying to read a string of unusual size."),
              std::string::npos);
    EXPECT_NE(std::string(e.what()).find("stringLength < 4096"), std::string::npos);
  }
}

// ReadBinaryUnchecked skips the size limit. With a length of 0xFFFFFFF0 but only 3 bytes behind
// it, it returns false and empties the output.
TEST(BinaryStringTest, UncheckedHugeLengthInShortStreamFailsCheaply) {
  std::ostringstream out;
  WriteU32(out, 0xFFFFFFF0u);
  std::istringstream in(out.str() + "abc");
  std::string text = "x";
  EXPECT_FALSE(ReadBinaryUnchecked(in, text));
  EXPECT_TRUE(text.empty());
}

// A tree that records what the file system hands it and serves files whose
// reported size is larger than their bytes.
class SpyTree : public FileTree {
 public:
  SpyTree() : FileTree("Spy", false) {}
  // Holds each Open call's path and mode, in call order.
  std::vector<std::pair<TeskPath, int>> opened;
  std::string bytes = "hello";
  // LyingFile::GetSize reports this value. Setting it above bytes.size() makes a file whose bytes
  // end before its reported size.
  std::uint64_t claimedSize = 5;

  class LyingFile : public StringStreamTeskFile {
   public:
    LyingFile(const TeskPath& p, int mode, std::string data, std::uint64_t size)
        : StringStreamTeskFile(p, mode, std::move(data)), m_claimed(size) {}
    std::uint64_t GetSize() const override { return m_claimed; }

   private:
    std::uint64_t m_claimed;
  };

  std::string GetRootPath() const override { return "spy"; }
  bool DoesFileExist(const TeskPath&) override { return true; }
  bool DoesDirectoryExist(const TeskPath&) override { return true; }
  void GetFileList(const TeskPath&, std::set<std::string>*, std::set<std::string>*) override {}
  // Each open gets its own copy of bytes, so reads through one handle never change what later
  // opens see.
  std::unique_ptr<PlatformTeskFile> Open(const TeskPath& path, int mode) override {
    opened.emplace_back(path, mode);
    return std::make_unique<LyingFile>(path, mode, bytes, claimedSize);
  }
  bool GetRealFileLocation(const TeskPath&, std::string*, std::uint64_t*, std::uint64_t*) override {
    return false;
  }
  bool DeleteFile(const TeskPath&) override { return false; }
  bool RemoveDirectory(const TeskPath&) override { return false; }
  bool MakeDirectory(const TeskPath&) override { return false; }
};

// The handle's class decides the 0x20 bit: the binary handle asks the tree for 0x21, while the
// text handle asks for 0x01 even though kOpenBinary was passed.
TEST(TeskFileTest, HandleKindDecidesTheBinaryBit) {
  TestFileSystem fs;
  auto* spy = static_cast<SpyTree*>(fs.AddTree("Spy", std::make_unique<SpyTree>()));
  TeskFileBinary binary(TeskPath("Spy", "a"), kOpenRead);
  TeskFileText text(TeskPath("Spy", "b"), kOpenRead | kOpenBinary);
  ASSERT_EQ(spy->opened.size(), 2u);
  EXPECT_EQ(spy->opened[0].second, 0x21);
  EXPECT_EQ(spy->opened[1].second, 0x01);
}

// No tree is registered under "Nowhere", so the handle stays closed and GetPath throws instead of
// returning an empty path.
TEST(TeskFileTest, FailedOpenHasNoPath) {
  TestFileSystem fs;
  TeskFileText file(TeskPath("Nowhere", "x.txt"), kOpenRead);
  EXPECT_FALSE(file.IsOpen());
  try {
    file.GetPath();
    FAIL() << "no exception";
  } catch (const TeskException& e) {
    EXPECT_STREQ(e.what(), "TeskFile: Requested file path, but no file path was set.");
  }
}

// The tree claims 9 bytes but holds 5. ReadAll fails and empties the output rather than padding
// with zeros, and LoadIntoMemory fails as well, but the handle stays open.
TEST(TeskFileTest, ShortReadIsAFailureNotZeroFill) {
  TestFileSystem fs;
  auto* spy = static_cast<SpyTree*>(fs.AddTree("Spy", std::make_unique<SpyTree>()));
  spy->claimedSize = 9;
  TeskFileBinary file(TeskPath("Spy", "a"), kOpenRead);
  std::string text = "old";
  EXPECT_FALSE(file.ReadAll(text));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(file.LoadIntoMemory());
  EXPECT_TRUE(file.IsOpen());
}

// The native file is deleted after LoadIntoMemory, yet ReadAll still returns all ten bytes, so
// they were copied into memory. GetSize agrees with them, and any write throws.
TEST(TeskFileTest, LoadIntoMemoryKeepsBytesAndRefusesWrites) {
  TempFolder temp;
  WriteNative(temp / "data/a.bin", "0123456789");
  TestFileSystem fs;
  fs.AddDirectoryTree("GameDataPath", temp / "data", false);
  TeskFileBinary file(TeskPath("GameDataPath", "a.bin"), kOpenRead);
  ASSERT_TRUE(file.IsOpen());
  ASSERT_TRUE(file.LoadIntoMemory());
  std::filesystem::remove(temp / "data/a.bin");
  std::string text;
  ASSERT_TRUE(file.ReadAll(text));
  EXPECT_EQ(text, "0123456789");
  EXPECT_EQ(file.GetSize(), text.size());
  EXPECT_THROW(file.Write("x", 1), TeskException);
}

// Text mode turns each "\r\n" into "\n" but keeps a lone "\r", so the 9 stored bytes read as 7,
// and GetSize reports the translated count. A binary handle on the same file returns the raw
// bytes.
TEST(TeskFileTest, TextModeReadsCrLfAsLf) {
  TempFolder temp;
  WriteNative(temp / "data/t.txt", "a\r\nb\r\n\rc\r");
  TestFileSystem fs;
  fs.AddDirectoryTree("GameDataPath", temp / "data", false);
  TeskFileText text(TeskPath("GameDataPath", "t.txt"), kOpenRead);
  std::string got;
  ASSERT_TRUE(text.ReadAll(got));
  EXPECT_EQ(got, "a\nb\n\rc\r");
  EXPECT_EQ(text.GetSize(), got.size());
  TeskFileBinary binary(TeskPath("GameDataPath", "t.txt"), kOpenRead);
  ASSERT_TRUE(binary.ReadAll(got));
  EXPECT_EQ(got, "a\r\nb\r\n\rc\r");
}

// Lines end with a single line feed, with no carriage return.
TEST(TeskFileTest, LineEndIsOneLineFeed) { EXPECT_EQ(TeskFile::LineEnd(), "\n"); }

}  // namespace
}  // namespace tesk::filetests
