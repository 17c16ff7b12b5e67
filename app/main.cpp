// The program's entry point: the arguments are joined back into one command
// line, which the application splits into console commands
// (zemti -SleepMSPerFrame 5 -bind F1 "Echo hi").

#include <string>
#include <vector>

#include "engine/core/app/Application.h"
#include "game/flow/TheGame.h"
#include "platform/win32/Win32Application.h"

int main(int argc, char** argv) {
  // Asked, and the answers ignored, so that the game's subsystem object is
  // part of the program.
  (void)tesk::GetTheGameSubsystem().DoesExist();
  (void)tesk::GetTheGameSubsystem().IsImplementationReady();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return tesk::Win32Application::Get().Main(tesk::JoinCommandLine(arguments), 131);
}
