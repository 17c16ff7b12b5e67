// The campaign map's benchmarks run without the platform's input subsystem
// (it lives in the platform layer, linked into the program only): they find
// none, unless one puts the tests' mouse in place (TestInputSystem.h).

#include "engine/platform/input/InputSubsystem.h"
#include "game/campaignmap/tests/TestInputSystem.h"

namespace tesk {

PlatformInputSystem* GetInputSystem() { return maptests::TestInputSystem::Current(); }

}  // namespace tesk
