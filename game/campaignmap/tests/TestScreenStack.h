#pragma once
// A screen stack for the campaign map tests, with the console it needs and
// the cursor system: the screens are built from the text given, pushed and
// popped as dialogs and brought to rest by ten frames of the stack's clock.
//
//   TestScreenStack screens("screen CampaignMap { }\nscreen CampaignMapCity { }\n");
//   screens.Push("CampaignMap");
//   GetCursorSystem()->IsCursorVisible();

#include <memory>
#include <string>
#include <vector>

#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/GameVarManager.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "engine/platform/time/Clock.h"
#include "engine/ui/GameUI.h"
#include "engine/ui/UIScreen.h"

namespace tesk::maptests {

class TestScreenStack {
 public:
  explicit TestScreenStack(const std::string& screens) {
    InternalCommand::ResetGlobalRegistrationForTesting();
    GameVarManager::SetCommandLineSource([] { return std::vector<std::string>(); });
    m_vars = std::make_unique<GameVarManager>();
    m_commands = std::make_unique<CommandSystem>();
    m_vars->Startup();
    m_commands->Startup();
    GetCursorSubsystem().Create();
    GetCursorSubsystem().StartupSubsystem();
    ui = std::make_unique<GameUI>();
    ui->Startup();
    ui->BuildScreensFromTexts({{"UIScreens/test.txt", screens}});
    ui->SetScreensBuilt();
  }
  ~TestScreenStack() {
    ui->BeginShutdown();
    ui->Shutdown();
    ui.reset();
    GetCursorSubsystem().ShutdownSubsystem();
    GetCursorSubsystem().Destroy();
    m_commands->Shutdown();
    m_vars->Shutdown();
    m_commands.reset();
    m_vars.reset();
    GameVarManager::SetCommandLineSource({});
    InternalCommand::ResetGlobalRegistrationForTesting();
  }
  TestScreenStack(const TestScreenStack&) = delete;
  TestScreenStack& operator=(const TestScreenStack&) = delete;

  void Settle() {
    for (int i = 0; i < 10; ++i) {
      ui->GetUIClock()->Update(0.1);
      ui->Update();
    }
  }
  void Push(const char* screen) {
    ui->PushDialog(screen);
    Settle();
  }
  void Pop() {
    ui->PopDialogs(1);
    Settle();
  }
  std::string Top() const {
    const UIScreen* top = ui->GetTopActiveScreen();
    return top ? top->GetName() : std::string();
  }
  static bool CursorShown() { return GetCursorSystem()->IsCursorVisible(); }

  std::unique_ptr<GameUI> ui;

 private:
  std::unique_ptr<GameVarManager> m_vars;
  std::unique_ptr<CommandSystem> m_commands;
};

}  // namespace tesk::maptests
