#pragma once
// The input subsystem object, "Input System" (update priority 2: after the
// game and the cursor system, before the time system; linked subsystem
// "Cursor System"). Its creation step makes the platform's input system.
// Other parts reach the running input system through GetInputSystem().
//
//   if (PlatformInputSystem* input = GetInputSystem())
//     Vector2 pointer = input->GetInputVector2(INPUT_MOUSE_X, INPUT_MOUSE_Y);

#include "engine/core/app/Subsystem.h"
#include "engine/platform/input/PlatformInputSystem.h"

namespace tesk {

class InputSubsystem : public SubsystemBase<PlatformInputSystem> {
 public:
  InputSubsystem();
  void DoCreate() override;
};

InputSubsystem& GetInputSubsystem();

// The input system's implementation, or null before creation / after
// destruction.
PlatformInputSystem* GetInputSystem();

}  // namespace tesk
