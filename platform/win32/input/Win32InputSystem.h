#pragma once
// Win32InputSystem: the platform's input system. It creates the keyboard
// (device 0), the mouse (device 1) and, when the pad library can be loaded,
// one game pad (device 2). Keyboard and mouse are fed by the game window's
// messages through InputMessageHook.

#include "engine/platform/input/PlatformInputSystem.h"

namespace tesk {

class Win32InputSystem : public PlatformInputSystem {
 protected:
  void CreateDevices() override;
  void PlatformShutdown() override {}
};

}  // namespace tesk
