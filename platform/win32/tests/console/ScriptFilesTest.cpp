/*
 * Checks that the console runs script files read through a real Win32FileSystem, which mounts a
 * temporary folder as "GameDataPath". Each case writes files with Write and runs one with Run,
 * which hands a TeskPath to ExecuteLines. The "Rec" recorder logs each call into calls as
 * "Rec:argument", and log collects the errors. The cases cover comments, includes, quoting, a
 * missing file, a self-including file, the nesting limit, and saved game variables written and
 * read back through the same reader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/tests/console/ConsoleTestSupport.h"
#include "engine/files/TeskPath.h"
#include "platform/win32/files/Win32FileSystem.h"
#include "testing/TempFolder.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// Script files read through a real file system: a temporary folder mounted
// as the game data.
class ScriptFilesTest : public ConsoleTest {
 protected:
  // ConsoleTest::SetUp runs first because it provides commands, vars, log and AddRecorder. The
  // folder is mounted only after the temporary folder exists, which the ASSERT checks.
  void SetUp() override {
    ConsoleTest::SetUp();
    ASSERT_FALSE(folder.empty());
    files = std::make_unique<Win32FileSystem>();
    files->AddDirectoryTree("GameDataPath", folder.string(), false);
    AddRecorder("Rec");
  }
  // The file system is released before the console base is torn down, the reverse of SetUp.
  void TearDown() override {
    files.reset();
    ConsoleTest::TearDown();
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream out(folder / name, std::ios::binary);
    out << text;
  }
  void Run(const std::string& name) { commands->ExecuteLines(TeskPath("GameDataPath", name)); }

  TempFolder temp;
  // A reference into temp, declared after temp so that temp is already constructed when it binds,
  // since members are initialised in declaration order.
  const fs::path& folder = temp.Path();
  std::unique_ptr<Win32FileSystem> files;
};

TEST_F(ScriptFilesTest, RunsLinesWithCommentsAndIncludesInPlace) {
  Write("Default.cfg",
        "\xEF\xBB\xBFRec one // a comment\r\n"
        "\n"
        "/* a block\n"
        "   comment */ Rec two\n"
        "Rec \"http://cut\" here\n"
        "#include \"more.cfg\"\n"
        "Rec last\n");
  Write("more.cfg", "Rec included; Rec again\n");
  // The name differs in case from the written "Default.cfg" and still resolves. The error below
  // keeps the name as it was given ("default.CFG"), not as it is stored on disk.
  Run("default.CFG");
  EXPECT_EQ(calls, (Calls{"Rec:one", "Rec:two", "Rec:included", "Rec:again", "Rec:last"}));
  // The "//" inside quotes started a comment: that line lost its closing
  // quote, was reported with its file and line, and skipped.
  const Calls errors = log.Errors();
  ASSERT_FALSE(errors.empty());
  // rfind(prefix, 0) == 0 is a starts-with check: it only looks for a match at position 0.
  EXPECT_EQ(errors[0].rfind("ERROR: GameDataPath:/default.CFG(5): line skipped: ", 0), 0u)
      << errors[0];
}

TEST_F(ScriptFilesTest, MissingFileRunsNothingSilently) {
  // A missing file produces no calls and no log text at all, not even a warning.
  Run("NoSuchFile.cfg");
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(log.Texts().empty());
}

// The whole file is refused, so "Rec before", which comes ahead of the self-include, never runs
// either.
TEST_F(ScriptFilesTest, SelfIncludingFileIsReportedNotRun) {
  Write("loop.cfg", "Rec before\n#include \"loop.cfg\"\n");
  Run("loop.cfg");
  EXPECT_TRUE(calls.empty());
  bool reported = false;
  for (const std::string& error : log.Errors()) {
    reported = reported || error.rfind("ERROR: GameDataPath:/loop.cfg was not run: ", 0) == 0;
  }
  EXPECT_TRUE(reported);
}

TEST_F(ScriptFilesTest, ScriptRunningItselfStopsAtTheNestingLimit) {
  CommandHandle run;
  int depth = 0;
  // RunSelf re-enters ExecuteLines from inside a running script, so each call nests one level
  // deeper. depth counts every entry.
  RegisterConsoleCommand(run,
                         "RunSelf",
                         [&](const std::string& name) {
                           ++depth;
                           commands->ExecuteLines(TeskPath("GameDataPath", name));
                         },
                         nullptr, "", "");
  // With two such lines each level would branch in two: the chain stops
  // whole at the limit, and only the top-level script goes on with its next
  // line.
  for (int lines : {1, 2}) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "RunSelf self.cfg\n";
    Write("self.cfg", text);
    depth = 0;
    log.Mark();
    Run("self.cfg");
    // With one line the chain runs kMaxNesting times. With two lines, only the first line's chain
    // reaches the limit; the second line of each level is skipped, except at the top, which gives
    // 2 × kMaxNesting.
    EXPECT_EQ(depth, lines * CommandSystem::kMaxNesting);
    const Calls errors = log.Errors();
    // One error per chain that hits the limit: 1 for the one-line file, 2 for the two-line file.
    ASSERT_EQ(errors.size(), static_cast<std::size_t>(lines));
    for (const std::string& error : errors) EXPECT_EQ(error.rfind("ERROR: ", 0), 0u);
  }
}

TEST_F(ScriptFilesTest, SavedVariablesWrittenAndReadBackThroughTheFileSystem) {
  GameVarString dir("TestScriptDir", "", true);
  GameVarStreamableType<IntVector2> pos("TestScriptPos", IntVector2(-1, -1), true);
  GameVarStreamableType<Vector2> zoom("TestScriptZoom", Vector2(), true);
  GameVarStreamableType<Rgba> colour("TestScriptColour", Rgba(), true);
  GameVarBool after("TestScriptAfter", false, true);
  // The file is read back through the script reader, which removes comments
  // and expands includes even inside quotes.
  const std::string texts[] = {
      "C:\\Games\\My \"Best\" Game", "C:\\dir\\",        "http://host/a//b",
      "a/*b",                       "x*/y/*z*/",         "#include \"GameVars.txt\"",
      "say \"hi\"; Quit",            "two  words ",       "",
      "/",                          "\\\"",             "#",
  };
  // Each text is written as the string variable's value. Then every variable is changed and the
  // file is run back, so a quote, comment or include in the value that breaks the written line
  // would show as a wrong value or an error.
  for (const std::string& text : texts) {
    dir.value = text;
    pos.value = IntVector2(120, 80);
    zoom.value = Vector2(0.00001f, -2.5f);
    colour.value = Rgba(10, 20, 30, 40);
    after.value = true;
    // Written straight into the mounted folder, so Run reads the same file back through
    // GameDataPath.
    ASSERT_TRUE(vars->WriteGameVars(folder / "GameVars.txt"));
    dir.value = "changed";
    pos.value = IntVector2();
    zoom.value = Vector2();
    colour.value = Rgba();
    after.value = false;
    log.Mark();
    Run("GameVars.txt");
    EXPECT_EQ(dir.value, text);
    EXPECT_EQ(pos.value, IntVector2(120, 80)) << text;
    EXPECT_EQ(zoom.value, Vector2(0.00001f, -2.5f)) << text;
    EXPECT_EQ(colour.value, Rgba(10, 20, 30, 40)) << text;
    // after is written after dir in the file, so this also shows that the quoted string did not
    // swallow or end the lines that follow it.
    EXPECT_TRUE(after.value) << "the lines after the string still run: " << text;
    EXPECT_TRUE(log.Errors().empty()) << text;
  }
}

}  // namespace
}  // namespace tesk::testing
