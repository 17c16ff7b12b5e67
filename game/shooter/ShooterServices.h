#pragma once
// ShooterServices: what the shooter asks of the running game — the play
// field's rectangle (the game's, written every frame; the whole canvas by
// default), whether the mouse cursor is shown (moves are ignored then), and
// the sounds it plays by name. Tests and the game install hooks:
//
//   GetShooterServices().playfieldRect = [] { return AABB2d(0, 0, 910, 512); };

#include <functional>
#include <string>

#include "engine/core/math/AABB2d.h"
#include "engine/platform/input/InputChannel.h"

namespace tesk {

struct ShooterServices {
  std::function<AABB2d()> playfieldRect;
  std::function<bool()> isCursorShown;
  // The input channel of that code on a device (-1: any); the running
  // input system's when no hook is set. Null when there is none.
  std::function<InputChannelPtr(int code, int device)> findChannel;
  // The device of the last input event the screens received.
  std::function<int()> lastInputDevice;
  // Runs a console command (the command system's when no hook is set).
  std::function<void(const std::string& name)> executeCommand;
  // A player's score for the developer overlay (0 without a hook).
  std::function<int(int player)> playerScore;

  // The hook's rectangle, else (0, 0) to (910, 512).
  AABB2d GetPlayfieldRect() const;
  // The hook's answer, else the cursor system's visibility (false without one).
  bool IsCursorShown() const;
  InputChannelPtr FindChannel(int code, int device) const;
  int GetLastInputDevice() const;
  void ExecuteCommand(const std::string& name) const;
};

ShooterServices& GetShooterServices();

// Plays a sound of the game's catalogue by name ("PlaySound" with "Name").
void PlayShooterSound(const std::string& name);

}  // namespace tesk
