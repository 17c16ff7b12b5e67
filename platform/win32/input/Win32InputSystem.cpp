/*
 * Adds the devices in a fixed order, so the device numbers stay keyboard, mouse, then pad; the pad
 * is skipped when its library fails to load.
 */
#include "platform/win32/input/Win32InputSystem.h"

#include "compat/xinput/XInput.h"
#include "platform/win32/input/Win32Keyboard.h"
#include "platform/win32/input/Win32Mouse.h"
#include "platform/win32/input/XInputController.h"

namespace tesk {

void Win32InputSystem::CreateDevices() {
  AddDevice(std::make_unique<Win32Keyboard>());
  AddDevice(std::make_unique<Win32Mouse>());
  if (XInputLoadLibrary()) {
    XInputEnable(true);
    AddDevice(std::make_unique<XInputController>());
  }
}

}  // namespace tesk
