// The scene tests run without the platform's input subsystem (it lives in
// the platform layer, linked into the program only): scenes find none.

#include "engine/platform/input/InputSubsystem.h"

namespace tesk {

PlatformInputSystem* GetInputSystem() { return nullptr; }

}  // namespace tesk
