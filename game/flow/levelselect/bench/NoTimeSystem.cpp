// The level-select benchmark runs without the platform's time subsystem (it lives in
// the platform layer, linked into the program only): the game finds none.

#include "engine/platform/time/TimeSystem.h"

namespace tesk {

PlatformTimeSystem* GetTimeSystem() { return nullptr; }

}  // namespace tesk
