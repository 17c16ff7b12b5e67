/*
 * Turns four console commands into game events: each body fires the event of its own name, and
 * Pause first reads an optional first word of its arguments into the "ConfirmType" parameter. A
 * file-scope object registers the commands during static initialization and keeps their handles in
 * a file-scope Handles.
 */
#include "game/scenes/LevelCommands.h"

#include "engine/core/EventSystem.h"
#include "engine/core/ParseBuffer.h"

namespace tesk::LevelCommands {
namespace {

void Fire(const char* name) { EventSystem::Get().FireEvent(name); }

Handles g_handles;

struct Registration {
  // Runs before main, so the commands exist before any level does; g_handles is declared above it
  // in this file and so is initialized before it.
  Registration() { Register(g_handles); }
};
Registration g_registration;

}  // namespace

void Pause(const std::string& arguments) {
  std::string type;
  ParseBuffer buffer(arguments, "unnamed", ParseBuffer::kThrowSyntaxErrors);
  try {
    // An empty argument text leaves the type empty. Only the first word is read, and any further
    // words are ignored.
    if (!buffer.IsAtEnd()) type = buffer.ReadString();
  } catch (const SyntaxErrorException&) {
    // A word that never ends (an open quote) names no confirmation.
    type.clear();
  }
  NamedParams params;
  params.Set("ConfirmType", type);
  EventSystem::Get().FireEvent("Pause", &params);
}

void Unpause(const std::string&) { Fire("Unpause"); }
void RestartLevel(const std::string&) { Fire("RestartLevel"); }
void NextLevel(const std::string&) { Fire("NextLevel"); }

void Register(Handles& handles) {
  RegisterConsoleCommand(handles.pause, "Pause", &Pause, nullptr, "", "");
  RegisterConsoleCommand(handles.unpause, "Unpause", &Unpause, nullptr, "", "");
  RegisterConsoleCommand(handles.restartLevel, "RestartLevel", &RestartLevel, nullptr, "", "");
  RegisterConsoleCommand(handles.nextLevel, "NextLevel", &NextLevel, nullptr, "", "");
}

}  // namespace tesk::LevelCommands
