#pragma once
// The subsystem objects of the console: "GameVarManager" (the variable
// registry) and "CommandSystem" (which depends on it). Both bring in the
// file system ("FileSystem") as a linked subsystem.
//
//   if (GetCommandSubsystem().IsReady()) GetCommandSubsystem().Get()->Execute(name, args);

#include "engine/core/app/Subsystem.h"
#include "engine/core/console/CommandSystem.h"
#include "engine/core/console/GameVarManager.h"

namespace tesk {

class GameVarManagerSubsystem : public Subsystem<GameVarManager> {
 public:
  GameVarManagerSubsystem();
};

class CommandSubsystem : public Subsystem<CommandSystem> {
 public:
  CommandSubsystem();
};

GameVarManagerSubsystem& GetGameVarManagerSubsystem();
CommandSubsystem& GetCommandSubsystem();

}  // namespace tesk
