#pragma once
// Debug timers measure how long a piece of work takes, in real time, for
// developers. DebugIntervalTimer is started and stopped by hand and keeps
// the last interval; DebugScopedTimer times its own lifetime and reports it
// as the named event "SetDebugTiming" ("ActionName", "ExecutionTime" in
// seconds) and, when asked, as a log line.
//
//   { DebugScopedTimer timer("PlatformRenderer::EndRenderFrame"); ... }
//
//   static DebugIntervalTimer s_update;
//   s_update.Start(); ... s_update.Stop();
//   double ms = s_update.GetIntervalSeconds() * 1000.0;
//
// Timers read the time system's real-time source. While none is installed
// (the time system does not exist or is not ready) starts and stops do
// nothing. The time system installs its source:
//   SetDebugTimerClock([](double& now) { if (!ready) return false; now = ...; return true; });

#include <cstdint>
#include <string>

namespace tesk {

// Answers false when no real time is available; else stores seconds since
// the time system's base.
using DebugTimerClock = bool (*)(double& nowSeconds);
void SetDebugTimerClock(DebugTimerClock clock);

class DebugIntervalTimer {
 public:
  DebugIntervalTimer() = default;
  virtual ~DebugIntervalTimer() = default;

  // Starts when the clock is available and the timer is idle.
  void Start();
  // Stops when the clock is available and the timer runs.
  void Stop();

  bool IsRunning() const { return m_running; }
  double GetStart() const { return m_start; }
  double GetEnd() const { return m_end; }
  // end - start of the last start and stop, in seconds.
  double GetIntervalSeconds() const { return m_end - m_start; }

 protected:
  virtual void OnStart() {}
  virtual void OnStop() {}

 private:
  bool m_running = false;
  double m_start = 0.0;
  double m_end = 0.0;
};

class DebugScopedTimer : public DebugIntervalTimer {
 public:
  explicit DebugScopedTimer(const std::string& name);
  ~DebugScopedTimer() override;

  // Also write "Timer <name> ran for <ms> ms" at the given log level.
  void SetLogLine(bool logLine, std::uint32_t level) { m_logLine = logLine; m_logLevel = level; }
  void SetFireEvent(bool fire) { m_fireEvent = fire; }

 protected:
  void OnStop() override { Report(); }
  void Report();

 private:
  std::string m_name;
  bool m_logLine = false;
  bool m_fireEvent = true;
  std::uint32_t m_logLevel = 1;
};

}  // namespace tesk
