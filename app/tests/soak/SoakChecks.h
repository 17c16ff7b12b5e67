#pragma once
// The soak run's invariants, checked after every frame of the running game:
// the game still runs (nothing asked it to stop but the run itself), the
// screen stack is never empty, every train of the level in play is
// consistent, and (checked when asked, after saves) the player list and
// every listed player's profile file on disk read back whole. Each check
// answers "" when it holds, else what is wrong.
//
//   if (std::string why = CheckFrame(game); !why.empty()) Fail(frame, why);
//   if (std::string why = CheckProfilesOnDisk(); !why.empty()) Fail(frame, why);

#include <string>

namespace tesk {

class InProcessGame;

std::string CheckFrame(const InProcessGame& game);

// The trains of the level being played (none outside a level).
std::string CheckTrains();

// Profiles.dat and each listed player's file: readable, of the right
// version, no damage found by the profile reader.
std::string CheckProfilesOnDisk();

// "<mode>" of the level in play, "" outside a level; for the run's report.
std::string CurrentLevelMode();

}  // namespace tesk
