#pragma once
// TheGame: the game's subsystem ("TheGame", update priority 5), one of the two
// roots from which the subsystem manager finds the program: it registers
// itself at static initialisation, and its declared dependencies and linked
// subsystems bring in the rest. Creating it hands the program's identity
// (title, company, build text, build number) to the application.
//
//   if (GetTheGameSubsystem().IsReady()) ...

#include "engine/core/app/Subsystem.h"

namespace tesk {

class TheGame : public SubsystemImplementation {
 public:
  static constexpr const char* kTitle = "Zemti - Trail Of The Ember Vale";
  static constexpr const char* kCompany = "Hollowmere";
  static constexpr int kBuildNumber = 82;

  TheGame();
  void Startup() override;
  // Reads the game's start-up data (ball sets, the floating texts' font).
  void Preload() override;
  void Shutdown() override {}
  // Draws the frame: the canvas cleared to black, the screens of the user
  // interface, then the renderer's
  // end-of-frame overlays and the presentation.
  void Update() override;
};

AutoRegisteringSubsystem<TheGame>& GetTheGameSubsystem();

}  // namespace tesk
