// The game-flow tests run without the platform's input and time subsystems
// (they live in the platform layer, linked into the program only): the game
// finds none.

#include "engine/platform/input/InputSubsystem.h"
#include "engine/platform/time/TimeSystem.h"

namespace tesk {

PlatformInputSystem* GetInputSystem() { return nullptr; }
PlatformTimeSystem* GetTimeSystem() { return nullptr; }

}  // namespace tesk
