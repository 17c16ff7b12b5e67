#pragma once
// Win32APITimeSystem: the time system over the platform's monotonic clock
// (std::chrono::steady_clock). GetTime is the seconds since the clock was
// initialised at start-up.

#include <chrono>

#include "engine/platform/time/PlatformTimeSystem.h"

namespace tesk {

class Win32APITimeSystem : public PlatformTimeSystem {
 public:
  void Startup() override;
  void Shutdown() override;
  double GetTime() override;

  // Reads the clock's resolution and its starting point.
  static void InitPerformanceCounter();
};

}  // namespace tesk
