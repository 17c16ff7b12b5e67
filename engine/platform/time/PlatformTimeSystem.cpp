/*
 * Runs the time subsystem's frame. Startup builds a two-clock tree: the system master clock at the
 * root and the application clock below it, whose steps are limited to [0, kApplicationMaxStep]. It
 * also records the platform time and registers the console command. Each Update feeds the platform
 * time elapsed since the previous Update into the master clock, which scales it and passes it down
 * the tree, then folds the step into the smoothed frame length. StepTimescale and the console
 * command change only the application clock's timescale, so the master clock keeps real time.
 */
#include "engine/platform/time/PlatformTimeSystem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/console/GameVar.h"
#include "engine/platform/time/TimeGameVars.h"

namespace tesk {

GameVarBool LogFrameTimes("LogFrameTimes", false, false, "(No description)");

namespace {

// The whole text as one number, blanks around it allowed, as the "C"
// stream reads it (an exponent among it); false for anything else, a number
// too large for a double among it.
bool ReadNumberText(const std::string& text, double& value) {
  std::istringstream in(text);
  // The classic locale keeps '.' as the decimal point with no digit grouping, whatever the global
  // locale is, so "0.5" reads the same everywhere.
  in.imbue(std::locale::classic());
  double read = 0.0;
  in >> read;
  if (in.fail()) return false;
  // Only blanks may follow the number: "2x" stops reading at 'x', and the 'x' makes the text
  // refused.
  for (int c = in.peek(); c != std::char_traits<char>::eof(); c = in.peek()) {
    if (!std::isspace(c)) return false;
    in.get();
  }
  value = read;
  return std::isfinite(value);
}

}  // namespace

PlatformTimeSystem::~PlatformTimeSystem() {
  delete m_systemMasterClock;
  delete m_applicationClock;
}

void PlatformTimeSystem::Startup() {
  // A second Startup replaces the clocks of the first instead of leaving them allocated.
  delete m_applicationClock;
  delete m_systemMasterClock;
  m_systemMasterClock = new Clock(nullptr);
  m_applicationClock = new Clock(m_systemMasterClock);
  m_applicationClock->SetMinStep(0.0);
  m_applicationClock->SetMaxStep(kApplicationMaxStep);
  // Taken here so that the first Update's step is the time since Startup, not the time since the
  // platform clock began.
  m_lastTime = GetTime();
  RegisterConsoleCommand(
      m_timescaleCommand, "ApplicationTimescale",
      [this](const std::string& arguments) { ApplicationTimescaleCommand(arguments); }, nullptr,
      "Set the global timescale multiplier for the application; usage is: "
      "ApplicationTimescale <timeSpeedMultiplier>",
      "");
}

void PlatformTimeSystem::Shutdown() {
  // Unregistered first, because the command's handler reads m_applicationClock, which is deleted
  // below.
  UnregisterConsoleCommand(m_timescaleCommand);
  delete m_systemMasterClock;
  m_systemMasterClock = nullptr;
  delete m_applicationClock;
  m_applicationClock = nullptr;
}

void PlatformTimeSystem::Update() {
  if (m_systemMasterClock->GetTimescale() != 1.0) {
    AssertionFailure(54, "PlatformTimeSystem", kAssertAllBuilds,
                     "m_systemMasterClock->GetTimescale() == 1.0",
                     "PlatformTimeSystem::Update() - System Master Clock had its timescale "
                     "changed; this is not permitted!");
  }
  double now = GetTime();
  m_systemMasterClock->Update(now - m_lastTime);
  m_lastTime = now;

  double step = m_systemMasterClock->GetLastStep();
  // An exponential average that gives each frame a weight of 0.1, with the step clamped to [0.001,
  // 0.1] so one long stall moves it little: from 1/60 s, a 0.5 s step counts as 0.1 and gives
  // 0.015 + 0.01 = 0.025 s.
  m_smoothedFrameLength = m_smoothedFrameLength * 0.9 + std::clamp(step, 0.001, 0.1) * 0.1;

  if (LogFrameTimes) {
    // The fps divisor is clamped as well, so a zero step logs 1000 fps instead of dividing by
    // zero.
    LogSystem::Get().LogLevel(kLogLevelTrace,
                              "Frame start time = %.2f sec, frame length = %.2f ms (%.2f fps)\n",
                              m_systemMasterClock->GetTotalTime(), step * 1000.0,
                              1.0 / std::clamp(step, 0.001, 1.0));
  }
}

void PlatformTimeSystem::StepTimescale(int steps) {
  if (steps == 0) return;
  constexpr int kLast = static_cast<int>(std::size(kTimescaleLadder)) - 1;
  double timescale = m_applicationClock->GetTimescale();
  for (int i = 0; i <= kLast; ++i) {
    double rung = kTimescaleLadder[i];
    // The search starts from the first rung not below the timescale. Between rungs the timescale
    // sits just under rung i, so a step up lands on rung i itself: from 0.5, +1 gives 1.0 and -1
    // gives 0.2; from exactly 1.0, +1 gives 2.0.
    if (timescale == rung || timescale < rung) {
      int index = i + steps;
      if (timescale < rung && steps > 0) index -= 1;
      index = std::clamp(index, 0, kLast);
      m_applicationClock->SetTimescale(kTimescaleLadder[index]);
      return;
    }
  }
  // Above the top rung, for example at 50, any non-zero step in either direction sets the top
  // rung, 8.
  m_applicationClock->SetTimescale(kTimescaleLadder[kLast]);
}

void PlatformTimeSystem::ApplicationTimescaleCommand(const std::string& arguments) {
  // With no arguments the command only reports the current timescale.
  if (arguments.empty()) {
    LogSystem::Get().Log("ApplicationTimescale is currently %gx normal speed\n",
                         m_applicationClock->GetTimescale());
    return;
  }
  double timescale = 0.0;
  // Neither a prefix of the text nor a number out of range is taken: "2x"
  // is no 2x, and an unreadable word taken as 0 would freeze the game.
  if (!ReadNumberText(arguments, timescale) || timescale < 0.0 || timescale > kMaxTimescale) {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "ApplicationTimescale stays %gx: \"%s\" was refused, it takes a number from "
                                "0 to %g.\n",
                                m_applicationClock->GetTimescale(), arguments.c_str(), kMaxTimescale);
    return;
  }
  m_applicationClock->SetTimescale(timescale);
  LogSystem::Get().Log("Setting ApplicationTimescale to %gx normal speed\n", timescale);
}

}  // namespace tesk
