/*
 * Tests engine helpers for printf-style formatting into strings, fixed buffers and standard error,
 * all capped at 2047 characters. It also covers ASCII lowercasing, joining a part onto a wide
 * path, running a program with arguments parsed from one string, and handing a folder to an opener
 * found on PATH. Program tests create files inside a TempFolder and check that they exist or what
 * they contain. WaitForFile polls for files written by processes that keep running after the call
 * returns.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/StringHelpers.h"
#include "engine/core/engineCommon.h"
#include "testing/TempFolder.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

using testing::TempFolder;

// Reads back the record written by the fake opener script.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits (without a time goal) until the file appears; gives up after a
// generous while so a broken start cannot hang the test run.
bool WaitForFile(const fs::path& path) {
  // 1000 tries with 10 ms sleeps: the wait gives up after roughly 10 seconds of sleeping.
  for (int i = 0; i < 1000; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(Formatting, KeepsAtMost2047Characters) {
  const std::string longText(3000, 'x');
  std::string out;
  // A negative result marks the cut; the output keeps the first 2047 of the 3000 characters.
  EXPECT_LT(FormatToString(out, "%s", longText.c_str()), 0);  // cut
  EXPECT_EQ(out, longText.substr(0, 2047));

  // "42-ok" is five characters, and that count is returned.
  EXPECT_EQ(FormatToString(out, "%d-%s", 42, "ok"), 5);
  EXPECT_EQ(out, "42-ok");

  // The wide variant has the same cap, so the "!" after 3000 x's falls beyond the cut.
  const std::string wide = NarrowString(FormatWideString("%s!", longText.c_str()));
  EXPECT_EQ(wide, longText.substr(0, 2047));
}

TEST(Formatting, BufferAlwaysEndsWithZeroInItsLastByte) {
  char buffer[6];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  // Six bytes hold at most five characters plus the terminating zero, so longer text is cut to
  // "abcde" and reported as negative.
  EXPECT_LT(FormatToBuffer(buffer, sizeof buffer, "%s", "abcdefgh"), 0);  // did not fit
  EXPECT_STREQ(buffer, "abcde");
  // "abcdef" needs seven bytes with its zero, so it fails as well.
  EXPECT_LT(FormatToBuffer(buffer, sizeof buffer, "%s", "abcdef"), 0);  // no room for the zero
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(FormatToBuffer(buffer, sizeof buffer, "%s", "abcde"), 5);  // exactly fits
  EXPECT_STREQ(buffer, "abcde");

  char untouched = '#';
  // With a size of zero, nothing at all is written, not even the zero.
  EXPECT_LT(FormatToBuffer(&untouched, 0, "%s", "abc"), 0);
  EXPECT_EQ(untouched, '#');

  // Shorter output after longer output: the new zero ends the string at "ab".
  EXPECT_EQ(FormatToBuffer(buffer, sizeof buffer, "%s", "ab"), 2);
  EXPECT_STREQ(buffer, "ab");
}

TEST(Formatting, DebugPrintWritesToStandardErrorCut) {
  const std::string longText(2500, 'y');
  ::testing::internal::CaptureStderr();
  DebugPrint("value %d\n", 7);
  DebugPrint("%s", longText.c_str());
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Both calls' output appears in order, and the 2500-character text is cut to 2047.
  EXPECT_EQ(err, "value 7\n" + longText.substr(0, 2047));
}

TEST(ToLowerTest, ChangesOnlyAsciiCapitals) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"ABC xyz", "abc xyz"},
      {"MiXeD_123-@[`", "mixed_123-@[`"},
      {"\xC9\xE9\xFF", "\xC9\xE9\xFF"},  // non-ASCII bytes unchanged
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToLower(c.in), c.out) << c.in;
  // ToLower works over the whole std::string length, so the 'B' after the embedded zero is lowered
  // too.
  const std::string withZero("A\0B", 3);
  EXPECT_EQ(ToLower(withZero), std::string("a\0b", 3));
}

TEST(JoinWidePathTest, AppendsOnePathPart) {
  const struct {
    const char16_t* path;
    const char* text;
    const char16_t* expected;
  } cases[] = {
      {u"Data", "/Tools/cook.exe", u"Data/Tools/cook.exe"},
      {u"Data/", "\\\\x", u"Data/x"},
      {u"", "/x", u"x"},
      {u"C:\\Raw\\", "a", u"C:\\Raw\\a"},
  };
  // The cases show that leading slashes or backslashes on the part are dropped. A '/' is added
  // only when the path does not already end in a separator, and an empty path yields the part
  // alone.
  for (const auto& c : cases) EXPECT_EQ(JoinWidePath(c.path, c.text), c.expected) << c.text;
}

TEST(RunProgram, PassesArgumentsAsAVectorWithoutAShell) {
  TempFolder temp;
  // A shell would split at ';', expand $HOME and '*' and run the second part.
  const std::string tricky = (temp.Path() / "a b;touch pwned $HOME *").string();
  const std::string plain = (temp.Path() / "plain").string();
  const UnicodeString params = Utf8ToUnicode("\"" + tricky + "\" " + plain);
  int status = -1;
  ASSERT_TRUE(RunProgramAndWait(u"/usr/bin/touch", params, false, true, false, &status));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(tricky));
  EXPECT_TRUE(fs::exists(plain));
  EXPECT_FALSE(fs::exists(temp.Path() / "pwned"));
  // A split command would create "pwned" in the current directory, so that location is checked as
  // well as the temp folder.
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST(RunProgram, ReportsStartAndExitStatus) {
  const struct {
    const char16_t* program;
    const char16_t* params;
    bool started;
    int status;
  } cases[] = {
      {u"/bin/true", u"", true, 0},
      {u"/bin/false", u"", true, 1},
      {u"\\bin\\sh", u"-c \"exit 3\"", true, 3},  // backslashes become slashes
      {u"true", u"", true, 0},                     // looked up on PATH
      {u"/nonexistent/program", u"", false, -1},
      {u"", u"", false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UnicodeToUtf8(c.program));
    int status = -1;
    EXPECT_EQ(RunProgramAndWait(c.program, c.params, true, true, true, &status), c.started);
    // When the program does not start, status ends at -1.
    EXPECT_EQ(status, c.status);
  }
}

TEST(RunProgram, WithoutWaitReturnsAndTheProgramRunsOn) {
  TempFolder temp;
  const fs::path marker = temp.Path() / "done";
  // The shell touches the marker only after sleeping 0.2 s, so the file appears only if the child
  // keeps running after the call has returned.
  const UnicodeString params = Utf8ToUnicode("-c \"sleep 0.2; touch '" + marker.string() + "'\"");
  EXPECT_TRUE(RunProgramAndWait(u"/bin/sh", params, false, false, false));
  EXPECT_TRUE(WaitForFile(marker));
}

TEST(ExploreFolderTest, FalseForAMissingFolderOrNoOpener) {
  TempFolder temp;
  EXPECT_FALSE(ExploreFolder(Utf8ToUnicode((temp.Path() / "missing").string())));
  EXPECT_FALSE(ExploreFolder(u""));

  // A file is not a folder.
  std::ofstream(temp.Path() / "file.txt") << "x";
  EXPECT_FALSE(ExploreFolder(Utf8ToUnicode((temp.Path() / "file.txt").string())));

  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  // PATH now names only a folder that was never created, so no opener can be found and the call
  // returns false.
  setenv("PATH", (temp.Path() / "empty").c_str(), 1);
  EXPECT_FALSE(ExploreFolder(Utf8ToUnicode(temp.Path().string())));
  // Restores PATH so that later tests still find their programs.
  setenv("PATH", saved.c_str(), 1);
}

TEST(ExploreFolderTest, HandsTheFolderToTheOpenerAsOneArgument) {
  TempFolder temp;
  const fs::path bin = temp.Path() / "bin";
  const fs::path folder = temp.Path() / "My Folder; $x";
  const fs::path record = temp.Path() / "opened.txt";
  fs::create_directories(bin);
  fs::create_directories(folder);
  {
    std::ofstream script(bin / "xdg-open");
    // The fake opener records its argument count and first argument. Writing to a .tmp file and
    // then renaming it makes the record appear whole, so WaitForFile never reads half a file.
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << record.string() << ".tmp'\n"
           << "mv '" << record.string() << ".tmp' '" << record.string() << "'\n";
  }
  chmod((bin / "xdg-open").c_str(), 0755);

  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  // The fake bin folder goes first on PATH, so its xdg-open is found before any other.
  setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);
  // Backslashes in the path become slashes.
  std::string withBackslashes = folder.string();
  for (char& c : withBackslashes) {
    if (c == '/') c = '\\';
  }
  const bool opened = ExploreFolder(Utf8ToUnicode(withBackslashes));
  // PATH is restored before the asserts, because an ASSERT that fails returns early.
  setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(opened);
  ASSERT_TRUE(WaitForFile(record));
  // "1|" shows a single argument despite the space, ';' and "$x" in the name. The path comes back
  // with '/' separators.
  EXPECT_EQ(ReadAll(record), "1|" + folder.string());
}

}  // namespace
}  // namespace tesk
