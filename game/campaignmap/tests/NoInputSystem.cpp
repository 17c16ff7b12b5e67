// The campaign map tests run without the platform's input subsystem (it
// lives in the platform layer, linked into the program only): the scenes
// find none, unless a test puts its own in place (TestInputSystem.h).

#include "engine/platform/input/InputSubsystem.h"
#include "game/campaignmap/tests/TestInputSystem.h"

namespace tesk {

PlatformInputSystem* GetInputSystem() { return maptests::TestInputSystem::Current(); }

}  // namespace tesk
