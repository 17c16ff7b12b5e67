#pragma once
// The game's known event names: the events that scripted placeables may
// run action lists on (besides "OnShotStartCollide" and the
// "OnCatchPowerupColor..." family). Names compare ignoring case.
//
//   if (IsKnownGameEventName("ontrainenter")) ...   // true

#include <string>
#include <vector>

namespace tesk {

bool IsKnownGameEventName(const std::string& name);
// The table, in its order.
const std::vector<std::string>& GetKnownGameEventNames();

}  // namespace tesk
