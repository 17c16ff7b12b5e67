// The program's entry point: the arguments are joined back into one command
// line, which the application splits into console commands
// (zemti -SleepMSPerFrame 5 -bind F1 "Echo hi").

#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/core/FreedMemory.h"
#include "engine/core/app/Application.h"
#include "game/flow/TheGame.h"
#include "platform/win32/Win32Application.h"

int main(int argc, char** argv) {
  // On a machine without a graphics driver Mesa's software rasterizer draws
  // the frames with a thread per core, and wakes them all for every piece of
  // work it is handed. A frame of this game is small: beyond two threads
  // the waking costs more processor time than the sharing saves, and two
  // keep 60 frames a second. A count the player set is kept; a hardware
  // driver does not read it. (Before anything opens the display.)
  ::setenv("LP_NUM_THREADS", "2", /*overwrite=*/0);
  // Large blocks (decoded pictures, the driver's texture storage) leave the
  // process when freed, before the first of them is allocated.
  tesk::KeepLargeBlocksOutOfTheHeap();
  // Asked, and the answers ignored, so that the game's subsystem object is
  // part of the program.
  (void)tesk::GetTheGameSubsystem().DoesExist();
  (void)tesk::GetTheGameSubsystem().IsImplementationReady();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Named before it starts: the user data folder's lock is taken first.
  tesk::TheGame::NameTheApplication(&tesk::Win32Application::Get());
  return tesk::Win32Application::Get().Main(tesk::JoinCommandLine(arguments), 131);
}
