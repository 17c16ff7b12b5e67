/*
 * Checks the console pair as a subsystem manager runs it. Resolving dependencies from the command
 * subsystem alone puts the variable registry first in the start list. Start-up applies a
 * command-line source to a variable built beforehand, and a command registered before start-up
 * runs once the command system executes a line. Shutdown, with saving turned on, writes the
 * saved-variables file. Global registration, the command-line source and the saved path are set up
 * first and cleared at the end, so later tests start from nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/app/SubsystemManager.h"
#include "engine/core/console/ConsoleSubsystems.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/tests/console/ConsoleTestSupport.h"

namespace tesk::testing {
namespace {

namespace fs = std::filesystem;

// The two subsystem objects as the manager runs them: the registry starts
// before the command system, commands queued before start-up arrive, and
// the saved variables are written at shutdown when asked for.
TEST(ConsoleSubsystemsTest, ManagerStartsRegistryThenCommandsAndSavesAtShutdown) {
  // Drops registrations left by earlier tests, so only the variable and command made here are
  // pending when the manager starts.
  InternalCommand::ResetGlobalRegistrationForTesting();
  GameVarManager::SetCommandLineSource(
      [] { return std::vector<std::string>{"TestWiredNumber", "42"}; });
  const fs::path file = fs::temp_directory_path() / "console-subsystems-GameVars.txt";
  // Removes any earlier file, so the final check reads only what this shutdown wrote.
  fs::remove(file);
  GameVarManager::SetSavedVariablesFile(file, "UserDataPath:/GameVars.txt");

  GameVarStreamableType<int> number("TestWiredNumber", 1, true);
  std::vector<std::string> calls;
  CommandHandle early;
  RegisterConsoleCommand(early, "TestWiredEarly",
                         [&](const std::string& args) { calls.push_back(args); }, nullptr, "", "");
  {
    SubsystemManager manager;
    // Only the command subsystem is given; the registry appears in the start list, and ahead of
    // it, because resolution pulls it in as a dependency.
    manager.ResolveDependencies({&GetCommandSubsystem()});
    std::vector<std::string> order;
    for (SubsystemBaseParent* s : manager.GetStartList()) order.push_back(s->GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"GameVarManager", "CommandSystem"}));
    manager.CreateAll();
    manager.StartupAll();
    ASSERT_TRUE(GetCommandSubsystem().IsReady());
    ASSERT_TRUE(GetGameVarManagerSubsystem().IsReady());
    EXPECT_EQ(number.value, 42) << "command line applied at registry start-up";
    EXPECT_TRUE(number.m_setFromCommandLine);

    CommandSystem* commands = GetCommandSubsystem().Get();
    // The semicolons split three commands that run in order: the recorder gets the argument text
    // "a", the variable goes from 42 to 7, and the listing runs on the variables whose names start
    // with "TestWired".
    commands->ExecuteCommandString("TestWiredEarly a; TestWiredNumber 7; GameVarList TestWired");
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    EXPECT_EQ(number.value, 7);

    GetGameVarManagerSubsystem().Get()->SetSaveOnShutdown(true);
    // Saving was switched on just before, so this shutdown is what writes the value 7 to the file.
    manager.ShutdownAll();
    EXPECT_FALSE(CommandSystem::IsRunning());
    EXPECT_FALSE(GameVarManager::IsRunning());
    manager.DestroyAll();
  }
  // The file is read after the manager's block has ended, so shutdown and destruction are both
  // complete.
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("TestWiredNumber 7\n"), std::string::npos) << text.str();
  fs::remove(file);
  // Empty path and command-line source restore the global state the fixture expects.
  GameVarManager::SetSavedVariablesFile({}, "");
  GameVarManager::SetCommandLineSource({});
  InternalCommand::ResetGlobalRegistrationForTesting();
}

}  // namespace
}  // namespace tesk::testing
