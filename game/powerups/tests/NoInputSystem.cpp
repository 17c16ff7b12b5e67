// The powerup tests run without the platform's input subsystem (it lives in
// the platform layer, linked into the program only): channels come from the
// tests' own hook.

#include "engine/platform/input/InputSubsystem.h"

namespace tesk {

PlatformInputSystem* GetInputSystem() { return nullptr; }

}  // namespace tesk
