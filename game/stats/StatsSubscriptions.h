#pragma once
// The statistics manager's own event subscriptions (StatsManager.h keeps
// them behind a pointer): scoped connections, so that dropping the list
// ends every one of them.

#include <boost/signals2/connection.hpp>
#include <vector>

#include "game/stats/StatsManager.h"

namespace tesk {

struct StatsManager::Subscriptions {
  std::vector<boost::signals2::scoped_connection> list;
};

}  // namespace tesk
