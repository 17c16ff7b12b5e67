#pragma once
// InstallLevelShooterLinks: gives the classic family the shooter module's
// classic ammunition chooser, which reads the colours of the scene's real
// trains and the level's allowed flavours. The game installs it once at
// start-up with the scenes' other makers.

namespace tesk {

void InstallLevelShooterLinks();

}  // namespace tesk
