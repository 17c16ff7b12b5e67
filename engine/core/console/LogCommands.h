#pragma once
// The log's console commands: "Echo <message>" writes the argument text to
// the log as one message, "Clear" empties the console ring. They are
// registered once, by a static object, so they queue for the command system
// like every other command registered at static initialisation.

#include "engine/core/console/InternalCommand.h"

namespace tesk {

// Registers "Echo" and "Clear" through the two handles.
void RegisterLogCommands(CommandHandle& echo, CommandHandle& clear);

}  // namespace tesk
