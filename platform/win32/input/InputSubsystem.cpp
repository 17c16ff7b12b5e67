/*
 * Defines the single global input subsystem, named "Input System" and linked to "Cursor System";
 * creating it makes a Win32InputSystem, and GetInputSystem answers its current implementation.
 */
#include "engine/platform/input/InputSubsystem.h"

#include "platform/win32/input/Win32InputSystem.h"

namespace tesk {
namespace {
InputSubsystem g_inputSubsystem;
}  // namespace

InputSubsystem::InputSubsystem()
    : SubsystemBase<PlatformInputSystem>("Input System", 2,
                                         {.dependencies = {},
                                          .optionalDependencies = {},
                                          .linked = {"Cursor System"}}) {}

void InputSubsystem::DoCreate() { m_implementation = new Win32InputSystem; }

InputSubsystem& GetInputSubsystem() { return g_inputSubsystem; }
PlatformInputSystem* GetInputSystem() { return g_inputSubsystem.Get(); }

}  // namespace tesk
