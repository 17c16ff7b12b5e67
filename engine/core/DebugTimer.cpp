#include "engine/core/DebugTimer.h"

#include <atomic>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"

namespace tesk {

namespace {

std::atomic<DebugTimerClock> g_clock{nullptr};

bool Now(double& seconds) {
  const DebugTimerClock clock = g_clock.load();
  return clock && clock(seconds);
}

}  // namespace

void SetDebugTimerClock(DebugTimerClock clock) { g_clock.store(clock); }

void DebugIntervalTimer::Start() {
  double now = 0.0;
  if (m_running || !Now(now)) return;
  m_running = true;
  m_start = now;
  OnStart();
}

void DebugIntervalTimer::Stop() {
  double now = 0.0;
  if (!m_running || !Now(now)) return;
  m_end = now;
  m_running = false;
  OnStop();
}

DebugScopedTimer::DebugScopedTimer(const std::string& name) : m_name(name) { Start(); }

DebugScopedTimer::~DebugScopedTimer() {
  // Reporting must not throw out of a destructor; a failing event handler
  // loses this one report.
  try {
    Stop();
  } catch (...) {
  }
}

void DebugScopedTimer::Report() {
  const double seconds = GetIntervalSeconds();
  if (m_logLine) {
    LogSystem::Get().LogLevel(m_logLevel, "Timer %s ran for %.1f ms", m_name.c_str(),
                              seconds * 1000.0);
  }
  if (m_fireEvent) {
    NamedParams params;
    params.Set("ActionName", m_name);
    params.Set("ExecutionTime", seconds);
    EventSystem::Get().FireEvent("SetDebugTiming", &params);
  }
}

}  // namespace tesk
