/*
 * Gives the engine its clock from std::chrono::steady_clock. InitPerformanceCounter records the
 * seconds per tick from the clock's period and the tick count at that moment, and GetTime returns
 * the seconds elapsed since then. Startup must run InitPerformanceCounter before anything reads
 * GetTime, and then lends DebugTimer a reader; Shutdown withdraws that reader before the base
 * shutdown. TimeSystem is the subsystem that creates the Win32APITimeSystem instance.
 */
#include "platform/win32/time/Win32APITimeSystem.h"

#include "engine/core/Assert.h"
#include "engine/core/DebugTimer.h"
#include "engine/platform/time/TimeSystem.h"

namespace tesk {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Seconds per tick of the clock and its value at initialisation.
double g_secondsPerTick = 0.0;
SteadyClock::rep g_startTicks = 0;

TimeSystem g_timeSubsystem;

// Reports false and leaves nowSeconds as it was while the subsystem is not ready.
bool ReadDebugTimerClock(double& nowSeconds) {
  if (!g_timeSubsystem.IsReady()) return false;
  nowSeconds = g_timeSubsystem.Get()->GetTime();
  return true;
}

}  // namespace

TimeSystem::TimeSystem() : SubsystemBase<PlatformTimeSystem>("Time System", 0) {
  AddDependency("CommandSystem");
}

void TimeSystem::DoCreate() { m_implementation = new Win32APITimeSystem; }

TimeSystem& GetTimeSubsystem() { return g_timeSubsystem; }
PlatformTimeSystem* GetTimeSystem() { return g_timeSubsystem.Get(); }

void Win32APITimeSystem::InitPerformanceCounter() {
  using Period = SteadyClock::period;
  const bool success = Period::num > 0 && Period::den > 0;
  if (!success) {
    AssertionFailure(49, "Win32APITimeSystem", kAssertAllBuilds, "success",
                     "Win32APITimeSystem::InitPerformanceCounter() - The Win32 system performance "
                     "timer failed to initialize.");
  }
  // For a nanosecond period (1/1000000000) this is 1e-9.
  g_secondsPerTick = static_cast<double>(Period::num) / static_cast<double>(Period::den);
  g_startTicks = SteadyClock::now().time_since_epoch().count();
}

void Win32APITimeSystem::Startup() {
  InitPerformanceCounter();
  PlatformTimeSystem::Startup();
  SetDebugTimerClock(&ReadDebugTimerClock);
}

void Win32APITimeSystem::Shutdown() {
  SetDebugTimerClock(nullptr);
  PlatformTimeSystem::Shutdown();
}

double Win32APITimeSystem::GetTime() {
  // Ticks are subtracted as integers before the conversion, so the large epoch count never passes
  // through a double: 2500000000 ticks of 1e-9 s give 2.5.
  return static_cast<double>(SteadyClock::now().time_since_epoch().count() - g_startTicks) *
         g_secondsPerTick;
}

}  // namespace tesk
