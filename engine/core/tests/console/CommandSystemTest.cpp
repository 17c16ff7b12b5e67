/*
 * Tests how CommandSystem parses and runs command lines. The suite covers splitting at semicolons
 * outside quotes, argument text and quoting, aliases and game variables used by name, and the
 * Conditional built-in. It also covers two limits: nesting depth (kMaxNesting) and the number of
 * nested commands one line may run (kMaxNestedCommands), including lines started from inside
 * running commands. Scripts run through ExecuteLinesOfBuffer, which skips a failing line and cites
 * its file and line. Help and name completion round out the suite. The fixture adds recorders
 * "Rec" and "Other", whose calls show up in `calls` as "Name:arguments". Tests check those calls
 * and the error lines the log captures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/ParseBuffer.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/tests/console/ConsoleTestSupport.h"
#include "testing/Sanitizers.h"

namespace tesk::testing {
namespace {

using Calls = std::vector<std::string>;

class CommandSystemTest : public ConsoleTest {
 protected:
  // The base SetUp runs first, so the command system exists when the recorders are added.
  void SetUp() override {
    ConsoleTest::SetUp();
    AddRecorder("Rec");
    AddRecorder("Other");
  }
};

TEST_F(CommandSystemTest, LineSplitsAtSemicolonsOutsideQuotes) {
  struct Case {
    const char* line;
    Calls expected;
  } cases[] = {
      {"Rec a;Rec b; Rec c", {"Rec:a", "Rec:b", "Rec:c"}},
      {"Rec a;; ;Rec b;", {"Rec:a", "Rec:b"}},
      {"Rec say \"a;b\" end", {"Rec:say \"a;b\" end"}},
      {"Rec \"x\"\"y\";Other", {"Rec:\"x\"\"y\"", "Other:"}},
      {"   Rec   spaced  args  ", {"Rec:  spaced  args  "}},
      {"Rec \"esc \\\" quote\"", {"Rec:\"esc \\\" quote\""}},
      {"", {}},
      {" ; ", {}},
  };
  for (const Case& c : cases) {
    calls.clear();
    commands->ExecuteCommandString(c.line);
    EXPECT_EQ(calls, c.expected) << c.line;
  }
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(CommandSystemTest, OpenQuoteRaisesTheTokenizerError) {
  // An unclosed quote throws out of ExecuteCommandString instead of being logged.
  EXPECT_THROW(commands->ExecuteCommandString("Rec \"never closed"), TeskException);
}

TEST_F(CommandSystemTest, TabIsPartOfTheName) {
  // Only a space separates the name, so "Rec\tx" is one unknown name.
  commands->ExecuteCommandString("Rec\tx");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(log.Errors(),
            Calls{"ERROR: Unknown command \"Rec\tx\"; type HELP for a list of commands."});
}

TEST_F(CommandSystemTest, UnknownNameIsReportedAsTyped) {
  commands->ExecuteCommandString("NoSuchThing 1 2");
  EXPECT_EQ(log.Errors(),
            Calls{"ERROR: Unknown command \"NoSuchThing\"; type HELP for a list of commands."});
}

TEST_F(CommandSystemTest, AliasRunsItsCommandStringAndIgnoresArguments) {
  // The quoted alias body keeps its semicolons. "GO" matches "go" case-insensitively, and the
  // words after it are dropped.
  commands->ExecuteCommandString("Alias go \"Rec a; Rec b\"");
  commands->ExecuteCommandString("GO ignored words; Other");
  EXPECT_EQ(calls, (Calls{"Rec:a", "Rec:b", "Other:"}));
  calls.clear();
  commands->ExecuteCommandString("Alias go Other");  // redefined
  commands->ExecuteCommandString("go");
  EXPECT_EQ(calls, Calls{"Other:"});
  calls.clear();
  // An alias with no command string is accepted and runs nothing, with no error.
  commands->ExecuteCommandString("Alias nothing");  // no command string: does nothing
  commands->ExecuteCommandString("nothing");
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(CommandSystemTest, AliasKeepsEscapedQuotesForTheCommandItRuns) {
  GameVarString text("TestAliasText", "", false);
  // Two levels of unquoting: the alias stores TestAliasText "a \" b", and running that sets the
  // variable to a " b.
  commands->ExecuteCommandString("Alias settext \"TestAliasText \\\"a \\\\\\\" b\\\"\"");
  commands->ExecuteCommandString("settext");
  // Two levels of quoting: the alias text is TestAliasText "a \" b".
  EXPECT_EQ(text.value, "a \" b");
}

TEST_F(CommandSystemTest, StringValuesWithQuotesAndBackslashesReadBackAsWritten) {
  GameVarString text("TestRoundTripText", "", false);
  // Each value is written with GetValueString and run back as a command. Trailing backslashes, an
  // embedded semicolon and the empty string must all come back unchanged.
  for (const std::string value : {"C:\\dir\\", "a\\\"b", "x\\\\y", "with space\\", "say \"hi\"; Quit", ""}) {
    text.value = value;
    const std::string line = "TestRoundTripText " + text.GetValueString();
    text.value = "changed";
    commands->ExecuteCommandString(line);
    EXPECT_EQ(text.value, value) << line;
  }
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(CommandSystemTest, AliasIsRefusedForCommandsAndVariablesAndBadSyntax) {
  GameVarBool flag("TestAliasFlag", false, false);
  // Three commands on one line give three errors in order. The variable check is case-insensitive,
  // and the name is reported as typed.
  commands->ExecuteCommandString("Alias Rec Other; Alias testaliasflag Other; Alias");
  EXPECT_FALSE(commands->IsAlias("Rec"));
  EXPECT_FALSE(commands->IsAlias("TestAliasFlag"));
  EXPECT_EQ(log.Errors(),
            (Calls{"ERROR: 'Rec' was not registered as a command alias because it is a real command.",
                   "ERROR: 'testaliasflag' was not registered as a command alias because it is "
                   "already a game variable.",
                   "ERROR: Invalid Alias command. Syntax is Alias <name> \"<commandString>\""}));
}

TEST_F(CommandSystemTest, AliasWinsOverACommandOfTheSameName) {
  commands->ExecuteCommandString("Alias Both Other");
  CommandHandle both;
  // Registering a command after an alias of the same name leaves the alias in place, and the alias
  // is what runs.
  RegisterConsoleCommand(both, "Both", [this](const std::string&) { calls.push_back("command"); },
                         nullptr, "", "");
  ASSERT_TRUE(both);
  commands->ExecuteCommandString("both");
  EXPECT_EQ(calls, Calls{"Other:"});
}

TEST_F(CommandSystemTest, VariableNameShowsItAndWithAValueSetsIt) {
  // The name alone prints "name value Default default description". A value sets the variable and
  // prints the line again with the new value.
  GameVarStreamableType<int> sleep("TestSleep", 0, false, "(No description)");
  commands->ExecuteCommandString("testsleep");
  commands->ExecuteCommandString("TestSleep 5");
  EXPECT_EQ(sleep.value, 5);
  EXPECT_EQ(log.Texts(), (Calls{"TestSleep 0 Default 0 (No description)",
                                "TestSleep 5 Default 0 (No description)"}));
}

TEST_F(CommandSystemTest, ConditionalRunsTheBranchOfABoolVariable) {
  GameVarBool flag("TestCondFlag", true, false);
  GameVarStreamableType<int> number("TestCondNumber", 1, false);
  struct Case {
    const char* line;
    bool flagValue;
    Calls expected;
    bool usageError;
  } cases[] = {
      {"Conditional TestCondFlag \"Rec yes; Rec again\" \"Rec no\"", true, {"Rec:yes", "Rec:again"}, false},
      {"Conditional TestCondFlag \"Rec yes\" \"Rec no\"", false, {"Rec:no"}, false},
      {"Conditional TestCondFlag \"Rec yes\"", false, {}, false},
      {"Conditional TestCondNumber \"Rec yes\" \"Rec no\"", true, {}, true},
      {"Conditional NoSuchVar \"Rec yes\" \"Rec no\"", true, {}, true},
      {"Conditional", true, {}, true},
  };
  for (const Case& c : cases) {
    calls.clear();
    log.Mark();
    flag.value = c.flagValue;
    commands->ExecuteCommandString(c.line);
    EXPECT_EQ(calls, c.expected) << c.line;
    const Calls usage{"ERROR: Invalid usage. Syntax is Conditional <GameVarBool> "
                      "<CommandStringToExecuteIfTrue> [CommandStringToExecuteIfFalse]"};
    EXPECT_EQ(log.Errors(), c.usageError ? usage : Calls{}) << c.line;
  }
}

TEST_F(CommandSystemTest, NestingTooDeepIsRefusedWithAnErrorLine) {
  // The alias calls itself until the depth limit: one error line, and the rest of the line still
  // runs.
  commands->ExecuteCommandString("Alias loop loop");
  commands->ExecuteCommandString("loop; Rec after");
  EXPECT_EQ(calls, Calls{"Rec:after"}) << "the rest of the line still runs";
  const Calls errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("ERROR: ", 0), 0u);

  GameVarBool flag("TestNestFlag", true, false);
  // Recursion through Conditional counts toward the same depth.
  commands->ExecuteCommandString("Alias cond \"Conditional TestNestFlag cond\"");
  log.Mark();
  commands->ExecuteCommandString("cond");
  ASSERT_EQ(log.Errors().size(), 1u);

  // Two aliases calling each other: also stopped.
  commands->ExecuteCommandString("Alias ping pong; Alias pong ping");
  log.Mark();
  commands->ExecuteCommandString("ping");
  ASSERT_EQ(log.Errors().size(), 1u);
}

TEST_F(CommandSystemTest, BranchingRecursionEndsAfterOneErrorLine) {
  // Each level runs itself twice: without stopping the whole nested chain at
  // the limit this would take 2^32 refused calls.
  GameVarBool flag("TestBranchFlag", true, false);
  struct Case {
    const char* setup;
    const char* line;
  } cases[] = {
      {"Alias twice \"twice; twice; Rec never\"", "twice; Rec after"},
      {"Alias cond2 \"Conditional TestBranchFlag \\\"cond2; cond2\\\"\"", "cond2; Rec after"},
      {"Alias left \"right; right\"; Alias right \"left; left\"", "left; Rec after"},
  };
  for (const Case& c : cases) {
    commands->ExecuteCommandString(c.setup);
    calls.clear();
    log.Mark();
    commands->ExecuteCommandString(c.line);
    EXPECT_EQ(calls, Calls{"Rec:after"}) << c.setup;
    const Calls errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u) << c.setup;
    EXPECT_EQ(errors[0].rfind("ERROR: ", 0), 0u);
    EXPECT_NE(errors[0].find("nest more than 32 deep"), std::string::npos) << errors[0];
  }

  // The stop reaches no further than the line that started it.
  calls.clear();
  // The stop ends with its line: a new line runs normally.
  commands->ExecuteCommandString("Alias ok \"Rec fine\"");
  commands->ExecuteCommandString("ok");
  EXPECT_EQ(calls, Calls{"Rec:fine"});
}

TEST_F(CommandSystemTest, ScriptLineThatHitsTheLimitIsSkippedAndTheScriptGoesOn) {
  commands->ExecuteCommandString("Alias twice \"twice; twice\"");
  ParseBuffer script("Rec first\ntwice; Rec same line\nRec next\n", "test.cfg");
  commands->ExecuteLinesOfBuffer(script, "GameDataPath:/test.cfg");
  EXPECT_EQ(calls, (Calls{"Rec:first", "Rec:next"}));
  const Calls errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("nest more than 32 deep"), std::string::npos) << errors[0];
}

TEST_F(CommandSystemTest, ChainsUpToTheLimitStillRun) {
  // a1 -> a2 -> ... -> a32 -> Rec: 32 nested alias levels.
  for (int i = 1; i < CommandSystem::kMaxNesting; ++i) {
    commands->SetAlias("a" + std::to_string(i), "a" + std::to_string(i + 1));
  }
  commands->SetAlias("a" + std::to_string(CommandSystem::kMaxNesting), "Rec deep");
  commands->ExecuteCommandString("a1");
  EXPECT_EQ(calls, Calls{"Rec:deep"});
  EXPECT_TRUE(log.Errors().empty());

  // a0 -> a1 makes 33 levels, one over the limit: nothing reaches Rec and one error is logged.
  commands->SetAlias("a0", "a1");  // one more level
  calls.clear();
  commands->ExecuteCommandString("a0");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(CommandSystemTest, AliasFanOutStopsAfterItsBudgetOfNestedCommands) {
  // a0 runs a1 twice, a1 runs a2 twice, ... a31 runs Rec: within the
  // nesting limit, yet 2^31 commands. The line stops once it has run its
  // budget of nested commands, with one red line, and the next line runs
  // afresh.
  std::string setup;
  // Builds aliases a0..a30, each running the next alias twice, so a0 would reach Rec 2^31 times.
  for (int i = 0; i < 31; ++i) {
    const std::string next = "a" + std::to_string(i + 1);
    setup += "Alias a" + std::to_string(i) + " \"" + next + ";" + next + "\"; ";
  }
  setup += "Alias a31 \"Rec x\"";
  commands->ExecuteCommandString(setup);
  log.Mark();
  commands->ExecuteCommandString("a0; Rec after");
  // Many commands run before the budget stops the line. "Rec after" is cut off along with the
  // rest.
  EXPECT_GT(calls.size(), 1000u);
  EXPECT_LE(calls.size(), static_cast<std::size_t>(CommandSystem::kMaxNestedCommands));
  EXPECT_NE(calls.back(), "Rec:after") << "the whole line stops";
  const Calls errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("ERROR: ", 0), 0u);
  EXPECT_NE(errors[0].find("nested commands"), std::string::npos) << errors[0];

  // The same through a script run from the top level: the script stops.
  calls.clear();
  log.Mark();
  ParseBuffer script("a0\nRec next\n", "fan.cfg");
  commands->ExecuteLinesOfBuffer(script, "GameDataPath:/fan.cfg");
  EXPECT_LE(calls.size(), static_cast<std::size_t>(CommandSystem::kMaxNestedCommands));
  EXPECT_EQ(log.Errors().size(), 1u);

  // A command given on its own (as the command line gives them) too.
  calls.clear();
  log.Mark();
  // Execute with a name and arguments is budgeted the same way as a line.
  commands->Execute("a0", "");
  EXPECT_LE(calls.size(), static_cast<std::size_t>(CommandSystem::kMaxNestedCommands));
  EXPECT_EQ(log.Errors().size(), 1u);

  calls.clear();
  commands->ExecuteCommandString("a29; Rec after");
  // a29 runs a30 twice and each a30 runs a31 twice, giving four "Rec:x" and then "Rec after". The
  // budget starts afresh for this line.
  EXPECT_EQ(calls, (Calls{"Rec:x", "Rec:x", "Rec:x", "Rec:x", "Rec:after"}));
}

// A line that a screen or a binding starts from inside a running command
// (an "Event" whose handler runs a widget's action, which fires the event
// again) counts as a nested level: the loop ends with one red line instead
// of overflowing the stack, and fan-out stops at the line's budget.
TEST_F(CommandSystemTest, LinesStartedByScreensAndBindingsCountAgainstTheLimits) {
  // "Fire n" runs the action with n + 1 for "%", or "Rec leaf" from the
  // depth `leafAt` on.
  std::string action;
  int leafAt = 1000;
  int fired = 0;
  CommandHandle fire;
  RegisterConsoleCommand(
      fire, "Fire",
      [&](const std::string& arguments) {
        ++fired;
        // The argument is the depth. From `leafAt` on, the line is "Rec leaf" instead of the
        // action.
        const int depth = std::atoi(arguments.c_str());
        std::string line = depth >= leafAt ? "Rec leaf" : action;
        const std::string next = std::to_string(depth + 1);
        // Puts depth + 1 in place of each '%', resuming the search after the inserted digits. At
        // depth 0, "Fire %; Rec once" becomes "Fire 1; Rec once".
        for (std::size_t at = line.find('%'); at != std::string::npos; at = line.find('%', at + next.size())) {
          line.replace(at, 1, next);
        }
        // Runs the line as a triggered line, and the label names it in the error text checked
        // below.
        commands->ExecuteTriggeredCommandString(line, "Widget action");
      },
      nullptr, "fires the fake event", "");
  struct Case {
    const char* what;
    const char* action;
    int leafAt;
    const char* error;
  } cases[] = {
      {"an action that fires its own event", "Fire %; Rec once", 1000,
       "Widget action not executed: commands nest more than 32 deep"},
      // Twenty levels, each firing twice: a million actions.
      {"an action that fires its own event twice", "Fire %; Fire %", 20, "nested commands"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    action = c.action;
    leafAt = c.leafAt;
    fired = 0;
    calls.clear();
    log.Mark();
    // Started from a frame (no line running), then from a console line.
    commands->ExecuteTriggeredCommandString("Fire 0", "Widget action");
    // The count can exceed the budget by one, for the Fire call that started the chain.
    EXPECT_LE(fired, CommandSystem::kMaxNestedCommands + 1);
    commands->ExecuteCommandString("Fire 0; Rec after");
    EXPECT_LE(fired, 2 * (CommandSystem::kMaxNestedCommands + 1));
    // A self-firing chain stops at the limit, and that stop also cuts the "Rec once" left in each
    // enclosing line, so none runs.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Rec:once"), 0);
    const Calls errors = log.Errors();
    // One error for the chain started from no running line and one for the chain started from the
    // console line.
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& error : errors) EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // A line within the limits runs whole, and the next one afresh.
  action = "Rec from action";
  leafAt = 1000;
  calls.clear();
  log.Mark();
  // Fire 0 is below `leafAt`, so it runs "Rec from action" once per start and stays within both
  // limits.
  commands->ExecuteTriggeredCommandString("Rec a; Fire 0", "Binding of F1");
  commands->ExecuteCommandString("Fire 0");
  EXPECT_EQ(calls, (Calls{"Rec:a", "Rec:from action", "Rec:from action"}));
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(CommandSystemTest, NestingCountRecoversAfterAnException) {
  commands->ExecuteCommandString("Alias boom ThrowTesk");
  // Throws kMaxNesting + 2 times. If a throw left the depth count raised, the later calls would
  // hit the limit and "fine" would be refused.
  for (int i = 0; i < CommandSystem::kMaxNesting + 2; ++i) {
    EXPECT_THROW(commands->ExecuteCommandString("boom"), TeskException);
  }
  commands->ExecuteCommandString("Alias fine \"Rec ok\"");
  commands->ExecuteCommandString("fine");
  EXPECT_EQ(calls, Calls{"Rec:ok"});
}

TEST_F(CommandSystemTest, BuiltInThrowCommandsThrow) {
  // ThrowStd throws a std::runtime_error, which reaches the caller unchanged.
  EXPECT_THROW(commands->Execute("ThrowStd", ""), std::runtime_error);
  try {
    commands->Execute("ThrowTesk", "");
    FAIL();
  } catch (const TeskException& e) {
    EXPECT_EQ(e.GetMessage(), "Message for TeskException thrown with ThrowTesk command");
    EXPECT_EQ(e.GetTitle(), "Title for TeskException");
  }
}

TEST_F(CommandSystemTest, CrashCommandRaisesAnAccessFault) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
#if ZEMTI_ADDRESS_SANITIZER
  // The address sanitizer takes the fault and reports it before exiting.
  EXPECT_EXIT(commands->Execute("Crash", ""), ::testing::ExitedWithCode(1),
              "SEGV on unknown address 0x000000000000");
#else
  // Expects the process to die from an access fault.
  EXPECT_EXIT(commands->Execute("Crash", ""), ::testing::KilledBySignal(SIGSEGV), "");
#endif
}

TEST_F(CommandSystemTest, HelpListsCommandsOrLooksOneUp) {
  CommandHandle exec;
  RegisterConsoleCommand(exec, "exec", nullptr, nullptr, "Loads a file.", "exec <name>");
  commands->ExecuteCommandString("Help");
  const Calls listing = log.Texts();
  ASSERT_FALSE(listing.empty());
  // The first line gives the count of registered commands, as GetCommands reports it.
  EXPECT_EQ(listing[0], "Total of " + std::to_string(commands->GetCommands().size()) +
                            " registered console commands:");
  // Table order is case-insensitive alphabetical; "exec" sorts among the capitals.
  const auto find = [&](const std::string& line) {
    // Index of the line in the listing, or the listing's size when the line is missing, so a
    // missing line fails the comparisons.
    return std::find(listing.begin(), listing.end(), line) - listing.begin();
  };
  EXPECT_LT(find("  Crash  -  Cause a crash"), find("  exec  -  Loads a file."));
  EXPECT_LT(find("  exec  -  Loads a file."), find("  Help  -  Command-line system help / command list"));

  // Help looks its argument up case-insensitively.
  for (const char* line : {"Help exec", "help EXEC"}) {
    log.Mark();
    commands->ExecuteCommandString(line);
    EXPECT_EQ(log.Texts(), (Calls{"  exec  -  Loads a file.", "      exec <name>"})) << line;
  }
  log.Mark();
  // Execute passes its arguments as given, so the trailing space becomes part of the name and the
  // lookup fails.
  commands->Execute("Help", "exec ");
  EXPECT_EQ(log.Errors(),
            Calls{"ERROR: Unknown command \"exec \"; type HELP for a list of commands."});
}

TEST_F(CommandSystemTest, CompletionOffersCommandsThenVariablesByPlainPrefix) {
  GameVarBool second("TestCompleteB", false, false);
  GameVarBool first("TestCompleteA", false, false);
  CommandHandle cmd;
  RegisterConsoleCommand(cmd, "TestCompleteCmd", nullptr,
                         [](const std::string& typed) { return Calls{typed + "1", typed + "2"}; },
                         "", "");
  commands->SetAlias("TestCompleteAlias", "Rec");
  // Case-insensitive plain prefix: commands first, then variables, here B before A. The alias is
  // not offered.
  EXPECT_EQ(commands->GetMatchingCommandNames("testcomplete"),
            (Calls{"TestCompleteCmd", "TestCompleteB", "TestCompleteA"}));
  EXPECT_EQ(commands->GetMatchingCommandNames("re"), Calls{"Rec"});
  // Regular expression characters are taken literally, and no name starts with them.
  for (const char* pattern : {".*", "Rec|Other", "(", "[", "\\", "+"}) {
    EXPECT_EQ(commands->GetMatchingCommandNames(pattern), Calls{}) << pattern;
  }
  EXPECT_EQ(commands->GetArgumentCompletions("testcompletecmd", "x"), (Calls{"x1", "x2"}));
  // A command with no completer, or an unknown name, yields no completions.
  EXPECT_EQ(commands->GetArgumentCompletions("Rec", "x"), Calls{});
  EXPECT_EQ(commands->GetArgumentCompletions("Missing", "x"), Calls{});
}

TEST_F(CommandSystemTest, ScriptRunsEveryLineAndSkipsABadOne) {
  ParseBuffer script(
      "Rec one\n"
      "\n"
      "   Rec two; Rec three\n"
      "Rec \"never closed\n"
      "ThrowTesk\n"
      "ThrowStd\n"
      "Rec last\n",
      "GameDataPath:/test.cfg");
  // Answers the message box that a script error may raise with No, as the later saved-file test
  // does.
  MessageBoxAnswer no(MessageBoxResult::No);
  commands->ExecuteLinesOfBuffer(script, "GameDataPath:/test.cfg");
  EXPECT_EQ(calls, (Calls{"Rec:one", "Rec:two", "Rec:three", "Rec:last"}));
  const Calls errors = log.Errors();
  ASSERT_GE(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("ERROR: GameDataPath:/test.cfg(4): ", 0), 0u) << errors[0];
  ASSERT_GE(errors.size(), 3u);
  EXPECT_EQ(errors[errors.size() - 2],
            "ERROR: GameDataPath:/test.cfg(5): line skipped: Message for TeskException thrown "
            "with ThrowTesk command");
  EXPECT_EQ(errors.back(),
            "ERROR: GameDataPath:/test.cfg(6): line skipped: Message for std::runtime_error thrown "
            "with ThrowStd command");
}

// A saved-variables file of many commands, each after a hundred empty
// lines: the lines skipped are cited where they stand.
TEST_F(CommandSystemTest, ScriptErrorsCiteTheirLinesAfterLongRunsOfEmptyLines) {
  std::string text;
  std::vector<int> badLines;
  int line = 1;
  // Each command comes after 100 empty lines, and `line` tracks its 1-based line. Commands 499,
  // 999, 1499 and 1999 throw. The first of them sits at 1 + 499 * 101 + 100 = 50500.
  for (int command = 0; command < 2000; ++command) {
    text.append(100, '\n');
    line += 100;
    if (command % 500 == 499) {
      text += "ThrowTesk\n";
      badLines.push_back(line);
    } else {
      text += "Rec " + std::to_string(command) + "\n";
    }
    ++line;
  }
  ParseBuffer script(text, "GameVars.txt");
  commands->ExecuteLinesOfBuffer(script, "UserDataPath:/GameVars.txt");
  EXPECT_EQ(calls.size(), 2000u - badLines.size());
  // The last "Rec" is 1998, because command 1999 is a bad line.
  EXPECT_EQ(calls.back(), "Rec:1998");
  const Calls errors = log.Errors();
  ASSERT_EQ(errors.size(), badLines.size());
  for (std::size_t i = 0; i < badLines.size(); ++i) {
    EXPECT_EQ(errors[i].rfind("ERROR: UserDataPath:/GameVars.txt(" + std::to_string(badLines[i]) + "): ", 0), 0u)
        << errors[i];
  }
}

TEST_F(CommandSystemTest, BadSavedLineNeverStopsTheRest) {
  GameVarStreamableType<Vector2> zoom("TestScriptZoom", Vector2(1, 1), true);
  GameVarBool flag("TestScriptFlag", false, true);
  // The malformed vector value fails. `zoom` keeps its value, and the next line still sets the
  // flag.
  ParseBuffer script("TestScriptZoom ( 1, oops )\nTestScriptFlag true\n", "GameVars.txt");
  MessageBoxAnswer no(MessageBoxResult::No);  // the report box is declined
  commands->ExecuteLinesOfBuffer(script, "UserDataPath:/GameVars.txt");
  EXPECT_EQ(zoom.value, Vector2(1, 1));
  EXPECT_TRUE(flag.value);
}

}  // namespace
}  // namespace tesk::testing
