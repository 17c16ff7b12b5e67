#pragma once
// Win32Application: the program's application object on this platform. Main
// installs the crash report, splits the command line into console commands
// and runs the application; CanStart refuses a second copy of the program,
// and any copy on the same user data folder whatever its name (and asks the
// running copy to bring its window to the front);
// MainLoop pumps the message queue (window messages from SDL events) and
// runs one frame each time the queue is empty, after a 1 ms sleep; PaceFrame
// sleeps `SleepMSPerFrame` milliseconds when it is above 0.
//
//   int main(int argc, char** argv) {
//     return Win32Application::Get().Main(JoinCommandLine({argv + 1, argv + argc}), 131);
//   }

#include <string>

#include "engine/core/app/Application.h"
#include "engine/core/console/GameVar.h"

namespace tesk {

// Milliseconds PaceFrame sleeps after each frame (0 to 1000).
extern GameVarStreamableType<int> SleepMSPerFrame;

class Win32Application : public Application {
 public:
  Win32Application();
  ~Win32Application() override;

  // The process's application object.
  static Win32Application& Get();

  // Runs the program; the exit code. An exception that escapes is reported
  // (a box) and thrown on, ending the process through the crash report.
  int Main(const std::string& commandLine, int iconResourceId);

  bool CanStart() override;
  int MainLoop() override;
  void PaceFrame() override;
  // From a developer tool's modal loop (its question waiting for an
  // answer): the game window's waiting messages (a bounded number) and one
  // frame (RunFrameFromAModalLoop), so that the game plays and draws on
  // meanwhile. The tool's toolkit is left to that loop.
  void RunGameFrameFromAModalLoop();
};

// Whether another copy of the program runs, or another program holds the
// user data folder (taking both locks when neither is held). When one runs,
// it is asked to bring its window to the front, which it does from its main
// loop.
bool FindRunningInstance();

// A tool that runs a window toolkit of its own in this process installs a
// pump for that toolkit's pending events; the main loop calls it before each
// frame while it is set (null removes it). Unset, the loop is as without
// tools.
using ForeignEventPump = void (*)();
void SetForeignEventPump(ForeignEventPump pump);

}  // namespace tesk
