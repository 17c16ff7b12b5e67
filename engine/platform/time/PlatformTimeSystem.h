#pragma once
// PlatformTimeSystem: frame time for the whole program. Once per frame, after
// every other subsystem, it reads the platform clock and advances the tree of
// clocks: the system master clock (real time, never scaled) and below it the
// application clock (scaled by the application timescale, each step limited
// to 0.05 s). Subsystems and game objects hang their own clocks under the
// application clock. It also keeps a smoothed frame length, can log every
// frame's timing (`LogFrameTimes`) and offers the console command
// "ApplicationTimescale".
//
//   double dt = GetTimeSystem()->GetApplicationClock()->GetLastStep();
//
// The platform supplies GetTime (seconds since its clock was initialised).

#include <string>

#include "engine/core/app/Subsystem.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/platform/time/Clock.h"

namespace tesk {

class PlatformTimeSystem : public SubsystemImplementation {
 public:
  // The application timescale ladder stepped by StepTimescale.
  static constexpr double kTimescaleLadder[] = {0.0, 0.02, 0.2, 1.0, 2.0, 4.0, 8.0};
  static constexpr double kApplicationMaxStep = 0.05;
  // The fastest speed "ApplicationTimescale" takes: beyond it every frame
  // of a millisecond or longer already takes the longest step the
  // application clock allows.
  static constexpr double kMaxTimescale = 100.0;

  PlatformTimeSystem() = default;
  ~PlatformTimeSystem() override;

  void Startup() override;
  void Preload() override {}
  void Shutdown() override;
  void Update() override;

  // Seconds since the platform clock was initialised.
  virtual double GetTime() = 0;

  Clock* GetSystemMasterClock() const { return m_systemMasterClock; }
  Clock* GetApplicationClock() const { return m_applicationClock; }
  double GetSmoothedFrameLength() const { return m_smoothedFrameLength; }

  // Moves the application timescale n steps along the ladder.
  void StepTimescale(int steps);
  // The console command "ApplicationTimescale".
  void ApplicationTimescaleCommand(const std::string& arguments);

 private:
  Clock* m_systemMasterClock = nullptr;
  Clock* m_applicationClock = nullptr;
  double m_lastTime = 0.0;
  double m_smoothedFrameLength = 1.0 / 60.0;
  CommandHandle m_timescaleCommand;
};

}  // namespace tesk
