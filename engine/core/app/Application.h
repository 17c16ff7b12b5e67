#pragma once
// Application: the spine of the program. One application object exists for
// the whole run (the platform's, built at static initialisation); every part
// reaches it through GetApplication(). Run starts every subsystem through
// the subsystem manager, runs the command-line commands, starts the
// background preload and enters the platform's main loop, in which each idle
// turn is one frame (RunFrame: every subsystem's update, the frame pacing,
// then the shutdown when one was requested).
//
//   GetApplication()->RequestShutdown(true);   // ends the run after this frame
//   const std::string& company = GetApplication()->GetCompany();
//
// The application also carries the program's identity (name, company,
// version text, build number), the has-focus flag and a list of pause
// reasons that the renderer and the sound system consult.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/UnicodeString.h"
#include "engine/core/console/InternalCommand.h"

namespace tesk {

class Mutex;

struct PauseReason {
  UnicodeString text;
  bool flag = false;
};

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Keeps the parsed command list (name, arguments, name, arguments, ...),
  // starts and runs. 1 when nothing could be started (CanStart refused),
  // else the exit code (0 unless set) once the run has ended.
  virtual int Run(const std::vector<std::string>& commands);

  virtual void AddPauseReason(PauseReason* reason);
  virtual void RemovePauseReason(const PauseReason& reason);
  virtual void RemovePauseReasonByText(const UnicodeString& text);
  virtual PauseReason* GetFirstPauseReason();
  virtual void SetPauseReasonFlags();
  virtual void ClearPauseReasonFlags();

  virtual bool CanStart() = 0;
  virtual void AfterStartup() {}
  virtual int MainLoop() = 0;
  virtual void PaceFrame() = 0;

  // Starts every subsystem, runs the command line, starts the preload. True
  // when the program is running; false when it could not start or a
  // shutdown was requested during start-up.
  bool Startup();
  // Stops the workers, then shuts down and destroys every subsystem and
  // runs the clean-ups registered with CallAtShutdown.
  void Shutdown();
  // Registers a clean-up for tables that outlive the subsystems (the
  // localized strings): run at the end of every Shutdown, newest first.
  // Registering the same function again changes nothing.
  static void CallAtShutdown(void (*cleanup)());
  void RunFrame();
  // A frame run from inside a modal window's own loop (a developer tool's
  // question waiting for its answer, which may have been asked by a quit
  // check or from the middle of a frame): the frame as RunFrame runs it,
  // but a shutdown requested meanwhile waits for the frame the question was
  // asked from, which asks the quit checks and shuts down. Nothing from
  // inside such a frame, or once the program stopped.
  void RunFrameFromAModalLoop();
  bool IsInFrameFromAModalLoop() const { return m_inModalLoopFrame; }

  // The shutdown happens at the end of the current (or next) frame, once
  // every quit check has let it.
  void RequestShutdown(bool saveGameVars);
  // A quit check is asked, on the main thread, before a requested shutdown
  // is carried out (the game window closed, "Quit"): answering false keeps
  // the game running and drops the request (a developer window whose
  // unsaved edits the developer chose to keep). The checks are asked in the
  // order they were added until one says no; none is asked when the system
  // ends the game (a signal), the run stops after an error or ends at once:
  // what a check guards is then kept without asking as its subsystem shuts
  // down (IsEndingWithNothingAsked). Remove a check before what it calls
  // goes away.
  using QuitCheck = std::function<bool()>;
  int AddQuitCheck(QuitCheck check);
  void RemoveQuitCheck(int id);
  void OnQuitMessage() { RequestShutdown(true); }
  // The system asked the program to end (a signal: a logout, a shutdown):
  // it ends in order as on a quit, everything saved, but no one may be
  // there to answer a box, so nothing is asked (no quit check either) and
  // what goes wrong on the way is logged and told at the next start
  // instead (IsEndingOnSignal).
  void OnTerminationSignal(int signal);
  bool IsEndingOnSignal() const { return m_endingOnSignal; }
  // Whether the run ends without the quit checks asked: ended by the system
  // or stopping after an error.
  bool IsEndingWithNothingAsked() const { return m_endingOnSignal || IsStoppingAfterError(); }
  // Ends the process at once with `exitCode`, after saving what a requested
  // shutdown would save (RequestShutdown(true), then every subsystem's
  // SaveForExit). For when the shutdown cannot run: the display went away
  // under the program. Touches no window, device or display.
  [[noreturn]] void SaveAndExitAtOnce(int exitCode);
  // A TeskException whose report the user declined ("No") reached the top
  // of the program or of a thread: the run stops in order, as a failed
  // start-up loading does. The error is logged at once; at the start of the
  // next frame, on the main thread, it is shown again saying that the
  // program closes, and the shutdown runs as a quit's does (settings,
  // bindings and player saved), Run ending with exit code 1. Any thread may
  // call it; the first error is the one shown.
  void StopAfterDeclinedError(const std::string& message);
  // The same for an error that left the main loop itself (start-up, or a
  // message handler outside the frame): shown, then SaveAndExitAtOnce with
  // exit code 1.
  [[noreturn]] void EndAtOnceAfterDeclinedError(const std::string& message);
  bool IsStoppingAfterError() const { return m_stopAfterError.load(std::memory_order_acquire) != 0; }
  static constexpr int kDeclinedErrorExitCode = 1;
  void QuitCommand(const std::string& arguments);
  bool IsShutdownRequested() const { return m_shutdownRequested; }
  // The code Run ends with when the main loop ends with 0: 0 unless set (a
  // run stopped because it could not go on sets a non-zero one).
  void SetExitCode(int code) { m_exitCode = code; }
  int GetExitCode() const { return m_exitCode; }
  bool IsStopped() const { return m_stopped; }

  void ExecuteCommandLine();
  const std::vector<std::string>& GetCommandLineCommands() const { return m_commandLine; }

  void SetApplicationInfo(const std::string& name, const std::string& company,
                          const std::string& version, int buildNumber);
  const std::string& GetName() const { return m_name; }
  const std::string& GetCompany() const { return m_company; }
  const std::string& GetVersion() const { return m_version; }
  int GetBuildNumber() const { return m_buildNumber; }
  // The build number's storage, for the crash handler (read from a signal).
  const int* GetBuildNumberAddress() const { return &m_buildNumber; }
  const char* GetBuildName() const { return "Release"; }

  void GainFocus() { m_hasFocus = true; }
  void LoseFocus() { m_hasFocus = false; }
  bool HasFocus() const { return m_hasFocus; }

  static bool IsInitialized() { return s_isInitialized; }

 protected:
  // Whether every quit check lets a requested shutdown go on.
  bool QuitChecksAllow();

  std::vector<std::string> m_commandLine;
  bool m_stopped = false;
  bool m_shutdownRequested = false;
  bool m_inModalLoopFrame = false;
  bool m_endingOnSignal = false;
  int m_exitCode = 0;
  bool m_hasFocus = true;
  std::string m_name = "_Undefined_";
  std::string m_company = "Hollowmere";
  std::string m_version = "0.0";
  int m_buildNumber = 0;
  CommandHandle m_quitCommand;
  Mutex* m_pauseReasonLock = nullptr;
  std::vector<PauseReason*> m_pauseReasons;
  // Whether the subsystems were started (and so need shutting down).
  bool m_subsystemsStarted = false;
  // StopAfterDeclinedError: 0 none, 1 being recorded, 2 recorded (the text
  // is complete), 3 shown and the shutdown requested.
  std::atomic<int> m_stopAfterError{0};
  std::string m_stopErrorText;
  std::vector<std::pair<int, QuitCheck>> m_quitChecks;
  int m_nextQuitCheck = 1;

  static inline bool s_isInitialized = false;
};

// The application object, or null when none exists.
Application* GetApplication();

// Splits a command line into (name, arguments) pairs: every command begins
// with "-" and runs to the next hyphen outside double quotes. "//" and "/*"
// start comments outside double quotes; inside them they are text, as are
// line breaks. A malformed line fails an assertion.
std::vector<std::string> ParseCommandLine(const std::string& commandLine);
// Joins program arguments back into one command line for ParseCommandLine,
// so that every argument comes back as it was: one with white space (line
// breaks too), double quotes, a comment marker ("//", "/*") or an inner
// hyphen (or an empty one) is put in double quotes, with \" for a quote
// and \\ for a backslash inside.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// The window icon handle kept for the render window.
void* GetApplicationIcon();
void SetApplicationIcon(void* icon);

}  // namespace tesk
