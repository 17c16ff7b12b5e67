#include "platform/win32/Win32Application.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <thread>

#include "compat/win32/CrashReport.h"
#include "compat/win32/DisplayWatch.h"
#include "compat/win32/Messages.h"
#include "compat/win32/SdlMessageBox.h"
#include "compat/win32/SingleInstance.h"
#include "compat/win32/TerminationSignal.h"
#include "engine/core/Log.h"
#include "engine/core/LogEvents.h"
#include "engine/core/DeclinedError.h"
#include "engine/core/TeskException.h"
#include "engine/core/console/GameVar.h"
#include "engine/core/engineCommon.h"
#include "platform/win32/UserFolderLock.h"
#include "platform/win32/files/Win32FileSystem.h"

namespace tesk {

GameVarStreamableType<int> SleepMSPerFrame("SleepMSPerFrame", 0, false, "(No description)", 0, 1000);

namespace {

// The game window's class, by which a running copy is found.
constexpr const char* kGameWindowClass = "Tesk GameEngine Window Class";

// The display went away under the game (the X server ended, or a client
// cut our connection): nothing can be drawn or shut down through it any
// more. The game ends as closing its window ends it, with what a shutdown
// saves saved and exit code 0, without the rest of the shutdown.
void OnDisplayLost() {
  if (Application* application = GetApplication()) application->SaveAndExitAtOnce(0);
  std::_Exit(0);
}

ForeignEventPump g_foreignEventPump = nullptr;

}  // namespace

void SetForeignEventPump(ForeignEventPump pump) { g_foreignEventPump = pump; }

Win32Application::Win32Application() = default;
Win32Application::~Win32Application() = default;

Win32Application& Win32Application::Get() {
  static Win32Application application;
  return application;
}

bool FindRunningInstance() {
  std::string name = ToLower(GetExecutableFileName());
  const LockResult program = AcquireSingleInstanceLock(name);
  if (program.state == LockState::kHeldByAnother) {
    // The running copy brings its own window to the front when asked.
    RequestRunningInstanceToFront(name);
    LogSystem::Get().Log("Another copy of %s is already running.\n", name.c_str());
    return true;
  }
  // The user data folder's lock below keeps the player's data safe without
  // this one.
  if (!program.problem.empty())
    LogSystem::Get().LogColored(Rgba::kRed, "The lock of the program: %s.\n", program.problem.c_str());
  // A copy under another name, or of another login session, on the same
  // player's data: the last to save would win.
  const Application* application = GetApplication();
  const std::string folder =
      application ? UserDataFolderFor(application->GetCompany(), application->GetName()) : std::string();
  if (folder.empty()) return false;
  if (TakeUserFolderLock(folder) != LockState::kHeldByAnother) return false;
  ReleaseSingleInstanceLock();
  return true;
}

int Win32Application::Main(const std::string& commandLine, int /*iconResourceId*/) {
  InstallCrashReportHandler(GetBuildNumberAddress());
  try {
    // The window icon comes with the window here; there is no icon resource.
    SetApplicationIcon(nullptr);
    ConnectLogToEvents();
    InstallTerminationSignalHandler();
    InstallSdlMessageBoxHandler();
    SetDisplayLostHandler(&OnDisplayLost);
    return Run(ParseCommandLine(commandLine));
  } catch (const TeskException& error) {
    // The user declined to go on after it: the program ends in order.
    // After "Yes" it goes on out, as any error that reaches the top.
    if (!IsDeclinedAtTop(error)) throw;
    EndAtOnceAfterDeclinedError(error.GetMessage());
  } catch (...) {
    ReportUnhandledException();
    throw;
  }
}

bool Win32Application::CanStart() { return !FindRunningInstance(); }

int Win32Application::MainLoop() {
  if (m_stopped) return 0;
  while (!m_stopped) {
    MSG msg;
    if (const int signal = TakeTerminationSignal()) OnTerminationSignal(signal);
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (ServeActivationRequests(kGameWindowClass)) {
        LogSystem::Get().Log("Another copy was started; bringing the game window to the front.\n");
      }
      KeepUserFolderLock();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (g_foreignEventPump) g_foreignEventPump();
      RunFrame();
    } else if (msg.message == WM_QUIT) {
      PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
      OnQuitMessage();
    } else {
      // The developer tools' windows get their events through the pump
      // above; every message here is the game window's.
      GetMessage(&msg, nullptr, 0, 0);
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return 0;
}

void Win32Application::RunGameFrameFromAModalLoop() {
  if (m_stopped || IsInFrameFromAModalLoop()) return;
  // As many messages as a burst of input brings, never an endless stream.
  constexpr int kMaxMessages = 200;
  MSG msg;
  for (int i = 0; i < kMaxMessages && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      OnQuitMessage();
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  RunFrameFromAModalLoop();
}

void Win32Application::PaceFrame() {
  if (SleepMSPerFrame.value > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(SleepMSPerFrame.value));
  }
}

}  // namespace tesk
