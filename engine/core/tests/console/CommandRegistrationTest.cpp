/*
 * Tests registering console commands through CommandHandle. Commands registered before Startup go
 * into a global list that Startup takes over, after which registering with no running command
 * system throws. A second name that differs only in case is refused and leaves its handle empty.
 * Unregistering or destroying a handle removes its command, but only from the command system that
 * made it. The fixture tests also cover RegisterCommand overwriting by name, help line formatting
 * and the Echo/Clear log commands. The pre-start tests reset the global registration before and
 * after running, so a closed list does not leak into other tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/console/LogCommands.h"
#include "engine/core/tests/console/ConsoleTestSupport.h"

namespace tesk::testing {
namespace {

using Calls = std::vector<std::string>;

// Registration before the command system starts: the pre-start list.
TEST(CommandPreStartTest, FirstRegistrationOfANameWinsAndTheListClosesAtStartUp) {
  // Reopens the global pre-start list that an earlier test may have closed.
  InternalCommand::ResetGlobalRegistrationForTesting();
  Calls calls;
  CommandHandle first, second, other;
  RegisterConsoleCommand(first, "Echo", [&](const std::string& a) { calls.push_back("first " + a); },
                         nullptr, "", "");
  // "ECHO" matches "Echo" case-insensitively, so it is refused and `second` stays empty.
  RegisterConsoleCommand(second, "ECHO", [&](const std::string& a) { calls.push_back("second " + a); },
                         nullptr, "", "");
  RegisterConsoleCommand(other, "Other", nullptr, nullptr, "", "");
  EXPECT_TRUE(first);
  EXPECT_FALSE(second) << "refused duplicate leaves the handle empty";
  EXPECT_TRUE(other);

  {
    CommandSystem commands;
    commands.Startup();
    // Lower-case "echo" reaches the first handler, with "hi" as its argument text.
    commands.ExecuteCommandString("echo hi");
    EXPECT_EQ(calls, Calls{"first hi"});
    EXPECT_NE(commands.FindCommand("Other"), nullptr);
    // Built-in commands also come from the pre-start list that Startup takes over.
    EXPECT_NE(commands.FindCommand("Conditional"), nullptr) << "built-ins queued by the constructor";
    commands.Shutdown();
  }
  // After the list was taken over, registering while no command system runs
  // is a programming error.
  CommandHandle late;
  try {
    RegisterConsoleCommand(late, "Late", nullptr, nullptr, "", "");
    ADD_FAILURE() << "registration after the list closed must fail";
  } catch (const TeskException& e) {
    // The message must carry both the fixed tag and the sentence naming the refused command.
    EXPECT_NE(e.GetMessage().find("InternalCommand(129)"), std::string::npos) << e.GetMessage();
    EXPECT_NE(e.GetMessage().find(
                  "Trying to register a global command 'Late' after registration is over."),
              std::string::npos);
  }
  EXPECT_FALSE(late);
  UnregisterConsoleCommand(first);  // its command system has gone: nothing happens
  // Leaves the list open again for the tests that follow.
  InternalCommand::ResetGlobalRegistrationForTesting();
}

TEST(CommandPreStartTest, HandleFromAnEarlierCommandSystemNeverRemovesALaterCommand) {
  InternalCommand::ResetGlobalRegistrationForTesting();
  CommandHandle stale;
  {
    CommandSystem commands;
    commands.Startup();
    RegisterConsoleCommand(stale, "Thing", nullptr, nullptr, "", "");
    ASSERT_TRUE(stale);
    commands.Shutdown();
  }
  // Resets between the two systems, so the second Startup begins from the same state as the first.
  InternalCommand::ResetGlobalRegistrationForTesting();
  CommandSystem commands;
  commands.Startup();
  CommandHandle fresh;
  RegisterConsoleCommand(fresh, "Thing", nullptr, nullptr, "", "");
  ASSERT_TRUE(fresh);
  // `stale` belongs to the destroyed system. Unregistering it only empties the handle, and the new
  // system's "Thing" must still be `fresh`'s.
  UnregisterConsoleCommand(stale);
  EXPECT_FALSE(stale);
  EXPECT_EQ(commands.FindCommand("Thing"), fresh.Get());
  UnregisterConsoleCommand(fresh);
  commands.Shutdown();
  InternalCommand::ResetGlobalRegistrationForTesting();
}

using CommandRegistrationTest = ConsoleTest;

TEST_F(CommandRegistrationTest, HandleRegistrationAfterStartUpAndUnregistration) {
  Calls calls;
  CommandHandle handle, duplicate;
  // The fixture's command system is already running, so this registers directly instead of through
  // the pre-start list.
  RegisterConsoleCommand(handle, "TestLate", [&](const std::string& a) { calls.push_back(a); },
                         nullptr, "A late command", "");
  // Duplicates are refused case-insensitively after Startup as well.
  RegisterConsoleCommand(duplicate, "testlate", nullptr, nullptr, "", "");
  ASSERT_TRUE(handle);
  EXPECT_FALSE(duplicate);
  // The handler receives the text after the name and its separating space: "x y".
  commands->ExecuteCommandString("TestLate x y");
  EXPECT_EQ(calls, Calls{"x y"});

  UnregisterConsoleCommand(handle);
  EXPECT_FALSE(handle);
  UnregisterConsoleCommand(handle);  // empty handle: nothing happens
  // Starts a new capture window, so Texts and Errors below see only what the next line prints.
  log.Mark();
  // Help must no longer list the command, and running it must report it as unknown.
  commands->ExecuteCommandString("Help; TestLate z");
  EXPECT_EQ(calls, Calls{"x y"});
  for (const std::string& line : log.Texts()) EXPECT_EQ(line.find("TestLate  -"), std::string::npos);
  EXPECT_EQ(log.Errors(),
            Calls{"ERROR: Unknown command \"TestLate\"; type HELP for a list of commands."});
}

TEST_F(CommandRegistrationTest, DestroyedHandleTakesItsCommandAlong) {
  {
    CommandHandle scoped;
    RegisterConsoleCommand(scoped, "TestScoped", [](const std::string&) {}, nullptr, "", "");
    ASSERT_NE(commands->FindCommand("TestScoped"), nullptr);
  }
  EXPECT_EQ(commands->FindCommand("TestScoped"), nullptr);
}

TEST_F(CommandRegistrationTest, HandlerMayUnregisterItsOwnCommand) {
  CommandHandle self;
  int calls = 0;
  RegisterConsoleCommand(self, "TestOnce",
                         [&](const std::string&) {
                           ++calls;
                           // Unregistering from inside its own handler must be allowed. The second
                           // TestOnce on the line then finds no command, so the handler runs once.
                           UnregisterConsoleCommand(self);
                         },
                         nullptr, "", "");
  commands->ExecuteCommandString("TestOnce; TestOnce");
  EXPECT_EQ(calls, 1);
}

TEST_F(CommandRegistrationTest, RegisterCommandCreatesOrOverwritesByName) {
  Calls calls;
  // An alias with the name exists first. RegisterCommand removes it and logs the error checked
  // below.
  commands->SetAlias("TestTimescale", "Help");
  commands->RegisterCommand("TestTimescale", [&](const std::string& a) { calls.push_back("1 " + a); },
                            "first help", "");
  EXPECT_FALSE(commands->IsAlias("TestTimescale"));
  EXPECT_EQ(log.Errors(), Calls{"ERROR: 'TestTimescale' is no longer an alias because a command "
                                "has been registered with the same name."});
  // Same name in other case: the command is overwritten, keeping its first spelling
  // "TestTimescale" but taking the new handler and help.
  commands->RegisterCommand("TESTTIMESCALE", [&](const std::string& a) { calls.push_back("2 " + a); },
                            "second help", "usage");
  commands->ExecuteCommandString("TestTimescale 2");
  EXPECT_EQ(calls, Calls{"2 2"});
  const InternalCommand* command = commands->FindCommand("testtimescale");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->name, "TestTimescale");
  EXPECT_EQ(command->help, "second help");

  // A completer can be attached by name after the command exists.
  commands->SetArgumentCompleter("TestTimescale", [](const std::string&) { return Calls{"0.5"}; });
  EXPECT_EQ(commands->GetArgumentCompletions("TestTimescale", ""), Calls{"0.5"});
}

TEST_F(CommandRegistrationTest, HelpLinesAreWhiteAndSkipEmptyTexts) {
  struct Case {
    const char* help;
    const char* usage;
    Calls summary;
    Calls full;
  } cases[] = {
      {"Does it", "Cmd <x>", {"  Cmd  -  Does it"}, {"  Cmd  -  Does it", "      Cmd <x>"}},
      {"", "Cmd <x>", {}, {"      Cmd <x>"}},
      {"Does it", "", {"  Cmd  -  Does it"}, {"  Cmd  -  Does it"}},
      {"", "", {}, {}},
  };
  for (const Case& c : cases) {
    const InternalCommand command("Cmd", nullptr, nullptr, c.help, c.usage);
    log.Mark();
    PrintCommandSummary(command);
    EXPECT_EQ(log.Texts(), c.summary);
    log.Mark();
    PrintCommandHelp(command);
    EXPECT_EQ(log.Texts(), c.full);
    // Every line that either print function writes must be white.
    for (const LoggedLine& line : log.Lines()) EXPECT_EQ(line.color, Rgba::kWhite);
  }
}

TEST_F(CommandRegistrationTest, EchoAndClearReachTheLog) {
  CommandHandle echo, clear;
  // Fills both handles at once.
  RegisterLogCommands(echo, clear);
  ASSERT_TRUE(echo);
  ASSERT_TRUE(clear);
  // Echo prints its argument text as typed, keeping the double space.
  commands->ExecuteCommandString("Echo hello  world; Help echo");
  EXPECT_EQ(log.Texts(), (Calls{"hello  world", "  Echo  -  Print a message to the console",
                                "      Echo <message>"}));
  // Percent markers print literally, so the text is not used as a format string.
  commands->ExecuteCommandString("Echo 100%s %d");
  EXPECT_EQ(log.Texts().back(), "100%s %d");
  // Quoted parts keep their quotes; a backslash that escapes nothing stays one.
  commands->ExecuteCommandString("Echo \"C:\\Games\\data\"; Echo \"a \\\"b\\\"\"");
  const std::vector<std::string> texts = log.Texts();
  EXPECT_EQ(texts[texts.size() - 2], "\"C:\\Games\\data\"");
  EXPECT_EQ(texts.back(), "\"a \\\"b\\\"\"");
  commands->ExecuteCommandString("Clear");
  // Clear leaves the console with its first and last line index both at 0.
  EXPECT_EQ(LogSystem::Get().GetFirstConsoleLine(), 0);
  EXPECT_EQ(LogSystem::Get().GetLastConsoleLine(), 0);
}

}  // namespace
}  // namespace tesk::testing
