// Configuration scripts at start-up and the "exec" command.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <fstream>

#include "engine/core/MessageBox.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/console/GameVarManager.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/data/ConfigFileLoader.h"
#include "engine/data/UserScript.h"
#include "engine/platform/input/BindSystem.h"
#include "platform/win32/tests/files/FileTestSupport.h"
#include "testing/FullDisk.h"
#include "testing/ProcessResources.h"

namespace tesk::filetests {
namespace {

class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    InternalCommand::ResetGlobalRegistrationForTesting();
    GameVar::SetChangeCallbackGate({});
    GameVarManager::SetCommandLineSource([this] { return commandLine; });
    fs.executableFolder = temp / "game";
    fs.currentFolder = temp / "game";
    std::filesystem::create_directories(temp / "game/data");
    vars = std::make_unique<GameVarManager>();
    commands = std::make_unique<CommandSystem>();
    vars->Startup();
    commands->Startup();
    RegisterConsoleCommand(
        recorder, "rec", [this](const std::string& args) { recorded.push_back(args); }, nullptr,
        "records", "");
  }
  void TearDown() override {
    UnregisterConsoleCommand(recorder);
    if (GetConfigFileLoaderSubsystem().DoesExist()) {
      GetConfigFileLoaderSubsystem().ShutdownSubsystem();
      GetConfigFileLoaderSubsystem().Destroy();
    }
    commands->Shutdown();
    vars->Shutdown();
    commands.reset();
    vars.reset();
    GameVarManager::SetCommandLineSource({});
    GameVar::SetChangeCallbackGate({});
    InternalCommand::ResetGlobalRegistrationForTesting();
  }
  void Game(const std::string& relative, const std::string& text) {
    WriteNative(temp / ("game/data/" + relative), text);
  }
  void StartScripts() {
    fs.Startup();
    GetConfigFileLoaderSubsystem().Create();
    GetConfigFileLoaderSubsystem().StartupSubsystem();
  }
  // The start-up scripts once more (the file system started once), for a
  // table of cases; StopScripts ends each.
  void StartScriptsAgain() {
    if (!m_fileSystemStarted) {
      m_fileSystemStarted = true;
      StartScripts();
      return;
    }
    GetConfigFileLoaderSubsystem().Create();
    GetConfigFileLoaderSubsystem().StartupSubsystem();
  }
  void StopScripts() {
    GetConfigFileLoaderSubsystem().ShutdownSubsystem();
    GetConfigFileLoaderSubsystem().Destroy();
  }

  TempFolder temp;
  ScopedDataHome home{temp / "xdg"};
  TestFileSystem fs;
  std::unique_ptr<GameVarManager> vars;
  std::unique_ptr<CommandSystem> commands;
  CommandHandle recorder;
  std::vector<std::string> recorded;
  std::vector<std::string> commandLine;

 private:
  bool m_fileSystemStarted = false;
};

TEST_F(ScriptFixture, CommandLineBeatsSavedVariablesWhichBeatDefaults) {
  GameVarStreamableType<int> fromDefault("TestFromDefault", 0, false);
  GameVarStreamableType<int> fromSaved("TestFromSaved", 0, true);
  GameVarStreamableType<int> fromCommandLine("TestFromCommandLine", 0, true);
  int callbacks = 0;
  GameVarBool flag("TestScriptFlag", false, false, "(No description)", [&] { ++callbacks; });
  Game("Default.cfg",
       "\xEF\xBB\xBFTestFromDefault 1\r\nTestFromSaved 1 // defaults\nTestFromCommandLine 1\n"
       "TestScriptFlag 1\n#include \"more.cfg\"\n");
  Game("more.cfg", "rec included\n");
  WriteNative(temp / "xdg/Hollowmere/Zemti Test/GameVars.txt",
              "TestFromSaved 2\nTestFromCommandLine 2\n");
  commandLine = {"TestFromCommandLine", "3"};
  StartScripts();
  EXPECT_EQ(fromDefault.value, 1);
  EXPECT_EQ(fromSaved.value, 2);
  EXPECT_EQ(fromCommandLine.value, 3);
  EXPECT_TRUE(flag.value);
  EXPECT_EQ(recorded, (std::vector<std::string>{"included"}));
  EXPECT_EQ(callbacks, 0) << "no change callback while the start-up scripts run";
  commands->ExecuteCommandString("TestScriptFlag 0");
  EXPECT_EQ(callbacks, 1);
}

// The player's saved variables that could not be run whole are kept
// before the next save replaces them, beside the copies kept before; the
// log names the file and the line.
TEST_F(ScriptFixture, SavedVariablesNotRunWholeAreKeptBeforeTheyAreSavedOver) {
  const std::filesystem::path user = temp / "xdg/Hollowmere/Zemti Test";
  const struct {
    const char* what;
    std::string text;
    int first, second;  // the values the two variables have after start-up
    const char* message;
  } cases[] = {
      {"a NUL byte", std::string("TestSavedFirst 1\n\0TestSavedSecond 1\n", 36), 1, 0,
       "ERROR: UserDataPath:/GameVars.txt line 2 holds a NUL byte: nothing from there to the end of the file was run"},
      {"a NUL byte inside a line", std::string("TestSavedFirst 1\nTestSavedSecond 1\0 2\n", 38), 1, 1,
       "ERROR: UserDataPath:/GameVars.txt line 2 holds a NUL byte"},
      {"an include missing", "TestSavedFirst 1\n#include \"gone.txt\"\nTestSavedSecond 1\n", 0, 0,
       "UserDataPath:/GameVars.txt was not run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameVarStreamableType<int> first("TestSavedFirst", 0, true), second("TestSavedSecond", 0, true);
    std::filesystem::remove_all(user);
    WriteNative(user / "GameVars.txt.bad", "an earlier copy");
    WriteNative(user / "GameVars.txt", c.text);
    LogCapture log;
    if (&c == &cases[0]) {
      StartScripts();
    } else {
      GetConfigFileLoaderSubsystem().Create();
      GetConfigFileLoaderSubsystem().StartupSubsystem();
    }
    EXPECT_EQ(first.value, c.first);
    EXPECT_EQ(second.value, c.second);
    EXPECT_TRUE(log.Contains(c.message)) << ::testing::PrintToString(log.Lines());
    ASSERT_TRUE(vars->SaveGameVars());
    EXPECT_EQ(ReadNative(user / "GameVars.txt.bad"), "an earlier copy");
    EXPECT_EQ(ReadNative(user / "GameVars.txt.bad2"), c.text);
    EXPECT_NE(ReadNative(user / "GameVars.txt").find("TestSavedFirst " + std::to_string(c.first) + "\n"),
              std::string::npos);
    EXPECT_TRUE(log.Contains("UserDataPath:/GameVars.txt could not be read whole at start-up; it is kept as " +
                             (user / "GameVars.txt.bad2").string()))
        << ::testing::PrintToString(log.Lines());
    // Kept once: later saves replace the file alone.
    ASSERT_TRUE(vars->SaveGameVars());
    EXPECT_FALSE(std::filesystem::exists(user / "GameVars.txt.bad3"));
    GetConfigFileLoaderSubsystem().ShutdownSubsystem();
    GetConfigFileLoaderSubsystem().Destroy();
  }
}

// The copy kept of saved variables not run whole, on a disk without room
// for it: nothing of the copy stays to fill the disk further, the file is
// not replaced, the reason names the full disk, and the next save with room
// keeps the copy under the first free name.
TEST_F(ScriptFixture, ACopyOfSavedVariablesWithoutRoomLeavesNothing) {
  const std::filesystem::path user = temp / "xdg/Hollowmere/Zemti Test";
  GameVarStreamableType<int> first("TestSavedFirst", 0, true);
  const std::string text = std::string("TestSavedFirst 1\n\0", 18) + std::string(90 * 1024, 'x');
  WriteNative(user / "GameVars.txt", text);
  LogCapture log;
  StartScripts();
  EXPECT_EQ(first.value, 1);
  bool saved = true;
  {
    testing::FullDisk full(4096);
    saved = vars->SaveGameVars();
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadNative(user / "GameVars.txt"), text);
  EXPECT_FALSE(std::filesystem::exists(user / "GameVars.txt.bad"));
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(user)) entries += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1) << "no part of the copy stays";
  EXPECT_TRUE(log.Contains("could not be kept aside (cannot write " + (user / "GameVars.txt.bad").string() + ".tmp"))
      << ::testing::PrintToString(log.Lines());
  EXPECT_TRUE(log.Contains(std::strerror(EFBIG))) << ::testing::PrintToString(log.Lines());
  EXPECT_FALSE(log.Contains("Input/output error"));

  ASSERT_TRUE(vars->SaveGameVars());
  EXPECT_EQ(ReadNative(user / "GameVars.txt.bad"), text);
  EXPECT_FALSE(std::filesystem::exists(user / "GameVars.txt.bad2"));
  EXPECT_NE(ReadNative(user / "GameVars.txt").find("TestSavedFirst 1\n"), std::string::npos);
}

// "GameVars.txt" or "Binds.cfg" there but unreadable is the player's file
// all the same: it is not taken for missing (the defaults saved over it at
// exit). A folder (or a file without read permission, when the tests run
// as another user than root) goes aside whole at once with a red line
// naming the reason, and the next save writes a new file beside it. A link
// that leads nowhere (a disk not mounted) stays as it is, as the player's
// file does: it is not run, and no save replaces it; the refusal is told.
TEST_F(ScriptFixture, UnreadableScriptFilesOfThePlayerAreKeptNotSavedOver) {
  const std::filesystem::path user = temp / "xdg/Hollowmere/Zemti Test";
  GameVarStreamableType<int> saved("TestSavedFirst", 0, true);
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
    bool setAside;  // else left in place
  };
  std::vector<Case> cases = {
      {"a link to a place not there",
       [&](const std::filesystem::path& file) { std::filesystem::create_symlink(temp / "unmounted/x", file); },
       "it is a link to ", false},
      {"a link to a file not there, in a folder that is",
       [&](const std::filesystem::path& file) { std::filesystem::create_symlink(temp / "game/x.cfg", file); },
       "it is a link to ", false},
      {"a link to itself", [&](const std::filesystem::path& file) { std::filesystem::create_symlink(file, file); },
       std::strerror(ELOOP), false},
      {"a folder", [&](const std::filesystem::path& file) { std::filesystem::create_directories(file / "inside"); },
       "a folder stands in its place", true},
  };
  if (::geteuid() != 0) {
    cases.push_back({"a file that may not be read",
                     [&](const std::filesystem::path& file) {
                       WriteNative(file, "TestSavedFirst 5\nbind F1 \"Echo hi\"\n");
                       std::filesystem::permissions(file, std::filesystem::perms::none);
                     },
                     std::strerror(EACCES), true});
  }
  for (const Case& c : cases) {
    for (const char* name : {"GameVars.txt", "Binds.cfg"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + name);
      const bool isVars = std::string(name) == "GameVars.txt";
      std::filesystem::remove_all(user);
      std::filesystem::create_directories(user);
      WriteNative(user / (std::string(name) + ".bad"), "an earlier copy");
      const std::filesystem::path file = user / name;
      c.make(file);
      const std::filesystem::file_status made = std::filesystem::symlink_status(file);
      saved.value = 0;
      LogCapture log;
      StartScriptsAgain();
      std::unique_ptr<BindSystem> binds;
      if (!isVars) {
        binds = std::make_unique<BindSystem>();
        binds->Startup();
        EXPECT_TRUE(binds->GetBindings().empty());
      }
      const std::filesystem::path aside = user / (std::string(name) + ".bad2");
      EXPECT_TRUE(log.Contains("ERROR: UserDataPath:/" + std::string(name) + " cannot be read (")) << ::testing::PrintToString(log.Lines());
      EXPECT_TRUE(log.Contains(c.reason)) << ::testing::PrintToString(log.Lines());
      EXPECT_TRUE(log.Contains(c.setAside ? "it is not run, and it was set aside as " + aside.string()
                                          : std::string("it is not run, and it is left as it is and not saved over.")))
          << ::testing::PrintToString(log.Lines());
      const std::filesystem::path kept = c.setAside ? aside : file;
      EXPECT_EQ(std::filesystem::symlink_status(kept).type(), made.type());
      if (c.setAside) EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));

      // The save at exit: a new file beside the one set aside, or nothing
      // over the link left in place, and a red line.
      saved.value = 7;
      commands->ExecuteCommandString("bind F2 \"Echo there\"");
      if (isVars) {
        EXPECT_EQ(vars->SaveGameVars(), c.setAside);
        if (c.setAside) EXPECT_NE(ReadNative(file).find("TestSavedFirst 7\n"), std::string::npos);
      } else {
        binds->Shutdown();
        if (c.setAside) EXPECT_EQ(ReadNative(file), "bind F2 \"Echo there\"\n");
      }
      if (!c.setAside) {
        EXPECT_TRUE(std::filesystem::is_symlink(file));
        EXPECT_TRUE(log.Contains("could not be read whole and could not be kept aside")) << ::testing::PrintToString(log.Lines());
      }
      EXPECT_EQ(std::filesystem::symlink_status(kept).type(), made.type());
      EXPECT_EQ(ReadNative(user / (std::string(name) + ".bad")), "an earlier copy");
      EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(aside)), c.setAside);
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(user / (std::string(name) + ".bad3"))));
      binds.reset();
      StopScripts();
    }
  }
}

// A save through "GameVars.txt" or "Binds.cfg" that is a link, whose file
// goes away while the game runs (its disk unmounted): the link is not
// replaced by a file of its own, the file keeps what it held, and a red
// line says why; the save is made again once the file is back.
TEST_F(ScriptFixture, AScriptLinkWhoseFileGoesAwayIsNotReplaced) {
  const std::filesystem::path user = temp / "xdg/Hollowmere/Zemti Test";
  const std::filesystem::path disk = temp / "disk", unmounted = temp / "unmounted";
  GameVarStreamableType<int> saved("TestSavedFirst", 0, true);
  WriteNative(disk / "GameVars.txt", "TestSavedFirst 4\n");
  WriteNative(disk / "Binds.cfg", "bind F3 \"Echo mine\"\n");
  std::filesystem::create_directories(user);
  for (const char* name : {"GameVars.txt", "Binds.cfg"}) std::filesystem::create_symlink(disk / name, user / name);
  StartScripts();
  BindSystem binds;
  binds.Startup();
  EXPECT_EQ(saved.value, 4);
  std::filesystem::rename(disk, unmounted);
  saved.value = 7;
  commands->ExecuteCommandString("bind F2 \"Echo there\"");
  LogCapture log;
  EXPECT_FALSE(vars->SaveGameVars());
  EXPECT_FALSE(binds.SaveBinds((user / "Binds.cfg").string()));
  for (const char* name : {"GameVars.txt", "Binds.cfg"}) {
    EXPECT_TRUE(std::filesystem::is_symlink(user / name)) << name;
    EXPECT_TRUE(log.Contains("it is a link to " + (disk / name).string() + ", which is not there"))
        << ::testing::PrintToString(log.Lines());
  }
  EXPECT_EQ(ReadNative(unmounted / "GameVars.txt"), "TestSavedFirst 4\n");
  EXPECT_EQ(ReadNative(unmounted / "Binds.cfg"), "bind F3 \"Echo mine\"\n");

  std::filesystem::rename(unmounted, disk);
  ASSERT_TRUE(vars->SaveGameVars());
  EXPECT_NE(ReadNative(disk / "GameVars.txt").find("TestSavedFirst 7\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_symlink(user / "GameVars.txt"));
  binds.Shutdown();
}

// Saved variables at the bound whose value, written with the variables the
// file did not name, would pass it: the value is refused at start-up and
// the file is kept before a save replaces it, so nothing of it is lost.
TEST_F(ScriptFixture, SavedVariablesThatWouldPassTheBoundWhenWrittenAreKeptBeforeTheyAreReplaced) {
  const std::filesystem::path user = temp / "xdg/Hollowmere/Zemti Test";
  GameVarStreamableType<int> first("TestSavedFirst", 0, true);
  GameVarString text("TestSavedText", "", true);
  const std::string head = "TestSavedText \"";
  const std::string atBound = head + std::string(kMaxUserScriptSize - head.size() - 2, 'x') + "\"\n";
  ASSERT_EQ(atBound.size(), kMaxUserScriptSize);
  WriteNative(user / "GameVars.txt", atBound);
  LogCapture log;
  StartScripts();
  EXPECT_EQ(text.value, "");
  EXPECT_TRUE(log.Contains("TestSavedText stays as it was: a value of")) << ::testing::PrintToString(log.Lines());
  first.value = 3;
  ASSERT_TRUE(vars->SaveGameVars());
  EXPECT_EQ(ReadNative(user / "GameVars.txt.bad"), atBound);
  EXPECT_NE(ReadNative(user / "GameVars.txt").find("TestSavedFirst 3\n"), std::string::npos);
}

// What the saved variables include counts against their bound: a file of a
// few bytes including one far longer is not run, and the longer one is not
// read at all (a sparse file: a gigabyte that takes no room); so is one
// whose includes add up past the bound. Either is kept before it is saved
// over. An include within the bound runs.
TEST_F(ScriptFixture, WhatSavedVariablesIncludeCountsAgainstTheirBound) {
  const std::filesystem::path user = temp / "xdg/Hollowmere/Zemti Test";
  GameVarStreamableType<int> first("TestSavedFirst", 0, true);
  std::string lines;
  while (lines.size() <= kMaxUserScriptSize) lines += "TestSavedFirst 5\n";
  WriteNative(user / "long.txt", lines);
  WriteNative(user / "sparse.txt", "");
  std::filesystem::resize_file(user / "sparse.txt", std::uintmax_t{1} << 30);
  WriteNative(user / "half.txt", lines.substr(0, kMaxUserScriptSize / 2 + 100));
  WriteNative(user / "small.txt", "TestSavedFirst 6\n");
  const struct {
    const char* what;
    std::string text;
    int value;
    const char* logged;
  } cases[] = {
      {"a file longer than the bound", "#include \"long.txt\"\n", 0, "long.txt' in file 'GameVars.txt' is "},
      {"a gigabyte", "#include \"sparse.txt\"\n", 0,
       "The included file 'sparse.txt' in file 'GameVars.txt' is 1073741824 bytes long"},
      {"two halves", "#include \"half.txt\"\n#include \"half.txt\"\n", 0, "bytes long, more than the"},
      {"within the bound", "TestSavedFirst 1\n#include \"small.txt\"\n", 6, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    first.value = 0;
    for (const char* copy : {"GameVars.txt.bad", "GameVars.txt.bad2"}) std::filesystem::remove(user / copy);
    WriteNative(user / "GameVars.txt", c.text);
    LogCapture log;
    StartScriptsAgain();
    EXPECT_EQ(first.value, c.value);
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.Lines());
      EXPECT_TRUE(log.Contains("UserDataPath:/GameVars.txt was not run")) << ::testing::PrintToString(log.Lines());
    }
    ASSERT_TRUE(vars->SaveGameVars());
    EXPECT_EQ(ReadNative(user / "GameVars.txt.bad"), c.logged ? c.text : "");
    StopScripts();
  }
}

// An included file of gigabytes is measured, not read: the start-up holds
// no more memory for it than for a small one (sparse files: they take no
// room on disk, but every byte read of them would take memory), past 4 GiB
// too, where a 32-bit length would look short.
TEST_F(ScriptFixture, AnIncludeOfGigabytesIsRefusedWithoutBeingRead) {
  const std::filesystem::path user = temp / "xdg/Hollowmere/Zemti Test";
  GameVarStreamableType<int> first("TestSavedFirst", 0, true);
  for (const std::uintmax_t size : {std::uintmax_t{3} << 30, (std::uintmax_t{4} << 30) + 100}) {
    SCOPED_TRACE(size);
    first.value = 0;
    WriteNative(user / "huge.txt", "");
    std::filesystem::resize_file(user / "huge.txt", size);
    WriteNative(user / "GameVars.txt", "TestSavedFirst 1\n#include \"huge.txt\"\n");
    LogCapture log;
    ASSERT_TRUE(tesk::testing::ResetPeakResident());
    const std::uint64_t before = tesk::testing::SampleResources(0).residentBytes;
    StartScriptsAgain();
    const std::uint64_t peak = tesk::testing::PeakResidentBytes();
    EXPECT_LT(peak - std::min(peak, before), std::uint64_t{64} << 20) << "resident before " << before << ", peak " << peak;
    EXPECT_EQ(first.value, 0) << "not run";
    EXPECT_TRUE(log.Contains("The included file 'huge.txt' in file 'GameVars.txt' is " + std::to_string(size) +
                             " bytes long"))
        << ::testing::PrintToString(log.Lines());
    StopScripts();
    std::filesystem::remove(user / "huge.txt");
  }
}

// Saved variables far longer than the game writes are not read: the file
// goes aside whole at start-up and the next save writes a new one.
TEST_F(ScriptFixture, SavedVariablesTooLongAreSetAsideUnread) {
  const std::filesystem::path user = temp / "xdg/Hollowmere/Zemti Test";
  GameVarStreamableType<int> first("TestSavedFirst", 0, true);
  GameVarString text("TestSavedText", "", true);
  const std::string tooLong = "TestSavedFirst 1\nTestSavedText \"" + std::string(kMaxUserScriptSize, 'x') + "\"\n";
  WriteNative(user / "GameVars.txt", tooLong);
  LogCapture log;
  StartScripts();
  EXPECT_EQ(first.value, 0);
  EXPECT_EQ(text.value, "");
  EXPECT_FALSE(std::filesystem::exists(user / "GameVars.txt"));
  EXPECT_EQ(ReadNative(user / "GameVars.txt.bad"), tooLong);
  EXPECT_TRUE(log.Contains("ERROR: UserDataPath:/GameVars.txt is " + std::to_string(tooLong.size()) +
                           " bytes long, more than the 1048576 a script of the player's may be; it is not run, and "
                           "it was set aside as " + (user / "GameVars.txt.bad").string()))
      << ::testing::PrintToString(log.Lines());
  first.value = 4;
  ASSERT_TRUE(vars->SaveGameVars());
  EXPECT_NE(ReadNative(user / "GameVars.txt").find("TestSavedFirst 4\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(user / "GameVars.txt.bad2"));
}

TEST_F(ScriptFixture, ExecFindsScriptsWithOrWithoutTheExtension) {
  Game("mysettings.cfg", "rec cfg\n");
  Game("Other", "rec bare\n");
  Game("Other.cfg", "rec other-cfg\n");
  StartScripts();
  LogCapture log;
  commands->ExecuteCommandString("exec mysettings");
  commands->ExecuteCommandString("exec MySettings.CFG");
  commands->ExecuteCommandString("exec other");
  commands->ExecuteCommandString("exec");
  EXPECT_EQ(recorded, (std::vector<std::string>{"cfg", "cfg", "bare"}));
  EXPECT_FALSE(log.Contains("Could not find"));
  commands->ExecuteCommandString("exec nothere");
  EXPECT_TRUE(log.Contains("Could not find config file named 'nothere'"));
}

TEST_F(ScriptFixture, ExecNestingIsBounded) {
  Game("loop.cfg", "rec x\nexec loop\n");
  StartScripts();
  LogCapture log;
  commands->ExecuteCommandString("exec loop");
  // The first exec runs the script at depth 1; the one at depth 32 is refused.
  EXPECT_EQ(recorded.size(), static_cast<std::size_t>(ConfigFileLoader::kMaxExecDepth));
  EXPECT_TRUE(log.Contains("ERROR: exec of 'loop' refused: scripts nest more than 32 deep."));
  recorded.clear();
  commands->ExecuteCommandString("exec loop");
  EXPECT_EQ(recorded.size(), 32u) << "the depth is back to 0 after the refusal";
}

TEST_F(ScriptFixture, ExecOfAScriptRunningItselfTwiceStillEnds) {
  Game("twice.cfg", "rec x\nexec twice\nexec twice\n");
  Game("mysettings.cfg", "rec cfg\n");
  StartScripts();
  LogCapture log;
  commands->ExecuteCommandString("exec twice");
  // One run per level down to the limit; the refusal stops the second exec
  // of every level on the way back.
  EXPECT_EQ(recorded.size(), 32u);
  EXPECT_TRUE(log.Contains("refused: scripts nest more than 32 deep."));
  recorded.clear();
  commands->ExecuteCommandString("exec mysettings");
  EXPECT_EQ(recorded, (std::vector<std::string>{"cfg"})) << "a later exec runs again";
}

TEST_F(ScriptFixture, ExecCompletesScriptNames) {
  Game("Default.cfg", "");
  Game("Default.cfg.bak", "");
  Game("dev.cfg", "");
  Game("De[1].cfg", "");
  StartScripts();
  EXPECT_EQ(commands->GetArgumentCompletions("exec", "De"),
            (std::vector<std::string>{"De[1].cfg", "Default.cfg"}));
  EXPECT_EQ(commands->GetArgumentCompletions("exec", "De["),
            (std::vector<std::string>{"De[1].cfg"}));
}

}  // namespace
}  // namespace tesk::filetests
