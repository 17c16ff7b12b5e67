#pragma once
// Shared fixture for the console tests: a running variable registry and
// command system of their own, log lines captured from the console ring,
// and message boxes answered without a person.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/console/GameVarManager.h"
#include "engine/core/console/InternalCommand.h"
#include "testing/LogCapture.h"

namespace tesk::testing {

// Answers every message box with the given result while it lives.
class MessageBoxAnswer {
 public:
  explicit MessageBoxAnswer(MessageBoxResult answer)
      : m_previous(SetMessageBoxHandler(
            [answer](const MessageBoxRequest&) { return answer; })) {}
  ~MessageBoxAnswer() { SetMessageBoxHandler(m_previous); }

 private:
  MessageBoxHandler m_previous;
};

// A registry and a command system started as the program starts them (the
// registry first), shut down and deleted afterwards.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InternalCommand::ResetGlobalRegistrationForTesting();
    GameVar::SetChangeCallbackGate({});
    GameVarManager::SetCommandLineSource([] { return std::vector<std::string>(); });
    vars = std::make_unique<GameVarManager>();
    commands = std::make_unique<CommandSystem>();
    vars->Startup();
    commands->Startup();
    log.Mark();
  }
  void TearDown() override {
    commands->Shutdown();
    vars->Shutdown();
    commands.reset();
    vars.reset();
    GameVarManager::SetCommandLineSource({});
    GameVar::SetChangeCallbackGate({});
    InternalCommand::ResetGlobalRegistrationForTesting();
  }

  // Registers a command that records every argument text it receives.
  void AddRecorder(const std::string& name) {
    handles.push_back(std::make_unique<CommandHandle>());
    RegisterConsoleCommand(
        *handles.back(), name,
        [this, name](const std::string& args) { calls.push_back(name + ":" + args); }, nullptr,
        "records " + name, "");
  }

  std::unique_ptr<GameVarManager> vars;
  std::unique_ptr<CommandSystem> commands;
  std::vector<std::unique_ptr<CommandHandle>> handles;
  std::vector<std::string> calls;
  LogCapture log;
  MessageBoxAnswer answerYes{MessageBoxResult::Yes};
};

}  // namespace tesk::testing
