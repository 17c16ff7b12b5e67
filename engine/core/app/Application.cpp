/*
 * Runs the program from start to end. The constructor registers the object globally and adds a
 * "Quit" console command. Run keeps the command list and calls Startup, which starts every
 * subsystem, runs the commands in pairs and starts the threaded loading; then the platform's
 * MainLoop calls RunFrame once per frame. A frame delivers posted events, updates the subsystems
 * and, when a shutdown was requested and the quit checks allow it, calls Shutdown. Shutdown stops
 * the worker threads before the subsystems shut down, then runs the registered clean-ups. A
 * declined error from any thread moves m_stopAfterError through its states so that only the main
 * thread shows it and ends the run.
 */
#include "engine/core/app/Application.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"
#include "engine/core/Mutex.h"
#include "engine/core/Random.h"
#include "engine/core/DeclinedError.h"
#include "engine/core/TeskException.h"
#include "engine/core/app/SubsystemManager.h"
#include "engine/core/app/ThreadSystem.h"
#include "engine/core/console/ConsoleSubsystems.h"

namespace tesk {

namespace {

// The text after the error in the box that tells the program closes.
constexpr const char* kDeclinedErrorNote = "\n\nThe game cannot go on, and the program will close.";

// Set by the constructor and cleared by the destructor only while it still points at that object,
// so a later application keeps its own pointer.
Application* g_application = nullptr;
void* g_applicationIcon = nullptr;

// Locks only when a mutex exists. m_pauseReasonLock starts null and Shutdown deletes it and nulls
// it, so pause-reason calls made after that run without a lock.
class OptionalLock {
 public:
  explicit OptionalLock(Mutex* mutex) : m_mutex(mutex) {
    if (m_mutex) m_mutex->Lock();
  }
  ~OptionalLock() {
    if (m_mutex) m_mutex->Unlock();
  }

 private:
  Mutex* m_mutex;
};

// Function-local statics are built on first call, so CallAtShutdown works even when it runs during
// another file's static initialisation.
std::mutex& ShutdownCleanupLock() {
  static std::mutex lock;
  return lock;
}

std::vector<void (*)()>& ShutdownCleanups() {
  static std::vector<void (*)()> cleanups;
  return cleanups;
}

}  // namespace

Application* GetApplication() { return g_application; }
void* GetApplicationIcon() { return g_applicationIcon; }
void SetApplicationIcon(void* icon) { g_applicationIcon = icon; }

// The command is bound to this object; the destructor unregisters it.
Application::Application() {
  g_application = this;
  RegisterConsoleCommand(
      m_quitCommand, "Quit", [this](const std::string& arguments) { QuitCommand(arguments); },
      nullptr, "Quit the application", "");
}

// Pause reasons still listed are deleted here. A removed reason is not deleted.
Application::~Application() {
  if (s_isInitialized) {
    AssertionFailure(51, "TheApplication", kAssertAllBuilds, "!s_isInitialized",
                     "Application was destroyed while running; RequestShutdown() should be "
                     "called first!");
  }
  m_commandLine.clear();
  for (PauseReason* reason : m_pauseReasons) delete reason;
  m_pauseReasons.clear();
  delete m_pauseReasonLock;
  UnregisterConsoleCommand(m_quitCommand);
  if (g_application == this) g_application = nullptr;
}

// Examples: if MainLoop returns 3, Run returns 3. If MainLoop returns 0 after SetExitCode(1), Run
// returns 1. If CanStart refuses, Run returns 1. If a shutdown was requested before Startup,
// nothing starts and Run returns m_exitCode.
int Application::Run(const std::vector<std::string>& commands) {
  m_commandLine = commands;
  if (Startup()) {
    const int code = MainLoop();
    return code != 0 ? code : m_exitCode;
  }
  if (m_subsystemsStarted) {
    // A shutdown asked for while starting (the command line's "Quit", say)
    // is carried out in full: saved variables written, workers joined.
    Shutdown();
    return m_exitCode;
  }
  return m_shutdownRequested ? m_exitCode : 1;
}

bool Application::Startup() {
  SeedRandom(static_cast<unsigned int>(std::time(nullptr)));
  if (s_isInitialized) {
    AssertionFailure(80, "TheApplication", kAssertAllBuilds, "!s_isInitialized",
                     "Application was initialized twice; either a second Application was "
                     "started or Startup() was called on an already-running system.");
  }
  // A shutdown requested before the start skips the start altogether.
  if (!m_shutdownRequested) {
    if (!CanStart()) return false;
    // Handlers of screens and game objects run on this thread from now on,
    // whichever thread fires their events.
    EventSystem::Get().SetMainThread();
    SubsystemManager& manager = GetSubsystemManager();
    manager.ResolveDependencies();
    // This is set before the subsystems are created, so a shutdown requested while they start
    // still makes Run call Shutdown.
    m_subsystemsStarted = true;
    manager.CreateAll();
    manager.StartupAll();
    // This runs after StartupAll, so the commands find ready subsystems. A "Quit" among them sets
    // m_shutdownRequested, which is checked below.
    ExecuteCommandLine();
    AfterStartup();
    manager.StartThreadedLoading();
    s_isInitialized = true;
    if (!m_shutdownRequested) {
      LogSystem::Get().Log("Application Startup complete in main thread.\n");
      return true;
    }
  }
  // Reached when CanStart refused or a shutdown was requested during the start. In the second case
  // s_isInitialized was briefly true and is reset here.
  s_isInitialized = false;
  return false;
}

// Takes the list two entries at a time, as name then arguments. Example: {"Quit", "", "set", "x
// 1"} runs Quit with "" and then set with "x 1". A last name with no partner gets empty arguments.
// If the command subsystem is missing or not ready, the list is left as it is.
void Application::ExecuteCommandLine() {
  CommandSubsystem& commands = GetCommandSubsystem();
  if (!commands.DoesExist() || !commands.IsImplementationReady()) return;
  while (!m_commandLine.empty()) {
    std::string name = std::move(m_commandLine.front());
    m_commandLine.erase(m_commandLine.begin());
    std::string arguments;
    if (!m_commandLine.empty()) {
      arguments = std::move(m_commandLine.front());
      m_commandLine.erase(m_commandLine.begin());
    }
    commands.Get()->Execute(name, arguments);
  }
}

void Application::RunFrame() {
  // Shutdown sets m_stopped, so later frames do nothing.
  if (m_stopped) return;
  // Once the run is stopping after an error, the updates are skipped, but the rest of the frame
  // still runs so that the error is shown and the shutdown happens.
  if (!IsStoppingAfterError()) {
    try {
      // What loader threads fired towards the main thread's handlers since
      // the last frame.
      EventSystem::Get().DeliverPostedEvents();
      GetSubsystemManager().UpdateAll();
    } catch (const TeskException& error) {
      // Declined: the run stops in order below. After "Yes" it goes on to
      // the top, as any error that reaches it.
      if (!IsDeclinedAtTop(error)) throw;
      StopAfterDeclinedError(error.GetMessage());
    }
  }
  // Only the frame that moves the state from 2 to 3 shows the box. State 1 means another thread is
  // still writing the text, so the box waits for a later frame. State 3 means the error was
  // already handled.
  int recorded = 2;
  if (m_stopAfterError.compare_exchange_strong(recorded, 3, std::memory_order_acq_rel)) {
    ShowMessageBox(m_stopErrorText + kDeclinedErrorNote, "Error", MessageBoxButtons::Ok, MessageBoxIcon::Error);
    SetExitCode(kDeclinedErrorExitCode);
    RequestShutdown(true);
  }
  PaceFrame();
  // A frame run from a modal loop leaves the quit checks and the shutdown to the frame the modal
  // window was opened from.
  if (m_inModalLoopFrame) return;
  // A check that says no drops the request. No check is asked when the run ends on a signal or
  // after an error.
  if (m_shutdownRequested && !IsEndingWithNothingAsked() && !QuitChecksAllow()) {
    m_shutdownRequested = false;
    LogSystem::Get().Log("The shutdown was cancelled; the game goes on.\n");
  }
  if (m_shutdownRequested) Shutdown();
}

// The Leaving destructor clears the flag even when RunFrame throws, so later modal frames are not
// refused for good.
void Application::RunFrameFromAModalLoop() {
  if (m_stopped || m_inModalLoopFrame) return;
  m_inModalLoopFrame = true;
  struct Leaving {
    bool& inside;
    ~Leaving() { inside = false; }
  } leaving{m_inModalLoopFrame};
  RunFrame();
}

// Ids start at 1 and only increase, so a removed id is never handed out again.
int Application::AddQuitCheck(QuitCheck check) {
  const int id = m_nextQuitCheck++;
  m_quitChecks.emplace_back(id, std::move(check));
  return id;
}

void Application::RemoveQuitCheck(int id) {
  std::erase_if(m_quitChecks, [id](const auto& entry) { return entry.first == id; });
}

bool Application::QuitChecksAllow() {
  // A check may add or remove checks while it asks: each is taken by its id.
  std::vector<int> ids;
  for (const auto& entry : m_quitChecks) ids.push_back(entry.first);
  for (int id : ids) {
    const auto found =
        std::find_if(m_quitChecks.begin(), m_quitChecks.end(), [id](const auto& entry) { return entry.first == id; });
    if (found == m_quitChecks.end()) continue;
    // The check is copied before the call, so a check that removes itself does not destroy the
    // function while it runs.
    const QuitCheck check = found->second;
    if (check && !check()) return false;
  }
  return true;
}

void Application::EndAtOnceAfterDeclinedError(const std::string& message) {
  StopAfterDeclinedError(message);
  // The box is shown unless a frame already moved the state to 3 and showed it.
  if (m_stopAfterError.exchange(3, std::memory_order_acq_rel) != 3) {
    ShowMessageBox(m_stopErrorText + kDeclinedErrorNote, "Error", MessageBoxButtons::Ok, MessageBoxIcon::Error);
  }
  SaveAndExitAtOnce(kDeclinedErrorExitCode);
}

void Application::StopAfterDeclinedError(const std::string& message) {
  int none = 0;
  // The compare-exchange from 0 to 1 lets only the first caller through; later errors return
  // without being logged.
  if (!m_stopAfterError.compare_exchange_strong(none, 1, std::memory_order_acq_rel)) return;
  m_stopErrorText = message;
  // The release store publishes the complete text, so the main thread, reading 2 with an acquire
  // load, never sees the text half written.
  m_stopAfterError.store(2, std::memory_order_release);
  LogSystem::Get().LogColored(Rgba::kRed, "The game cannot go on after the error above; it closes.\n");
}

void Application::Shutdown() {
  LogSystem::Get().Log("::: Shutdown : Application (starting)\n");
  m_stopped = true;
  {
    // The pause reasons are freed under the lock. Then the lock itself is deleted and nulled, so
    // later OptionalLocks lock nothing.
    OptionalLock lock(m_pauseReasonLock);
    for (PauseReason* reason : m_pauseReasons) delete reason;
    m_pauseReasons.clear();
  }
  delete m_pauseReasonLock;
  m_pauseReasonLock = nullptr;
  s_isInitialized = false;
  LogSystem::Get().Log("::: Shutdown : Application (finished)\n");

  // Workers are asked to stop and joined before any subsystem shuts down, so
  // no loader runs on into a subsystem that is going away.
  if (ThreadSystem* threads = GetThreadSystem()) threads->StopAllThreads();

  SubsystemManager& manager = GetSubsystemManager();
  manager.ShutdownAll();
  manager.DestroyAll();
  m_subsystemsStarted = false;
  EventSystem::Get().ClearMainThread();
  std::vector<void (*)()> cleanups;
  {
    std::lock_guard<std::mutex> lock(ShutdownCleanupLock());
    // The list is copied under the lock and the clean-ups run without it. A clean-up that calls
    // CallAtShutdown therefore does not deadlock on the non-recursive std::mutex.
    cleanups = ShutdownCleanups();
  }
  for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it) (*it)();
}

// Duplicates are found by comparing function pointers.
void Application::CallAtShutdown(void (*cleanup)()) {
  std::lock_guard<std::mutex> lock(ShutdownCleanupLock());
  std::vector<void (*)()>& cleanups = ShutdownCleanups();
  if (std::find(cleanups.begin(), cleanups.end(), cleanup) == cleanups.end()) cleanups.push_back(cleanup);
}

void Application::RequestShutdown(bool saveGameVars) {
  // Only sets the flag. RunFrame acts on it at the end of a frame. The save choice reaches the
  // game-variable manager only when that manager exists and is ready.
  m_shutdownRequested = true;
  GameVarManagerSubsystem& vars = GetGameVarManagerSubsystem();
  if (vars.DoesExist() && vars.IsImplementationReady()) vars.Get()->SetSaveOnShutdown(saveGameVars);
}

void Application::SaveAndExitAtOnce(int exitCode) {
  // Once the shutdown runs, its own steps save (or have saved) all of it.
  if (!m_stopped && m_subsystemsStarted) {
    LogSystem::Get().Log("::: Ending at once: saving the settings, bindings and profile\n");
    RequestShutdown(true);
    GetSubsystemManager().SaveAllForExit();
  }
  LogSystem::Get().Log("::: Ended at once (exit code %d)\n", exitCode);
  // _Exit does not flush C streams, so every open stream is flushed here first.
  std::fflush(nullptr);
  // No static destructors or exit handlers: they would reach the display.
  std::_Exit(exitCode);
}

void Application::OnTerminationSignal(int signal) {
  LogSystem::Get().Log("Asked to end by signal %d; ending in order, with nothing asked of the player.\n", signal);
  // This flag makes RunFrame skip the quit checks for this shutdown.
  m_endingOnSignal = true;
  RequestShutdown(true);
}

void Application::QuitCommand(const std::string& /*arguments*/) {
  LogSystem::Get().Log("Executing QUIT command...\n");
  RequestShutdown(true);
}

void Application::SetApplicationInfo(const std::string& name, const std::string& company,
                                     const std::string& version, int buildNumber) {
  m_name = name;
  m_company = company;
  m_version = version;
  m_buildNumber = buildNumber;
}

void Application::AddPauseReason(PauseReason* reason) {
  OptionalLock lock(m_pauseReasonLock);
  // The list takes the pointer. Shutdown or the destructor deletes it if it is still listed.
  m_pauseReasons.push_back(reason);
}

void Application::RemovePauseReason(const PauseReason& reason) {
  RemovePauseReasonByText(reason.text);
}

void Application::RemovePauseReasonByText(const UnicodeString& text) {
  OptionalLock lock(m_pauseReasonLock);
  auto it = std::find_if(m_pauseReasons.begin(), m_pauseReasons.end(),
                         [&](const PauseReason* reason) { return reason->text == text; });
  // Removes only the first reason with matching text, and does not delete it.
  if (it != m_pauseReasons.end()) m_pauseReasons.erase(it);
}

PauseReason* Application::GetFirstPauseReason() {
  OptionalLock lock(m_pauseReasonLock);
  // The pointer is returned after the lock is released.
  return m_pauseReasons.empty() ? nullptr : m_pauseReasons.front();
}

void Application::SetPauseReasonFlags() {
  OptionalLock lock(m_pauseReasonLock);
  for (PauseReason* reason : m_pauseReasons) reason->flag = true;
}

void Application::ClearPauseReasonFlags() {
  OptionalLock lock(m_pauseReasonLock);
  for (PauseReason* reason : m_pauseReasons) reason->flag = false;
}

}  // namespace tesk
