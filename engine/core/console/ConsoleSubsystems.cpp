/*
 * Builds the two console subsystem objects as file-local statics and hands them out by reference;
 * the command subsystem depends on the variable registry, and both link the file system.
 */
#include "engine/core/console/ConsoleSubsystems.h"

namespace tesk {

GameVarManagerSubsystem::GameVarManagerSubsystem()
    : Subsystem<GameVarManager>("GameVarManager", 4, {.linked = {"FileSystem"}}) {}

CommandSubsystem::CommandSubsystem()
    : Subsystem<CommandSystem>("CommandSystem", 4,
                               {.dependencies = {"GameVarManager"}, .linked = {"FileSystem"}}) {}

namespace {
GameVarManagerSubsystem g_gameVarManagerSubsystem;
CommandSubsystem g_commandSubsystem;
}  // namespace

GameVarManagerSubsystem& GetGameVarManagerSubsystem() { return g_gameVarManagerSubsystem; }
CommandSubsystem& GetCommandSubsystem() { return g_commandSubsystem; }

}  // namespace tesk
