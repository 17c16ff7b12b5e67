/*
 * Tests the game-variable registry: lookup by name and prefix, the hand-over of registered
 * variables between registries that start and stop, the "GameVarList" listing, and the
 * saved-variables file. Each test gets the ConsoleTest fixture's own registry and command system,
 * plus a fresh temporary folder. Saving is checked by writing with WriteGameVars, reading the file
 * whole, and often running it back through ExecuteLinesOfBuffer to compare each value. The log
 * capture is marked before a step, so error checks see only the lines that step produced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/ParseBuffer.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/tests/console/ConsoleTestSupport.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends exactly as written, so the expected texts can compare each "\n" byte
// for byte.
std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class GameVarManagerTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The folder is named after the gtest random seed and the test's name, so each test has its
    // own folder. Removing it first clears anything left by an earlier run.
    folder = fs::temp_directory_path() /
             ("console-vars-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    fs::remove_all(folder);
    // Clears any saved-variables path a test set, so it does not carry into the next test.
    GameVarManager::SetSavedVariablesFile({}, "");
    ConsoleTest::TearDown();
  }
  // The lines logged by "GameVarList" with the given argument text.
  std::vector<std::string> List(const std::string& args) {
    // Marking first makes Texts return only the lines this listing logged, not the fixture's or
    // the test's earlier output.
    log.Mark();
    commands->Execute("GameVarList", args);
    return log.Texts();
  }

  fs::path folder;
};

// Lookup by full name ignores case. Prefix search also ignores case and returns matches in
// registration order: width comes before height even though other was registered between them.
TEST_F(GameVarManagerTest, FindIgnoresCaseAndPrefixesKeepRegistrationOrder) {
  GameVarStreamableType<unsigned int> width("TestRenderWidth", 1024, false);
  GameVarBool other("TestOther", false, false);
  GameVarStreamableType<unsigned int> height("testrenderHeight", 768, false);
  EXPECT_EQ(vars->FindGameVar("TESTRENDERWIDTH"), &width);
  EXPECT_EQ(vars->FindGameVar("TestRender"), nullptr) << "a prefix is not a name";
  EXPECT_EQ(vars->GetGameVarsWithPrefix("testRENDER"),
            (std::vector<GameVar*>{&width, &height}));
  // A pattern character is matched literally, so no name starts with "Test.*".
  EXPECT_EQ(vars->GetGameVarsWithPrefix("Test.*"), std::vector<GameVar*>())
      << "the prefix is plain text";

  // Unregistering a variable that is gone, or null, leaves the registry unchanged rather than
  // failing.
  vars->UnregisterGameVar(&other);
  vars->UnregisterGameVar(&other);  // not there any more: nothing happens
  vars->UnregisterGameVar(nullptr);
  EXPECT_EQ(vars->GetGameVarsWithPrefix("Test"), (std::vector<GameVar*>{&width, &height}));
  vars->RegisterGameVar(&other);  // put back for its destructor
}

// The program's variables outlive a registry: one that ends hands them to
// the registry running then, or to the next one to start.
TEST_F(GameVarManagerTest, ARegistryThatEndsHandsItsVariablesOn) {
  // The first half ends the registry while nothing else runs and checks that the next one started
  // finds the variable. The second half ends it while a newer one runs and checks the immediate
  // hand-over.
  GameVarStreamableType<int> kept("TestKept", 3, false);
  ASSERT_EQ(vars->FindGameVar("TestKept"), &kept);
  // Ended with none running after it: the next registry started finds it.
  vars->Shutdown();
  vars.reset();
  vars = std::make_unique<GameVarManager>();
  vars->Startup();
  EXPECT_EQ(vars->FindGameVar("TestKept"), &kept);
  // Ended while a newer one runs: the newer one finds it at once.
  auto newer = std::make_unique<GameVarManager>();
  newer->Startup();
  // A registry started after the variable was built does not find it while the older registry
  // still holds it.
  EXPECT_EQ(newer->FindGameVar("TestKept"), nullptr);
  vars->Shutdown();
  EXPECT_EQ(newer->FindGameVar("TestKept"), &kept);
  // Once shut down, the older registry no longer answers for the variable it handed on.
  EXPECT_EQ(vars->FindGameVar("TestKept"), nullptr);
  newer->Shutdown();
  newer.reset();
  vars = std::make_unique<GameVarManager>();
  vars->Startup();
  EXPECT_EQ(vars->FindGameVar("TestKept"), &kept);

  // A variable that went away while a newer registry ran is handed to no
  // one by the older (pointers compared only: it is freed).
  const GameVar* gone = nullptr;
  // The variable is built before the newer registry starts, so it joins the older one. It is
  // destroyed while the newer one runs, and the older registry's later hand-over must leave it
  // out.
  newer = std::make_unique<GameVarManager>();
  {
    GameVarStreamableType<int> brief("TestBrief", 1, false);
    gone = &brief;
    newer->Startup();
  }
  vars->Shutdown();
  const std::vector<GameVar*>& handed = newer->GetGameVars();
  EXPECT_EQ(std::find(handed.begin(), handed.end(), gone), handed.end());
  EXPECT_NE(std::find(handed.begin(), handed.end(), &kept), handed.end());
  newer->Shutdown();
  newer.reset();
  // A running registry is put back so the fixture's TearDown has one to shut down.
  vars = std::make_unique<GameVarManager>();
  vars->Startup();
}

// Each line shows name, value, "Default" with the default, then the help. The bool line has no
// "Default" part, which matches the Describe test. The 80-character rule comes before the total
// only when something matched; zero matches print the total alone.
TEST_F(GameVarManagerTest, ListShowsMatchingVariablesThenARuleAndTheTotal) {
  GameVarStreamableType<int> a("TestListAlpha", 1, false, "first");
  GameVarBool b("TestListBeta", true, false, "second");
  GameVarStreamableType<int> c("TestListAlphabet", 3, false, "third");
  const std::string rule(80, '=');

  EXPECT_EQ(List("testlista"),
            (std::vector<std::string>{"TestListAlpha 1 Default 1 first",
                                      "TestListAlphabet 3 Default 3 third", rule,
                                      "Total Game Variables: 2"}));
  // Only the first word of the argument text is the prefix; the rest is ignored.
  EXPECT_EQ(List("TestListB and more words"),
            (std::vector<std::string>{"TestListBeta true second", rule, "Total Game Variables: 1"}));
  // A quoted prefix is unquoted before matching, so it selects "TestListAlphabet" alone.
  EXPECT_EQ(List("\"TestListAlphab\""),
            (std::vector<std::string>{"TestListAlphabet 3 Default 3 third", rule,
                                      "Total Game Variables: 1"}));
  EXPECT_EQ(List("NoSuchPrefix"), (std::vector<std::string>{"Total Game Variables: 0"}));

  // An empty argument lists every registered variable, so the total equals the registry's size.
  const std::vector<std::string> all = List("");
  EXPECT_EQ(all.back(), "Total Game Variables: " + std::to_string(vars->GetGameVars().size()));
  EXPECT_EQ(all[all.size() - 2], rule);
}

// Only variables made with the saved flag set to true are written, one line each, in registration
// order. The value is written whether or not it differs from the default: TestSavedName still
// holds its default "two words" and is written quoted. Vectors use the "( x, y )" form.
TEST_F(GameVarManagerTest, WritesOnlySavedVariablesInRegistrationOrder) {
  GameVarStreamableType<IntVector2> pos("TestWindowPos", IntVector2(-1, -1), true);
  GameVarBool notSaved("TestNotSaved", true, false);
  GameVarBool firstRun("TestInitialRun", true, true);
  GameVarString name("TestSavedName", "two words", true);
  pos.value = IntVector2(120, 80);
  firstRun.value = false;

  const fs::path file = folder / "GameVars.txt";
  ASSERT_TRUE(vars->WriteGameVars(file));
  EXPECT_EQ(ReadWholeFile(file),
            "TestWindowPos ( 120, 80 )\nTestInitialRun false\nTestSavedName \"two words\"\n");
}

// Each string holds something a naive writer would break: escaped quotes, a trailing backslash
// that could escape the closing quote, an empty value, and a semicolon that would split the line
// into two commands if left unquoted.
TEST_F(GameVarManagerTest, SavedFileRunAsAScriptRestoresEveryValue) {
  GameVarString text("TestSavedText", "", true);
  GameVarStreamableType<Vector2> zoom("TestSavedZoom", Vector2(0.5f, 0.25f), true);
  GameVarStreamableType<Rgba> colour("TestSavedColour", Rgba(), true);
  GameVarBool flag("TestSavedFlag", false, true);
  const std::string tricky[] = {"say \"hi\"; then go", "C:\\games\\", "a\\\"b", "", "semi;colon"};
  for (const std::string& value : tricky) {
    text.value = value;
    zoom.value = Vector2(-1.5f, 3.0f);
    colour.value = Rgba(1, 2, 3, 4);
    flag.value = true;
    const fs::path file = folder / "GameVars.txt";
    ASSERT_TRUE(vars->WriteGameVars(file));

    // Every value is changed before the file runs, so a line that failed to run would leave a
    // visible mismatch.
    text.value = "changed";
    zoom.value = Vector2();
    colour.value = Rgba();
    flag.value = false;
    // The saved text is run back as a script, line by line, through the command system.
    ParseBuffer script(ReadWholeFile(file), "UserDataPath:/GameVars.txt");
    commands->ExecuteLinesOfBuffer(script, "UserDataPath:/GameVars.txt");
    EXPECT_EQ(text.value, value) << ReadWholeFile(file);
    EXPECT_EQ(zoom.value, Vector2(-1.5f, 3.0f));
    EXPECT_EQ(colour.value, Rgba(1, 2, 3, 4));
    EXPECT_TRUE(flag.value);
  }
  EXPECT_TRUE(log.Errors().empty());
}

// The same number, telling 0 from -0.
template <typename F>
bool SameNumber(F a, F b) {
  // Plain == treats 0 and -0 as equal; comparing the sign bits as well catches a written "-0" read
  // back as 0.
  return a == b && std::signbit(a) == std::signbit(b);
}

// Writes every value kind at its limits and reads it back through the command system; each case
// must come back exactly. 4294967295u and 2147483648u fail if unsigned values pass through int.
// 16777217 is the first integer a float cannot hold, so that case fails if int vector components
// pass through a float. The denormal minimums test the smallest magnitudes.
TEST_F(GameVarManagerTest, EveryKindAtItsExtremesReadsBackExactly) {
  using IntLimits = std::numeric_limits<int>;
  using FloatLimits = std::numeric_limits<float>;
  using DoubleLimits = std::numeric_limits<double>;
  GameVarStreamableType<int> i("TestExtremeInt", 0, true);
  GameVarStreamableType<unsigned int> u("TestExtremeUnsigned", 0, true);
  GameVarStreamableType<float> f("TestExtremeFloat", 0, true);
  GameVarStreamableType<double> d("TestExtremeDouble", 0, true);
  GameVarStreamableType<IntVector2> iv("TestExtremeIntVector", IntVector2(), true);
  GameVarStreamableType<Vector2> v("TestExtremeVector", Vector2(), true);
  GameVarStreamableType<Rgba> c("TestExtremeColour", Rgba(), true);
  GameVarBool b("TestExtremeBool", false, true);
  GameVarString s("TestExtremeString", "", true);
  struct Case {
    int i;
    unsigned int u;
    float f;
    double d;
    IntVector2 iv;
    Vector2 v;
    Rgba c;
    bool b;
    std::string s;
  };
  const Case cases[] = {
      {IntLimits::max(), 4294967295u, FloatLimits::max(), DoubleLimits::max(),
       IntVector2(IntLimits::max(), IntLimits::min()), Vector2(FloatLimits::max(), -FloatLimits::max()),
       Rgba(255, 255, 255, 255), true, std::string(300, 'x')},
      {IntLimits::min(), 0u, -FloatLimits::max(), -DoubleLimits::max(), IntVector2(16777217, -16777217),
       Vector2(FloatLimits::denorm_min(), -FloatLimits::min()), Rgba(0, 0, 0, 0), false, ""},
      {-1, 1u, FloatLimits::denorm_min(), DoubleLimits::denorm_min(), IntVector2(0, -1),
       Vector2(0.1f, 16777216.0f), Rgba(1, 2, 3, 4), true, "\\\""},
      {0, 2147483648u, FloatLimits::min(), DoubleLimits::min(), IntVector2(1, 1),
       Vector2(-0.0f, 1234567.0f), Rgba(128, 0, 255, 1), false, "a b"},
      // Values six significant digits would change.
      {123456789, 123456789u, 1234567.0f, 1234567.0, IntVector2(123456789, 2),
       Vector2(1.00000012f, 3.14159274f), Rgba(), true, "1234567"},
      {7, 7u, 0.1f, 0.1, IntVector2(), Vector2(1e-10f, 2.5e-7f), Rgba(), false, "x"},
      {7, 7u, -0.0f, 1.0 / 3.0, IntVector2(), Vector2(123456.789f, -9876543.21f), Rgba(), false, "x"},
  };
  const fs::path file = folder / "GameVars.txt";
  for (const Case& want : cases) {
    i.value = want.i, u.value = want.u, f.value = want.f, d.value = want.d;
    iv.value = want.iv, v.value = want.v, c.value = want.c, b.value = want.b, s.value = want.s;
    ASSERT_TRUE(vars->WriteGameVars(file));
    // Every variable gets a different value before the script runs, including the opposite truth
    // value, so a line not applied shows up.
    i.value = 5, u.value = 5, f.value = 5, d.value = 5;
    iv.value = IntVector2(5, 5), v.value = Vector2(5, 5), c.value = Rgba(5, 5, 5, 5);
    b.value = !want.b, s.value = "changed";
    ParseBuffer script(ReadWholeFile(file), "UserDataPath:/GameVars.txt");
    commands->ExecuteLinesOfBuffer(script, "UserDataPath:/GameVars.txt");
    const std::string saved = ReadWholeFile(file);
    EXPECT_EQ(i.value, want.i) << saved;
    EXPECT_EQ(u.value, want.u) << saved;
    EXPECT_TRUE(SameNumber(f.value, want.f)) << f.value << " for " << want.f << "\n" << saved;
    EXPECT_TRUE(SameNumber(d.value, want.d)) << d.value << " for " << want.d << "\n" << saved;
    EXPECT_EQ(iv.value, want.iv) << saved;
    EXPECT_TRUE(SameNumber(v.value.x, want.v.x) && SameNumber(v.value.y, want.v.y)) << saved;
    EXPECT_EQ(c.value, want.c) << saved;
    EXPECT_EQ(b.value, want.b) << saved;
    EXPECT_EQ(s.value, want.s) << saved;
  }
  EXPECT_TRUE(log.Errors().empty()) << log.All();

  // Short numbers stay short.
  d.value = 1234567.0;
  f.value = 0.1f;
  v.value = Vector2(0.1f, -2.5f);
  EXPECT_EQ(d.GetValueString(), "1234567");
  EXPECT_EQ(f.GetValueString(), "0.1");
  EXPECT_EQ(v.GetValueString(), "( 0.1, -2.5 )");
}

// Covers each component: too large in x, too large and negative in y, and a 400-digit number
// without parentheses. Every attempt logs exactly two error lines and keeps (2, 1).
TEST_F(GameVarManagerTest, NumbersPastTheFloatRangeAreRefusedWhenSet) {
  // 10^40 reads as a double but is no float: the vector keeps its value
  // instead of taking infinity, which no reader would take back.
  GameVarStreamableType<Vector2> v("TestOverflowVector", Vector2(2, 1), true);
  const std::string huge = "1" + std::string(40, '0');
  for (const std::string& text : {"(" + huge + ", 1)", "(1, -" + huge + ")", std::string(400, '9') + " 1"}) {
    log.Mark();
    v.SetFromString(text);
    EXPECT_EQ(v.value, Vector2(2, 1)) << text;
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), 2u) << text;
    EXPECT_EQ(errors[0], "Validation error setting gamevar 'TestOverflowVector':");
    EXPECT_EQ(errors[1].rfind("The value is not a finite number: ", 0), 0u) << errors[1];
  }
  // Thirty-eight nines is about 1e38, below the float maximum of about 3.4e38, so it is taken.
  v.SetFromString("(" + std::string(38, '9') + ", 1)");  // still a float (just)
  EXPECT_GT(v.value.x, 9e37f);
  const fs::path file = folder / "GameVars.txt";
  ASSERT_TRUE(vars->WriteGameVars(file));
  // A value near the float limit must still be written as digits the reader takes back, never as
  // infinity.
  EXPECT_EQ(ReadWholeFile(file).find("inf"), std::string::npos);
}

// A newline would start a second command line and a NUL would cut the text, so such values are
// skipped with one error each. The variables on either side are still written.
TEST_F(GameVarManagerTest, ValueThatCannotBeOneLineIsLeftOutNotSplit) {
  GameVarString before("TestSavedBefore", "ok", true);
  GameVarString injected("TestSavedInjected", "x\nCrash \"", true);
  GameVarString nul("TestSavedNul", std::string("a\0b", 3), true);
  GameVarBool after("TestSavedAfter", true, true);
  const fs::path file = folder / "GameVars.txt";
  ASSERT_TRUE(vars->WriteGameVars(file));
  EXPECT_EQ(ReadWholeFile(file), "TestSavedBefore \"ok\"\nTestSavedAfter true\n");
  EXPECT_EQ(log.Errors(),
            (std::vector<std::string>{
                "ERROR: Game variable 'TestSavedInjected' was not saved: its value holds a line "
                "break or NUL.",
                "ERROR: Game variable 'TestSavedNul' was not saved: its value holds a line break "
                "or NUL."}));
}

// The saved variables never pass the size the next start reads: a value
// that would take them past it is refused when set (the one in force stays,
// a red line says why), one just within it is taken and written; a value
// given by the program itself past it is left out of the file, which then
// holds every other variable.
TEST_F(GameVarManagerTest, SavedVariablesKeepWithinWhatTheNextStartReads) {
  GameVarBool flag("TestSavedFlag", true, true);
  GameVarString text("TestSavedText", "short", true);
  GameVarString unsaved("TestUnsavedText", "", false);
  const std::string others = "TestSavedFlag true\n";
  // The room is what one string's characters may take. The flag line is 19 bytes and the string
  // line without its characters is 17 bytes, so with the 1048576 bytes named in the message the
  // room is 1048576 - 19 - 17 = 1048540. A value of exactly that length makes the file exactly the
  // bound.
  const std::size_t room = kMaxUserScriptSize - others.size() - std::string("TestSavedText \"\"\n").size();
  const struct {
    const char* what;
    std::size_t length;
    bool taken;
  } cases[] = {
      {"one past the room", room + 1, false},
      {"far past it", room + 100000, false},
      {"just the room", room, true},
  };
  const fs::path file = folder / "GameVars.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting each case from "short" makes a refusal show as a size of 5.
    text.value = "short";
    log.Mark();
    commands->ExecuteCommandString("TestSavedText \"" + std::string(c.length, 'x') + "\"");
    EXPECT_EQ(text.value.size(), c.taken ? c.length : 5u);
    const bool told = !log.Errors().empty() &&
                      log.Errors().back().find("TestSavedText stays as it was: a value of " +
                                               std::to_string(c.length) +
                                               " characters was refused, with it the saved variables would pass "
                                               "the 1048576 bytes the next start reads.") != std::string::npos;
    EXPECT_EQ(told, !c.taken) << ::testing::PrintToString(log.Errors());
    ASSERT_TRUE(vars->WriteGameVars(file));
    EXPECT_LE(fs::file_size(file), kMaxUserScriptSize);
    // A value of exactly the room fills the file to the last byte, which checks the room
    // arithmetic.
    if (c.taken) EXPECT_EQ(fs::file_size(file), kMaxUserScriptSize);
  }
  // A variable that is not saved takes any length.
  commands->ExecuteCommandString("TestUnsavedText \"" + std::string(kMaxUserScriptSize, 'y') + "\"");
  EXPECT_EQ(unsaved.value.size(), kMaxUserScriptSize);

  // Past the bound by the program's own hand: left out, the rest saved.
  text.value = std::string(kMaxUserScriptSize, 'z');
  log.Mark();
  ASSERT_TRUE(vars->WriteGameVars(file));
  EXPECT_EQ(ReadWholeFile(file), others);
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                              "ERROR: Game variable 'TestSavedText' was not saved: with it the saved variables would "
                              "pass the 1048576 bytes the next start reads."}));
}

// Three failures each log one error line starting "ERROR: ". The first is a folder standing at the
// target, which is neither removed nor replaced, so its contents survive. The second is a missing
// parent folder. The third is SaveGameVars on the configured path, whose message names the alias
// instead of the real path.
TEST_F(GameVarManagerTest, FailedWriteIsReportedAndLeavesWhatWasThere) {
  GameVarBool flag("TestSavedOnFailure", true, true);
  // A folder stands where the file should go: it cannot be replaced.
  const fs::path blocked = folder / "GameVars.txt";
  fs::create_directories(blocked / "keep");
  EXPECT_FALSE(vars->WriteGameVars(blocked));
  EXPECT_TRUE(fs::exists(blocked / "keep"));
  // The folder itself is missing.
  EXPECT_FALSE(vars->WriteGameVars(folder / "missing" / "GameVars.txt"));
  // The saved-variables file is named by its alias.
  GameVarManager::SetSavedVariablesFile(blocked, "UserDataPath:/GameVars.txt");
  EXPECT_FALSE(vars->SaveGameVars());
  const std::vector<std::string> errors = log.Errors();
  ASSERT_EQ(errors.size(), 3u);
  for (const std::string& error : errors) EXPECT_EQ(error.rfind("ERROR: ", 0), 0u) << error;
  EXPECT_EQ(errors[2].rfind("ERROR: Could not write the saved game variables to "
                            "'UserDataPath:/GameVars.txt': ",
                            0),
            0u)
      << errors[2];
  // A failed write creates no folder on its way.
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

// A variable kind of the game's own whose text form is not quoted.
class RawTextVar : public GameVar {
 public:
  RawTextVar(const char* name, std::string text)
      : GameVar(name, "(No description)", {}, true), m_text(std::move(text)) {}
  void SetFromString(const std::string& text) override { m_text = text; }
  std::string GetValueString() const override { return m_text; }

 private:
  std::string m_text;
};

TEST_F(GameVarManagerTest, CommentMarkersAndIncludesSurviveOnlyInsideQuotes) {
  GameVarString url("TestSavedUrl", "http://host/*x*/", true);
  GameVarString include("TestSavedInclude", "#include \"x.cfg\"", true);
  RawTextVar raw("TestSavedRaw", "a//b");
  RawTextVar rawInclude("TestSavedRawInclude", "#include");
  RawTextVar plain("TestSavedPlain", "a / b");
  const fs::path file = folder / "GameVars.txt";
  ASSERT_TRUE(vars->WriteGameVars(file));
  const std::string text = ReadWholeFile(file);
  EXPECT_EQ(text,
            "TestSavedUrl \"http:/\"\"/host/\"\"*x*/\"\n"
            "TestSavedInclude \"#\"\"include \\\"x.cfg\\\"\"\n"
            "TestSavedPlain a / b\n");
  // Comment removal and the include search find nothing left to take.
  EXPECT_EQ(text.find("//"), std::string::npos);
  EXPECT_EQ(text.find("/*"), std::string::npos);
  EXPECT_EQ(text.find("#include"), std::string::npos);
  EXPECT_EQ(log.Errors(),
            (std::vector<std::string>{
                "ERROR: Game variable 'TestSavedRaw' was not saved: its text holds a comment or "
                "#include outside quotes.",
                "ERROR: Game variable 'TestSavedRawInclude' was not saved: its text holds a "
                "comment or #include outside quotes."}));

  url.value = "";
  include.value = "";
  ParseBuffer script(text, "UserDataPath:/GameVars.txt");
  // Comments are stripped before the lines run, so a marker left in the file would cut a value
  // short. Both values come back whole.
  script.StripComments();
  commands->ExecuteLinesOfBuffer(script, "UserDataPath:/GameVars.txt");
  EXPECT_EQ(url.value, "http://host/*x*/");
  EXPECT_EQ(include.value, "#include \"x.cfg\"");
}

// The shutdown's step and the save alone (an exit without the shutdown)
// write alike.
TEST_F(GameVarManagerTest, ShutdownWritesTheSavedFileOnlyWhenAskedTo) {
  GameVarBool flag("TestSavedAtShutdown", true, true);
  for (const bool alone : {false, true}) {
    SCOPED_TRACE(alone ? "SaveForExit" : "BeginShutdown");
    const fs::path file = folder / (alone ? "alone" : "shutdown") / "GameVars.txt";
    fs::create_directories(file.parent_path());
    GameVarManager::SetSavedVariablesFile(file, "UserDataPath:/GameVars.txt");
    auto step = [&] { alone ? vars->SaveForExit() : vars->BeginShutdown(); };
    vars->SetSaveOnShutdown(false);
    step();
    // With saving off, the step must not even create the file.
    EXPECT_FALSE(fs::exists(file));
    vars->SetSaveOnShutdown(true);
    step();
    EXPECT_NE(ReadWholeFile(file).find("TestSavedAtShutdown true\n"), std::string::npos);
  }
}

// The source gives name and value pairs. An unknown name and the "exec" pair are skipped without a
// log line. The known variable is set and marked as set from the command line.
TEST_F(GameVarManagerTest, CommandLineSetsVariablesAndMarksThem) {
  GameVarStreamableType<unsigned int> width("TestCmdWidth", 1024, true);
  GameVarBool untouched("TestCmdUntouched", false, false);
  GameVarManager::SetCommandLineSource([] {
    return std::vector<std::string>{"TestCmdWidth", "800", "NotAVariable", "1", "exec", "x"};
  });
  vars->ApplyCommandLine();
  EXPECT_EQ(width.value, 800u);
  EXPECT_TRUE(width.m_setFromCommandLine);
  EXPECT_FALSE(untouched.m_setFromCommandLine);
  EXPECT_TRUE(log.Texts().empty()) << "applied silently";

  const fs::path file = folder / "GameVars.txt";
  ASSERT_TRUE(vars->WriteGameVars(file));
  // A value from the command line is still written when saving.
  EXPECT_NE(ReadWholeFile(file).find("TestCmdWidth 800\n"), std::string::npos);
}

// Registering a variable under an alias's name removes the alias, with one error line. Afterwards
// the name sets the variable, and the recorder the alias ran is not called.
TEST_F(GameVarManagerTest, VariableRegisteredUnderAnAliasNameReplacesTheAlias) {
  AddRecorder("Rec");
  commands->ExecuteCommandString("Alias TestShadow \"Rec from alias\"");
  // Alias lookup ignores case, like variable lookup.
  ASSERT_TRUE(commands->IsAlias("testshadow"));
  GameVarStreamableType<int> shadow("TestShadow", 1, false);
  EXPECT_FALSE(commands->IsAlias("TestShadow"));
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                              "ERROR: 'TestShadow' is no longer an alias because a GameVar has "
                              "been registered with the same name."}));
  commands->ExecuteCommandString("TestShadow 9");
  EXPECT_EQ(shadow.value, 9);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace tesk::testing
