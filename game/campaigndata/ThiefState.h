#pragma once
// A thief's behaviour on the campaign map and the map state the player's
// profile keeps for it. The thief reports its state after every move
// ("SetThiefPathSection"); the statistics store it and hand it back when a
// profile is read.
//
//   ThiefSaveState saved = AdventureProgressLink::GetThiefState("thief1");
//   if (saved.state == EVADE_PLAYER) ...;

#include <cstdint>
#include <string>

#include "game/campaigndata/CampaignRecords.h"

namespace tesk {

// ROAM walks on without turning back; EVADE_PLAYER and EVADE_SUN_DISC walk
// away from the player or a placed sun disc; TRAPPED and CAPTURED stand.
enum ThiefState : std::int32_t { ROAM = 0, EVADE_PLAYER = 1, EVADE_SUN_DISC = 2, TRAPPED = 3, CAPTURED = 4 };

struct ThiefSaveState {
  std::string pathSection;
  std::string sourceCity;
  std::string destinationCity;
  CardinalDirection direction = NO_DIRECTION;
  ThiefState state = ROAM;
};

}  // namespace tesk
