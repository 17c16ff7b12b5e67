/*
 * Tests single game variables. It covers how each kind reads its text (int, unsigned and float
 * with optional ranges, bool, vectors, colours, strings) and what a refused value logs, with the
 * value in force kept. It also checks the text form each kind writes and that it reads back,
 * change callbacks behind the global gate, validators, Describe output, and the Developer and
 * ShowFPS variables raising events. Most tests use the ConsoleTest fixture, which answers message
 * boxes Yes and leaves the change gate empty, which keeps callbacks from running. The last test
 * builds its own registry to check variables made before it starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/tests/console/ConsoleTestSupport.h"

namespace tesk::testing {
namespace {

using GameVarTest = ConsoleTest;

// A value the variable cannot take keeps the value in force, and the
// console says what was refused and what the variable takes (a typed
// "CommandHistoryDepth 3.5" is neither lost in silence nor taken as 3).
TEST_F(GameVarTest, NumbersTakeOnlyAWholeNumberInRangeAndRefuseTheRestAloud) {
  // The last two arguments of step, depth and speed are inclusive bounds; the variables without
  // them take their type's whole range.
  GameVarStreamableType<int> i("TestInt", 7, false);
  GameVarStreamableType<unsigned int> u("TestUnsigned", 7, false);
  GameVarStreamableType<float> f("TestFloat", 7.0f, false);
  GameVarStreamableType<double> d("TestDouble", 7.0, false);
  GameVarStreamableType<int> step("TestStep", 7, false, "(No description)", 1, 1000);
  GameVarStreamableType<unsigned int> depth("TestDepth", 7u, false, "(No description)", 1u, 1000u);
  GameVarStreamableType<float> speed("TestSpeed", 7.0f, false, "(No description)", 0.0f, 2.5f);
  const std::string anyInt = "it takes a whole number from -2147483648 to 2147483647";
  const std::string anyUnsigned = "it takes a whole number from 0 to 4294967295";
  const std::string aNumber = "it takes a number";
  struct Case {
    GameVar* var;
    const char* text;
    const char* expected;
    std::string refusal;  // what the red line says after the text; empty when taken
  } cases[] = {
      {&i, "12", "12", ""},
      {&i, "  -3 ", "-3", ""},
      {&i, "+4", "4", ""},
      {&i, "12abc", "7", anyInt},
      {&i, "3.5", "7", anyInt},
      {&i, "1e3", "7", anyInt},
      {&i, "abc", "7", anyInt},
      {&i, "", "7", anyInt},
      {&i, "99999999999", "7", anyInt},
      {&u, "42", "42", ""},
      {&u, "42 x", "7", anyUnsigned},
      {&u, "x", "7", anyUnsigned},
      {&u, "-5", "7", anyUnsigned},
      {&u, "-0", "0", ""},
      {&u, "4294967295", "4294967295", ""},
      {&u, "4294967296", "7", anyUnsigned},
      {&f, "0.5", "0.5", ""},
      {&f, "1.0", "1", ""},
      {&f, "1e30", "1e+30", ""},
      {&f, "1e39", "7", aNumber},
      {&f, "2.25junk", "7", aNumber},
      {&f, "2x", "7", aNumber},
      {&f, "junk", "7", aNumber},
      {&d, "1e3", "1000", ""},
      {&d, "-0.125\t", "-0.125", ""},
      {&step, "1", "1", ""},
      {&step, "1000", "1000", ""},
      {&step, "0", "7", "it takes a whole number from 1 to 1000"},
      {&step, "1001", "7", "it takes a whole number from 1 to 1000"},
      {&step, "-4", "7", "it takes a whole number from 1 to 1000"},
      {&depth, "3.5", "7", "it takes a whole number from 1 to 1000"},
      {&depth, "0", "7", "it takes a whole number from 1 to 1000"},
      {&speed, "0", "0", ""},
      {&speed, "2.5", "2.5", ""},
      {&speed, "2.6", "7", "it takes a number from 0 to 2.5"},
      {&speed, "-0.1", "7", "it takes a number from 0 to 2.5"},
  };
  for (const Case& c : cases) {
    // Every variable is reset to 7 before each case, so the "stays 7" in the expected message
    // holds whichever variable the case uses.
    for (auto* var : {&i, &step}) var->value = 7;
    for (auto* var : {&u, &depth}) var->value = 7;
    for (auto* var : {&f, &speed}) var->value = 7.0f;
    d.value = 7.0;
    log.Mark();
    c.var->SetFromString(c.text);
    EXPECT_EQ(c.var->GetValueString(), c.expected) << c.var->GetName() << " from '" << c.text << "'";
    if (!c.refusal.empty()) {
      // For example, TestInt from "3.5" must log: TestInt stays 7: "3.5" was refused, it takes a
      // whole number from -2147483648 to 2147483647.
      const std::string line = c.var->GetName().str() + " stays 7: \"" + c.text + "\" was refused, " + c.refusal + ".";
      EXPECT_EQ(log.Errors(), std::vector<std::string>{line}) << c.text;
    } else {
      // A taken value logs nothing at all, not just no error.
      EXPECT_TRUE(log.Texts().empty()) << c.text;
    }
  }
}

// A truth value reads as the tokenizer reads one in every other console
// line and data file: the words in any case, or 1 and 0.
TEST_F(GameVarTest, BoolTakesTheTokenizersTruthValuesAndRefusesTheRestAloud) {
  // Blanks around the word are allowed, but "01", "2", "yes", "1abc" and trailing words are
  // refused. Each refusal logs one line and keeps false.
  GameVarBool b("TestBool", false, false);
  struct Case {
    const char* text;
    bool changes;
    bool refused;
  } cases[] = {{"true", true, false},  {"TRUE", true, false},   {"True", true, false},  {" true ", true, false},
               {"1", true, false},     {"yes", false, true},    {"maybe", false, true}, {"2", false, true},
               {"", false, true},      {"1abc", false, true},   {"true x", false, true}, {"01", false, true}};
  for (const Case& c : cases) {
    b.value = false;
    log.Mark();
    b.SetFromString(c.text);
    EXPECT_EQ(b.value, c.changes) << "from '" << c.text << "'";
    if (c.refused) {
      EXPECT_EQ(log.Errors(), std::vector<std::string>{"TestBool stays false: \"" + std::string(c.text) +
                                                       "\" was refused, it takes true, false, 1 or 0."});
    } else {
      EXPECT_TRUE(log.Texts().empty()) << c.text;
    }
  }
  b.value = true;
  b.SetFromString("False");
  EXPECT_FALSE(b.value);
  b.value = true;
  b.SetFromString("0");
  // Text read as "0" is shown as the word "false"; the text form always uses the words.
  EXPECT_EQ(b.GetValueString(), "false");
  b.value = true;
  EXPECT_EQ(b.GetValueString(), "true");
}

// Only SetFromString runs the callback, and only while the gate function returns true. It runs
// even when the value does not change.
TEST_F(GameVarTest, ChangeCallbackRunsOnEverySetOnlyWhileTheGateIsOpen) {
  int calls = 0;
  bool scriptsReady = false;
  GameVar::SetChangeCallbackGate([&] { return scriptsReady; });
  GameVarBool b("TestBoolCallback", false, false, "(No description)", [&] { ++calls; });
  GameVarString s("TestStringCallback", "x", false, "(No description)", [&] { ++calls; });

  b.SetFromString("true");  // while the start-up scripts run
  s.SetFromString("y");
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(b.value);

  scriptsReady = true;
  b.SetFromString("true");  // unchanged value still notifies
  EXPECT_EQ(calls, 1);
  s.SetFromString("y");
  EXPECT_EQ(calls, 2);
  b.value = false;  // direct writes by the owner do not notify
  EXPECT_EQ(calls, 2);
}

TEST_F(GameVarTest, VectorsAndColoursReadTheirTextForms) {
  GameVarStreamableType<Vector2> v("TestVector", Vector2(0, 0), false);
  // Parentheses and commas are optional; two numbers separated by blanks are enough.
  for (const char* text : {"3 4", "(3,4)", "( 3 , 4 )"}) {
    v.value = Vector2(0, 0);
    v.SetFromString(text);
    EXPECT_EQ(v.value, Vector2(3, 4)) << text;
  }
  EXPECT_EQ(v.GetValueString(), "( 3, 4 )");

  GameVarStreamableType<IntVector2> iv("TestIntVector", IntVector2(-1, -1), false);
  // Int vector components are truncated toward zero: -1.7 becomes -1 and 2.9 becomes 2.
  iv.SetFromString("(-1.7, 2.9)");
  EXPECT_EQ(iv.value, IntVector2(-1, 2));
  EXPECT_EQ(iv.GetValueString(), "( -1, 2 )");

  GameVarStreamableType<Rgba> c("TestColour", Rgba(1, 2, 3, 4), false);
  EXPECT_EQ(c.GetValueString(), "( 1, 2, 3, 4 )");
  // Three components leave alpha at 255; a fourth sets it.
  c.SetFromString("(10, 20, 30)");
  EXPECT_EQ(c.value, Rgba(10, 20, 30, 255));
  c.SetFromString(" 10 20 30 40 ");
  EXPECT_EQ(c.value, Rgba(10, 20, 30, 40));
  c.SetFromString("(0,255,1,2)");
  EXPECT_EQ(c.value, Rgba(0, 255, 1, 2));
  EXPECT_TRUE(log.Errors().empty());
}

// Text left after a vector or a colour, and a colour component outside 0 to
// 255 (which the tokenizer would wrap to its low eight bits), are refused
// aloud and keep the value.
TEST_F(GameVarTest, VectorsAndColoursRefuseTextAfterTheValueAndComponentsOutOfRange) {
  // The kept text in each case is the variable's form before the attempt, so the expected refusal
  // line can be built from it.
  GameVarStreamableType<Vector2> v("TestVectorStrict", Vector2(5, 6), false);
  GameVarStreamableType<IntVector2> iv("TestIntVectorStrict", IntVector2(5, 6), false);
  GameVarStreamableType<Rgba> c("TestColourStrict", Rgba(5, 6, 7, 8), false);
  const std::string twoNumbers = "it takes two numbers, as in ( 3, 4 )";
  const std::string colour = "it takes three or four whole numbers from 0 to 255, as in ( 255, 128, 0 )";
  struct Case {
    GameVar* var;
    const char* text;
    const char* kept;
    const std::string& refusal;
  } cases[] = {
      {&v, "(3, 4) x", "( 5, 6 )", twoNumbers},       {&v, "3 4 5", "( 5, 6 )", twoNumbers},
      {&iv, "(3, 4))", "( 5, 6 )", twoNumbers},       {&c, "(300, 0, 0)", "( 5, 6, 7, 8 )", colour},
      {&c, "(1, 2, 3, -1)", "( 5, 6, 7, 8 )", colour}, {&c, "(1, 2, 3) 4", "( 5, 6, 7, 8 )", colour},
  };
  for (const Case& k : cases) {
    log.Mark();
    k.var->SetFromString(k.text);
    EXPECT_EQ(k.var->GetValueString(), k.kept) << k.text;
    EXPECT_EQ(log.Errors(), std::vector<std::string>{k.var->GetName().str() + " stays " + k.kept + ": \"" + k.text +
                                                     "\" was refused, " + k.refusal + "."})
        << k.text;
  }
}

TEST_F(GameVarTest, VectorTextFormReadsBackForVeryLargeAndSmallNumbers) {
  // The tokenizer reads no exponent, so the text form never uses one.
  GameVarStreamableType<Vector2> v("TestVectorRange", Vector2(), false);
  // Covers magnitudes from near the float minimum to near the float maximum, a negative small
  // number, and seven significant digits. Each must print without an exponent, read back within a
  // relative 1e-5, and print the same form again.
  const Vector2 values[] = {Vector2(1e-05f, 2.5e6f),        Vector2(1234567.0f, -0.0001f),
                            Vector2(-3.4e38f, 1.17549435e-38f), Vector2(0.000123456f, 999999.0f),
                            Vector2(0.5f, -1.0f)};
  for (const Vector2& value : values) {
    v.value = value;
    const std::string form = v.GetValueString();
    EXPECT_EQ(form.find('e'), std::string::npos) << form;
    v.value = Vector2(7, 7);
    v.SetFromString(form);
    EXPECT_NEAR(v.value.x, value.x, std::fabs(value.x) * 1e-5f) << form;
    EXPECT_NEAR(v.value.y, value.y, std::fabs(value.y) * 1e-5f) << form;
    EXPECT_EQ(v.GetValueString(), form) << "the text form is stable";
  }
  v.value = Vector2(0.5f, -1.0f);
  EXPECT_EQ(v.GetValueString(), "( 0.5, -1 )");
  v.value = Vector2(1e-05f, 2.5e6f);
  // For example, 1e-05f prints as "0.00001" and 2.5e6f as "2500000".
  EXPECT_EQ(v.GetValueString(), "( 0.00001, 2500000 )");
  EXPECT_TRUE(log.Errors().empty());

  // Integers beyond the int range end at its limits.
  GameVarStreamableType<IntVector2> iv("TestIntVectorRange", IntVector2(), false);
  // Values past the int range are clamped to the int limits, not wrapped or refused.
  iv.SetFromString("(99999999999, -99999999999)");
  EXPECT_EQ(iv.value, IntVector2(2147483647, -2147483647 - 1));
}

// A vector text that cannot be parsed logs a heading line and the parser's message, then keeps the
// old value.
TEST_F(GameVarTest, SyntaxErrorInAVectorIsReportedAndKeepsTheValue) {
  GameVarStreamableType<Vector2> v("TestVectorBad", Vector2(5, 6), false);
  v.SetFromString("abc");  // the fixture answers Yes: go on
  EXPECT_EQ(v.value, Vector2(5, 6));
  const std::vector<std::string> errors = log.Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], "Syntax error setting gamevar 'TestVectorBad':");
  ASSERT_GE(errors.size(), 2u);
  EXPECT_EQ(errors[1], "Couldn't find expected floating-point expression.");

  // Declining goes on with the exception.
  MessageBoxAnswer no(MessageBoxResult::No);
  // With the message box answered No, the parse exception reaches the caller and the value still
  // stays.
  EXPECT_THROW(v.SetFromString("(1,,2)"), TeskException);
  EXPECT_EQ(v.value, Vector2(5, 6));
}

// The validator receives the parsed value by reference. It may change it, as 50 is cut to 10, or
// refuse it by throwing, which keeps 10 and logs the two validation lines.
TEST_F(GameVarTest, ValidatorMayAdjustOrRefuseTheParsedValue) {
  GameVarStreamableType<int> i("TestValidated", 1, false);
  i.SetValidator([](int& v) {
    if (v < 0) throw GameVar::ValidationException("must not be negative");
    if (v > 10) v = 10;
  });
  i.SetFromString("50");
  EXPECT_EQ(i.value, 10);
  i.SetFromString("-4");
  EXPECT_EQ(i.value, 10);
  const std::vector<std::string> errors = log.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Validation error setting gamevar 'TestValidated':");
  EXPECT_EQ(errors[1], "must not be negative");
}

// A quoted text is taken whole; without quotes only the first word is taken, so "a b" gives "a".
// An empty text gives an empty string.
TEST_F(GameVarTest, StringsReadAQuotedStringOrOneBareWord) {
  GameVarString s("TestString", "start", false);
  s.SetFromString("\"a b\"");
  EXPECT_EQ(s.value, "a b");
  EXPECT_EQ(s.GetValueString(), "\"a b\"");
  s.SetFromString("a b");
  EXPECT_EQ(s.value, "a");
  s.SetFromString("");
  EXPECT_EQ(s.value, "");
  EXPECT_EQ(s.Get(), "");
  // Quoted parts that touch are one text; a blank between them ends it.
  s.SetFromString("\"http:/\"\"/host\"\"/*\"");
  EXPECT_EQ(s.value, "http://host/*");
  s.SetFromString("\"a\" \"b\"");
  EXPECT_EQ(s.value, "a");
  // Quotes inside a bare word are kept as ordinary characters.
  s.SetFromString("bare\"quoted\"");
  EXPECT_EQ(s.value, "bare\"quoted\"");
}

// The gate is open, so a zero call count shows that a failed parse never reaches the callback.
TEST_F(GameVarTest, StringErrorsAreReportedAndChangeNothing) {
  int calls = 0;
  GameVar::SetChangeCallbackGate([] { return true; });
  GameVarString s("TestStringBad", "kept", false, "(No description)", [&] { ++calls; });
  s.SetFromString("\"open");
  EXPECT_EQ(s.value, "kept");
  EXPECT_EQ(calls, 0);
  const std::vector<std::string> errors = log.Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0],
            "Tried to set string game var 'TestStringBad' using input '\"open', failed with error: ");
}

// Each text, including quotes, backslashes, a trailing backslash and an empty text, must come back
// unchanged from its own quoted form.
TEST_F(GameVarTest, StringTextFormReadsBackAsTheSameText) {
  GameVarString s("TestStringRoundTrip", "", false);
  const std::string values[] = {"plain",       "two words",    "say \"hi\"", "a\\b",
                                "back\\\"quote", "\"",           "C:\\dir\\",  "",
                                "semi;colon",  "ends with \\\" too"};
  for (const std::string& text : values) {
    s.value = text;
    const std::string form = s.GetValueString();
    s.value = "changed";
    s.SetFromString(form);
    EXPECT_EQ(s.value, text) << "text form " << form;
  }
  EXPECT_TRUE(log.Errors().empty());

  // A backslash is escaped only where the reader would take it for an escape.
  struct Form {
    const char* text;
    const char* form;
  } forms[] = {
      {"C:\\Games\\data", "\"C:\\Games\\data\""},
      {"C:\\dir\\", "\"C:\\dir\\\\\""},
      {"a\\\\b", "\"a\\\\\\b\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
  };
  for (const Form& f : forms) EXPECT_EQ(QuoteConsoleString(f.text), f.form) << f.text;
}

// A number shows its default after "Default"; the bool shows none. The string with empty help ends
// with the blank that comes before the help.
TEST_F(GameVarTest, DescribeShowsValueDefaultAndHelp) {
  GameVarStreamableType<int> sleep("TestSleepMSPerFrame", 0, false, "(No description)");
  sleep.SetFromString("5");
  EXPECT_EQ(sleep.Describe(), "TestSleepMSPerFrame 5 Default 0 (No description)");
  GameVarBool b("TestDescribedBool", true, false, "Some help");
  EXPECT_EQ(b.Describe(), "TestDescribedBool true Some help");
  GameVarString s("TestDescribedString", "x y", false, "");
  EXPECT_EQ(s.Describe(), "TestDescribedString \"x y\" ");
}

// Developer and ShowFPS are program-wide, so their values are saved here and put back at the end.
// The scoped connections remove the event handlers when the test ends.
TEST_F(GameVarTest, DeveloperAndShowFPSAnnounceConsoleChanges) {
  std::vector<std::string> fired;
  boost::signals2::scoped_connection a = EventSystem::Get().RegisterHandler(
      "DeveloperChanged", [&](const NamedParams&) { fired.push_back("DeveloperChanged"); });
  boost::signals2::scoped_connection b = EventSystem::Get().RegisterHandler(
      "ShowFPSChanged", [&](const NamedParams&) { fired.push_back("ShowFPSChanged"); });
  const bool developer = Developer.value;
  const bool showFps = ShowFPS.value;

  Developer.SetFromString("1");  // start-up scripts: gate closed
  EXPECT_TRUE(fired.empty());
  GameVar::SetChangeCallbackGate([] { return true; });
  Developer.SetFromString("1");
  ShowFPS.SetFromString("true");
  // Once the gate is open, each set raises that variable's event, in the order set.
  EXPECT_EQ(fired, (std::vector<std::string>{"DeveloperChanged", "ShowFPSChanged"}));
  EXPECT_TRUE(Developer);
  EXPECT_EQ(Developer.GetHelp(), "");

  Developer.value = developer;
  ShowFPS.value = showFps;
}

// Variables built before any registry starts are kept pending and join it at Startup in
// construction order, behind any already registered. One destroyed before then never joins. After
// Startup a new variable joins at once at the end, and a destroyed one can no longer be found.
TEST(GameVarRegistrationTest, VariablesBuiltBeforeTheRegistryJoinItInConstructionOrder) {
  InternalCommand::ResetGlobalRegistrationForTesting();
  GameVarManager::SetCommandLineSource([] { return std::vector<std::string>(); });
  auto first = std::make_unique<GameVarBool>("TestPendingFirst", false, false);
  auto second = std::make_unique<GameVarBool>("TestPendingSecond", false, false);
  auto gone = std::make_unique<GameVarBool>("TestPendingGone", false, false);
  gone.reset();  // destroyed before the registry took it over

  GameVarManager registry;
  registry.Startup();
  const std::vector<GameVar*>& all = registry.GetGameVars();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2], first.get());
  EXPECT_EQ(all[all.size() - 1], second.get());
  EXPECT_EQ(registry.FindGameVar("TestPendingGone"), nullptr);

  GameVarBool late("TestRegisteredAtOnce", false, false);
  EXPECT_EQ(registry.GetGameVars().back(), &late);
  second.reset();
  EXPECT_EQ(registry.FindGameVar("TestPendingSecond"), nullptr);

  registry.Shutdown();
  first.reset();  // after shutdown the registry is no longer touched
  GameVarManager::SetCommandLineSource({});
  InternalCommand::ResetGlobalRegistrationForTesting();
}

}  // namespace
}  // namespace tesk::testing
