// Bindings of inputs to console command lines: names, the three commands,
// running bound lines on input events, and the text of "Binds.cfg".

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/data/UserScript.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/files/TeskPath.h"
#include "engine/platform/input/BindSystem.h"
#include "engine/platform/input/InputCodes.h"
#include "testing/FullDisk.h"

namespace tesk {
namespace {

class Bindings : public ::testing::Test {
 protected:
  void SetUp() override {
    InternalCommand::ResetGlobalRegistrationForTesting();
    commands = std::make_unique<CommandSystem>();
    commands->Startup();
    RegisterConsoleCommand(say, "Say", [this](const std::string& a) { said.push_back(a); }, nullptr,
                           "", "");
    binds = std::make_unique<BindSystem>();
    LogSystem::Get().SetLogHook([this](const std::string& text, const Rgba& color) {
      logged.push_back(text);
      colors.push_back(color);
    });
    Developer.value = false;
  }
  void TearDown() override {
    LogSystem::Get().SetLogHook({});
    binds.reset();
    UnregisterConsoleCommand(say);
    commands->Shutdown();
    commands.reset();
    InternalCommand::ResetGlobalRegistrationForTesting();
    Developer.value = false;
  }

  void Run(const std::string& line) { commands->ExecuteCommandString(line); }
  bool Press(int code, int type = INPUT_EVENT_PRESSED) { return binds->OnInputEvent({type, code, 0}); }
  std::string Bound(int code) {
    auto it = binds->GetBindings().find(code);
    return it == binds->GetBindings().end() ? "<none>" : it->second.commandLine;
  }
  bool Logged(const std::string& text) const {
    for (const std::string& l : logged) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::unique_ptr<CommandSystem> commands;
  std::unique_ptr<BindSystem> binds;
  CommandHandle say;
  std::vector<std::string> said;
  std::vector<std::string> logged;
  std::vector<Rgba> colors;
};

TEST_F(Bindings, NamesAreCaseSensitiveAndCodesWriteBackTheirLastName) {
  const struct {
    const char* name;
    int code;
  } names[] = {
      {"A", 42},        {"a", 0},          {"Numpad8", 81},   {"Numpad9", 82},
      {"Enter", 41},    {"Return", 41},    {"\\", 53},        {"`", 13},
      {"~", 13},        {"Tilde", 13},     {"MouseWheel", 4}, {"MouseButtonLeft", 5},
      {"F12", 77},      {"Ctrl", 108},     {"GamepadButtonSquare", 125},
      {"GamepadButtonStart", 131},         {"LeftStickYAxis", 121}, {"NoSuchKey", 0},
      {"", 0},
  };
  for (const auto& n : names) EXPECT_EQ(binds->GetInputCodeByName(n.name), n.code) << n.name;

  const struct {
    int code;
    const char* name;
  } reverse[] = {
      {13, "~"},          {14, "Escape"},    {41, "Return"},  {5, "MouseButtonLeft"},
      {7, "MouseButtonMiddle"}, {65, "CapsLock"}, {78, "NumLock"}, {79, "ScrollLock"},
      {108, "Ctrl"},      {114, "LeftShoulder"}, {117, "RightTrigger"},
      {124, "GamepadButtonX"}, {125, "GamepadButtonY"}, {126, "GamepadButtonTriangle"},
      {127, "GamepadButtonCircle"}, {130, "GamepadButtonSelect"}, {42, "A"},
      {128, ""},          {129, ""},         {0, ""},         {132, ""},
  };
  for (const auto& r : reverse) EXPECT_EQ(binds->GetInputName(r.code), r.name) << r.code;
}

TEST_F(Bindings, CompletionOffersNamesByPrefixIgnoringCase) {
  const std::vector<std::string> mouse = binds->CompleteInputName("mou");
  const std::vector<std::string> expected = {
      "MouseButton0", "MouseButton1", "MouseButton2", "MouseButton3",      "MouseButton4",
      "MouseButton5", "MouseButton6", "MouseButton7", "MouseButtonLeft",   "MouseButtonMiddle",
      "MouseButtonRight", "MouseWheel", "MouseX",     "MouseY",            "MouseZ"};
  EXPECT_EQ(mouse, expected);
  EXPECT_TRUE(binds->CompleteInputName("mou x").empty());
  EXPECT_EQ(binds->CompleteInputName("f1"), (std::vector<std::string>{"F1", "F10", "F11", "F12"}));
  // The console offers them as the commands' argument completions.
  EXPECT_EQ(commands->GetArgumentCompletions("bind", "f1").size(), 4u);
}

TEST_F(Bindings, BindCommandCases) {
  Run("bind A Say hi");
  EXPECT_EQ(Bound(INPUT_KEY_A), "Say hi");
  EXPECT_TRUE(binds->GetBindings().at(INPUT_KEY_A).archived);

  logged.clear();
  Run("bind ? A");
  EXPECT_TRUE(Logged(">> Say hi"));

  Run("bind A Say again   ");  // trailing blanks dropped, replaces the earlier binding
  EXPECT_EQ(Bound(INPUT_KEY_A), "Say again");

  Run("bind A");  // no command line: removed
  EXPECT_EQ(Bound(INPUT_KEY_A), "<none>");
  logged.clear();
  Run("bind ? A");
  EXPECT_FALSE(Logged(">>"));

  logged.clear();
  Run("bind a Say x");  // names are case-sensitive
  EXPECT_TRUE(Logged("Unknown input description 'a', unable to create binding."));
  EXPECT_EQ(colors.back(), Rgba::kRed);
  EXPECT_TRUE(binds->GetBindings().empty());

  Run("bind Numpad8 Say eight");
  EXPECT_EQ(Bound(81), "Say eight");

  logged.clear();
  Run("bind");
  EXPECT_TRUE(Logged("Usage:"));
  EXPECT_TRUE(Logged(">>>> use '?' to query the value of a binding"));
}

TEST_F(Bindings, BoundLinesRunOnPressAndRepeatOnly) {
  Run("bind F1 \"Say one; Say two\"");
  EXPECT_EQ(Bound(INPUT_KEY_F1), "Say one; Say two");
  EXPECT_TRUE(Press(INPUT_KEY_F1));
  EXPECT_TRUE(Press(INPUT_KEY_F1, INPUT_EVENT_REPEAT));
  EXPECT_FALSE(Press(INPUT_KEY_F1, INPUT_EVENT_RELEASED));
  EXPECT_FALSE(Press(INPUT_KEY_F1, INPUT_EVENT_CHARACTER));
  EXPECT_FALSE(Press(INPUT_KEY_F2));  // unbound: left to later handlers
  EXPECT_EQ(said, (std::vector<std::string>{"one", "two", "one", "two"}));
}

TEST_F(Bindings, UnarchivedAndDeveloperBindings) {
  Run("bindunarchive F2 Say temporary");
  Run("binddev F3 Say developer");
  Run("bind F4 Say kept");
  EXPECT_TRUE(Press(INPUT_KEY_F2));
  EXPECT_FALSE(Press(INPUT_KEY_F3));  // Developer is off: goes on to later handlers
  logged.clear();
  Run("bind ? F3");
  EXPECT_FALSE(Logged(">>"));
  Developer.value = true;
  EXPECT_TRUE(Press(INPUT_KEY_F3));
  EXPECT_EQ(said, (std::vector<std::string>{"temporary", "developer"}));
  EXPECT_EQ(binds->FormatBinds(), "bind F4 \"Say kept\"\n");
}

TEST_F(Bindings, WrittenWithTheLastNameInCodeOrder) {
  Run("bind Enter Say e");
  Run("bind ` Say console");
  Run("bind GamepadButton2 Say a");
  EXPECT_EQ(binds->FormatBinds(),
            "bind ~ \"Say console\"\n"
            "bind Return \"Say e\"\n"
            "bind GamepadButtonTriangle \"Say a\"\n");
}

TEST_F(Bindings, ABoundLineThatFailsIsReportedNotThrown) {
  binds->AddBinding(INPUT_KEY_F1 + 4, "bind F6 \"unclosed", BindSystem::kArchived, BindSystem::kNormalMode);
  logged.clear();
  EXPECT_NO_THROW(EXPECT_TRUE(Press(INPUT_KEY_F1 + 4)));
  EXPECT_TRUE(Logged("ERROR: binding of F5"));
}

TEST_F(Bindings, UnclosedQuoteIsASyntaxErrorAndBindsNothing) {
  EXPECT_THROW(binds->BindCommand("F1 \"Say open", BindSystem::kArchived, BindSystem::kNormalMode),
               TeskException);
  EXPECT_TRUE(binds->GetBindings().empty());
}

// Every binding written to "Binds.cfg" reads back exactly as it was made,
// however many quotes, backslashes, separators and comment markers it holds.
TEST_F(Bindings, BindsFileRoundTripsAwkwardCommandLines) {
  const std::vector<std::pair<int, std::string>> made = {
      {INPUT_KEY_F1, "Say \"a; b\" end"},
      {INPUT_KEY_F2, "Say C:\\games\\zemti\\"},  // ends with a backslash
      {INPUT_KEY_F3, "Say \\\"already escaped\\\""},
      {INPUT_KEY_F4, "Say http://example // not a comment /* nor this */"},
      {INPUT_KEY_SEMICOLON, "Say semicolon key"},
      {INPUT_KEY_BACKSLASH, "Say backslash key"},
      {INPUT_KEY_SLASH, "Say /"},
      {INPUT_KEY_A, "Say #include \"x\" and #include\"Binds.cfg\""},
      {INPUT_KEY_B, "Say ##include#include"},
  };
  for (const auto& [code, line] : made) {
    binds->AddBinding(code, line, BindSystem::kArchived, BindSystem::kNormalMode);
  }
  const std::string file = binds->FormatBinds();

  // A fresh start reading the file as start-up does: through the script
  // reader, which removes comments and expands includes wherever they stand.
  binds.reset();
  binds = std::make_unique<BindSystem>();
  MemoryFileSystem files;
  MemoryFileTree& user = files.AddMemoryTree("UserDataPath");
  user.SetFile("Binds.cfg", file);
  user.SetFile("x", "Say included\n");
  logged.clear();
  commands->ExecuteLines(TeskPath("UserDataPath", "Binds.cfg"));
  EXPECT_FALSE(Logged("ERROR")) << file;
  for (const auto& [code, line] : made) EXPECT_EQ(Bound(code), line) << code << "\n" << file;
  EXPECT_EQ(binds->FormatBinds(), file);

  // And the bound lines run as they were written.
  said.clear();
  Press(INPUT_KEY_F1);
  Press(INPUT_KEY_F4);
  EXPECT_EQ(said, (std::vector<std::string>{"\"a; b\" end", "http://example // not a comment /* nor this */"}));
}

// The quoted text a "bind" line is written with reads back as the command
// line, through the tokenizer's escapes and the joining of quoted parts.
TEST(BindTextEscapes, QuotedTextReadsBackAsTheCommandLine) {
  const struct {
    std::string plain, escaped;
  } cases[] = {
      {"plain", "plain"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"a\\b", "a\\\\b"},
      {"end\\", "end\\\\"},
      {"\\\"", "\\\\\\\""},
      {"x//y", "x/\"\"/y"},
      {"x/*y*/", "x/\"\"*y*/"},
      {"///", "/\"\"/\"\"/"},
      {"a;b", "a;b"},
      {"", ""},
      {"#include \"x\"", "#\"\"include \\\"x\\\""},
      {"##include", "##\"\"include"},
      {"#includ", "#includ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeBindText(c.plain), c.escaped) << c.plain;
    ParseBuffer buffer("\"" + c.escaped + "\" rest", "unnamed");
    EXPECT_EQ(ReadBindCommandLine(buffer), c.plain) << c.escaped;
    EXPECT_EQ(buffer.ReadToken(), "rest");
  }
  // Quoted parts apart from each other are not joined.
  ParseBuffer apart("\"a\" \"b\"", "unnamed");
  EXPECT_EQ(ReadBindCommandLine(apart), "a");
}

class BindsFileOnDisk : public Bindings {
 protected:
  void SetUp() override {
    Bindings::SetUp();
    folder = std::filesystem::temp_directory_path() /
             ("zemti-binds-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    path = (folder / "Binds.cfg").string();
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    Bindings::TearDown();
  }
  std::string Read(const std::string& suffix = "") const {
    std::ifstream in(path + suffix, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
  // What start-up does with the file, without the file system.
  void LoadFile() {
    ParseBuffer buffer(Read(), "Binds.cfg");
    commands->ExecuteLinesOfBuffer(buffer, "Binds.cfg");
  }

  std::filesystem::path folder;
  std::string path;
};

TEST_F(BindsFileOnDisk, NoBindingsLeaveTheFileAloneAndBindingsReplaceIt) {
  EXPECT_TRUE(binds->SaveBinds(path));
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing bound: nothing written

  Write("something the user wrote\n");
  EXPECT_TRUE(binds->SaveBinds(path));
  EXPECT_EQ(Read(), "something the user wrote\n");

  Run("bind Space Say jump");
  Run("bindunarchive F2 Say gone");
  EXPECT_TRUE(binds->SaveBinds(path));
  EXPECT_EQ(Read(), "bind Space \"Say jump\"\n");
}

TEST_F(BindsFileOnDisk, RemovingTheLastBindingSticks) {
  Write("bind F1 \"Say hi\"\n");
  LoadFile();
  EXPECT_EQ(Bound(INPUT_KEY_F1), "Say hi");
  // What start-up notes once the file has run.
  binds->SetBindsFile(TeskPath("UserDataPath", "NoSuchBinds.cfg"), path);
  binds->Startup();
  Run("bind F1");
  EXPECT_TRUE(binds->GetBindings().empty());
  binds->Shutdown();
  EXPECT_EQ(Read(), "");
}

TEST_F(BindsFileOnDisk, ABindingSavedDuringTheRunAndThenRemovedIsRemovedFromTheFile) {
  // Nothing bound at start-up; a binding is made and saved, then removed.
  binds->SetBindsFile(TeskPath("UserDataPath", "NoSuchBinds.cfg"), path);
  binds->Startup();
  Run("bind F1 Say hi");
  EXPECT_TRUE(binds->SaveBinds(path));
  EXPECT_EQ(Read(), "bind F1 \"Say hi\"\n");
  Run("bind F1");
  EXPECT_TRUE(binds->SaveBinds(path));
  EXPECT_EQ(Read(), "");
  // Emptied once, the file is left alone from then on.
  Write("the user's own text\n");
  EXPECT_TRUE(binds->SaveBinds(path));
  EXPECT_EQ(Read(), "the user's own text\n");
}

// A bindings file that cannot be run at start-up (an include it names is
// missing) is kept aside before a binding made later replaces it.
TEST_F(BindsFileOnDisk, AFileThatCouldNotBeRunIsKeptAsideBeforeItIsReplaced) {
  const std::string old = "bind F2 \"Say kept\"\n#include \"missing.cfg\"\n";
  Write(old);
  MemoryFileSystem files;
  files.AddMemoryTree("UserDataPath").SetFile("Binds.cfg", old);
  binds->SetBindsFile(TeskPath("UserDataPath", "Binds.cfg"), path);
  binds->Startup();
  EXPECT_TRUE(binds->GetBindings().empty());
  Run("bind F1 Say hi");
  EXPECT_TRUE(binds->SaveBinds(path));
  EXPECT_EQ(Read(), "bind F1 \"Say hi\"\n");
  EXPECT_EQ(Read(".bad"), old);
  EXPECT_TRUE(Logged("it is kept as")) ;
}

// A bindings file that could not be run whole is kept before a save
// replaces it, beside the copies earlier sessions kept.
TEST_F(BindsFileOnDisk, AFileNotRunWholeIsKeptBesideEarlierCopies) {
  const struct {
    const char* what;
    std::string text;
    const char* bound;  // F2's command line after start-up
    const char* message;
  } cases[] = {
      {"an include missing", "bind F2 \"Say kept\"\n#include \"missing.cfg\"\n", "<none>", "was not run"},
      {"a NUL byte", std::string("bind F2 \"Say kept\"\n\0bind F3 \"Say lost\"\n", 39), "Say kept",
       "UserDataPath:/Binds.cfg line 2 holds a NUL byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(path + ".bad") << "an earlier session's copy";
    Write(c.text);
    logged.clear();
    MemoryFileSystem files;
    files.AddMemoryTree("UserDataPath").SetFile("Binds.cfg", c.text);
    binds.reset();
    binds = std::make_unique<BindSystem>();
    binds->SetBindsFile(TeskPath("UserDataPath", "Binds.cfg"), path);
    binds->Startup();
    EXPECT_EQ(Bound(INPUT_KEY_F2), c.bound);
    EXPECT_EQ(Bound(INPUT_KEY_F3), "<none>");
    EXPECT_TRUE(Logged(c.message)) << ::testing::PrintToString(logged);
    Run("bind F1 Say hi");
    EXPECT_TRUE(binds->SaveBinds(path));
    EXPECT_TRUE(Read().find("bind F1 \"Say hi\"\n") != std::string::npos) << Read();
    EXPECT_EQ(Read(".bad"), "an earlier session's copy");
    EXPECT_EQ(Read(".bad2"), c.text);
    EXPECT_TRUE(Logged("it is kept as " + path + ".bad2")) << ::testing::PrintToString(logged);
    // Kept once: the next save just replaces the file.
    EXPECT_TRUE(binds->SaveBinds(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".bad3"));
  }
}

// The copy kept of a bindings file not run whole, on a disk without room
// for it: nothing of the copy stays, the file is not replaced, and the next
// save with room keeps the copy under the first free name.
TEST_F(BindsFileOnDisk, ACopyWithoutRoomLeavesNothing) {
  const std::string text = std::string("bind F2 \"Say kept\"\n\0", 20) + std::string(90 * 1024, 'x');
  Write(text);
  MemoryFileSystem files;
  files.AddMemoryTree("UserDataPath").SetFile("Binds.cfg", text);
  binds->SetBindsFile(TeskPath("UserDataPath", "Binds.cfg"), path);
  binds->Startup();
  EXPECT_EQ(Bound(INPUT_KEY_F2), "Say kept");
  Run("bind F1 Say hi");
  bool saved = true;
  {
    testing::FullDisk full(4096);
    saved = binds->SaveBinds(path);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(Read(), text);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "no part of the copy stays";
  EXPECT_TRUE(Logged(std::strerror(EFBIG))) << ::testing::PrintToString(logged);

  EXPECT_TRUE(binds->SaveBinds(path));
  EXPECT_EQ(Read(".bad"), text);
  EXPECT_FALSE(std::filesystem::exists(path + ".bad2"));
  EXPECT_NE(Read().find("bind F1 \"Say hi\"\n"), std::string::npos);
}

// A bindings file longer than any the game writes is not read at all: it
// goes aside whole at start-up, and the next save writes a new one.
TEST_F(BindsFileOnDisk, AFileTooLongIsSetAsideUnread) {
  const std::string text = "bind F2 \"Say " + std::string(kMaxUserScriptSize, 'x') + "\"\n";
  Write(text);
  std::ofstream(path + ".bad") << "an earlier session's copy";
  MemoryFileSystem files;
  MemoryFileTree& tree = files.AddMemoryTree("UserDataPath");
  tree.SetFile("Binds.cfg", text);
  binds->SetBindsFile(TeskPath("UserDataPath", "Binds.cfg"), path);
  binds->Startup();
  EXPECT_TRUE(binds->GetBindings().empty());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(Read(".bad2"), text);
  EXPECT_TRUE(Logged("UserDataPath:/Binds.cfg is " + std::to_string(text.size()) +
                     " bytes long, more than the 1048576 a script of the player's may be; it is not run, and it was "
                     "set aside as " + path + ".bad2."))
      << ::testing::PrintToString(logged);
  Run("bind F1 Say hi");
  EXPECT_TRUE(binds->SaveBinds(path));
  EXPECT_EQ(Read(), "bind F1 \"Say hi\"\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".bad3"));
  // A file at the bound is run.
  const std::string atBound = "bind F3 \"Say y\"\n" + std::string(kMaxUserScriptSize - 16, ' ');
  ASSERT_EQ(atBound.size(), kMaxUserScriptSize);
  Write(atBound);
  tree.SetFile("Binds.cfg", atBound);
  binds.reset();
  binds = std::make_unique<BindSystem>();
  binds->SetBindsFile(TeskPath("UserDataPath", "Binds.cfg"), path);
  binds->Startup();
  EXPECT_EQ(Bound(INPUT_KEY_F3), "Say y");
}

// "Binds.cfg" never passes the size the next start reads: an archived
// binding that would take it past is refused when made (the binding in
// force stays, a red line says why); one just within it is written. A
// binding that is not written takes any length.
TEST_F(BindsFileOnDisk, TheFileKeepsWithinWhatTheNextStartReads) {
  Run("bind F1 \"Say one\"");
  const std::string f1 = "bind F1 \"Say one\"\n";
  const std::size_t room = kMaxUserScriptSize - f1.size() - std::string("bind F2 \"\"\n").size();
  const struct {
    const char* what;
    std::size_t length;
    bool taken;
  } cases[] = {
      {"one past the room", room + 1, false},
      {"far past it", 2 * kMaxUserScriptSize, false},
      {"just the room", room, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Run("bind F2 \"Say two\"");
    logged.clear();
    Run("bind F2 \"" + std::string(c.length, 'x') + "\"");
    EXPECT_EQ(Bound(INPUT_KEY_F2).size(), c.taken ? c.length : 7u);
    EXPECT_EQ(Logged("ERROR: binding of F2 refused: its command line of " + std::to_string(c.length) +
                     " characters would take Binds.cfg past the 1048576 bytes the next start reads."),
              !c.taken)
        << ::testing::PrintToString(logged);
    ASSERT_TRUE(binds->SaveBinds(path));
    EXPECT_LE(std::filesystem::file_size(path), kMaxUserScriptSize);
  }
  EXPECT_EQ(std::filesystem::file_size(path), kMaxUserScriptSize);
  Run("bindunarchive F3 \"" + std::string(kMaxUserScriptSize, 'y') + "\"");
  EXPECT_EQ(Bound(INPUT_KEY_F3).size(), kMaxUserScriptSize);
}

// A file at the bound whose bindings, written back, would pass it (a name
// written in its longer spelling): the binding that would pass is refused
// at start-up, and the file is kept before a save replaces it.
TEST_F(BindsFileOnDisk, AFileWhoseBindingWouldPassTheBoundWhenWrittenIsKeptBeforeItIsReplaced) {
  const std::string head = "bind Enter \"Say ";
  const std::string text = head + std::string(kMaxUserScriptSize - head.size() - 2, 'x') + "\"\n";
  ASSERT_EQ(text.size(), kMaxUserScriptSize);
  Write(text);
  MemoryFileSystem files;
  files.AddMemoryTree("UserDataPath").SetFile("Binds.cfg", text);
  binds->SetBindsFile(TeskPath("UserDataPath", "Binds.cfg"), path);
  binds->Startup();
  EXPECT_EQ(Bound(INPUT_KEY_RETURN), "<none>");
  EXPECT_TRUE(Logged("ERROR: binding of Return refused")) << ::testing::PrintToString(logged);
  Run("bind F1 Say hi");
  EXPECT_TRUE(binds->SaveBinds(path));
  EXPECT_EQ(Read(), "bind F1 \"Say hi\"\n");
  EXPECT_EQ(Read(".bad"), text);
}

TEST_F(BindsFileOnDisk, UnwritableFileAnswersFalseAndKeepsTheOldOne) {
  Write("bind F1 \"Say old\"\n");
  Run("bind F1 Say new");
  EXPECT_FALSE(binds->SaveBinds((folder / "missing-folder" / "Binds.cfg").string()));
  EXPECT_EQ(Read(), "bind F1 \"Say old\"\n");
}

}  // namespace
}  // namespace tesk
