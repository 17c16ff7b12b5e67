/*
 * Answers the shooter's questions about the running game. Each method uses its installed hook when
 * there is one, falls back to the engine subsystem when it exists, and otherwise returns a neutral
 * default. PlayShooterSound turns a sound name into a "PlaySound" event.
 */
#include "game/shooter/ShooterServices.h"

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/platform/cursor/CursorSubsystem.h"
#include "engine/platform/cursor/PlatformCursorSystem.h"
#include "engine/platform/input/InputSubsystem.h"
#include "engine/ui/GameUI.h"

namespace tesk {

AABB2d ShooterServices::GetPlayfieldRect() const {
  // The default is the full 910 by 512 canvas.
  return playfieldRect ? playfieldRect() : AABB2d(0.0f, 0.0f, 910.0f, 512.0f);
}

bool ShooterServices::IsCursorShown() const {
  if (isCursorShown) return isCursorShown();
  PlatformCursorSystem* cursors = GetCursorSystem();
  return cursors && cursors->IsCursorVisible();
}

InputChannelPtr ShooterServices::FindChannel(int code, int device) const {
  if (findChannel) return findChannel(code, device);
  PlatformInputSystem* input = GetInputSystem();
  return input ? input->GetChannel(code, device) : nullptr;
}

int ShooterServices::GetLastInputDevice() const {
  if (lastInputDevice) return lastInputDevice();
  GameUI* ui = GetGameUI();
  // -1 when no game UI is running.
  return ui ? ui->GetLastInputDevice() : -1;
}

void ShooterServices::ExecuteCommand(const std::string& name) const {
  if (executeCommand) {
    executeCommand(name);
  } else if (CommandSystem* commands = CommandSystem::Get()) {
    commands->Execute(name, "");
  }
}

ShooterServices& GetShooterServices() {
  // One shared instance, created on first use, so hooks set through it are seen by every caller.
  static ShooterServices services;
  return services;
}

void PlayShooterSound(const std::string& name) {
  // An empty name fires no event.
  if (name.empty()) return;
  NamedParams params;
  params.Set("Name", name);
  EventSystem::Get().FireEvent("PlaySound", &params);
}

}  // namespace tesk
