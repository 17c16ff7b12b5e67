#pragma once
// The time subsystem object: "Time System", update priority 0 (it updates
// last in every frame, so the steps read during a frame are those of the
// previous frame's update), depending on "CommandSystem". Its creation makes
// the platform's time system.
//
//   if (PlatformTimeSystem* time = GetTimeSystem()) now = time->GetTime();

#include "engine/core/app/Subsystem.h"
#include "engine/platform/time/PlatformTimeSystem.h"

namespace tesk {

class TimeSystem : public SubsystemBase<PlatformTimeSystem> {
 public:
  TimeSystem();
  // Makes the platform time system (defined by the platform layer).
  void DoCreate() override;
};

TimeSystem& GetTimeSubsystem();
// The running time system, or null before creation / after destruction.
PlatformTimeSystem* GetTimeSystem();

}  // namespace tesk
