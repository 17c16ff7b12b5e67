#pragma once
// The level commands: console commands that pause, resume, restart or skip
// the level in play. Each only fires the event of its own name; the game
// and the campaign in play decide what happens:
//
//   Pause [type]   -> "Pause" with "ConfirmType" (string: the first word, or "")
//   Unpause        -> "Unpause"
//   RestartLevel   -> "RestartLevel"
//   NextLevel      -> "NextLevel"
//
// They are registered once when the program starts, before any level
// exists (a key binding or a button runs them as console lines).

#include <string>

#include "engine/core/console/InternalCommand.h"

namespace tesk {

namespace LevelCommands {

// The commands' bodies; the argument text as the console gives it.
void Pause(const std::string& arguments);
void Unpause(const std::string& arguments);
void RestartLevel(const std::string& arguments);
void NextLevel(const std::string& arguments);

struct Handles {
  CommandHandle pause, unpause, restartLevel, nextLevel;
};
// Registers the four commands with the given handles.
void Register(Handles& handles);

}  // namespace LevelCommands

}  // namespace tesk
