#include "game/campaigns/CampaignBase.h"

#include <atomic>

#include "engine/platform/time/Clock.h"

namespace tesk {

namespace {
std::atomic<Clock*> g_gameClock{nullptr};
}  // namespace

void SetCampaignGameClock(Clock* clock) { g_gameClock = clock; }

double GetCampaignFrameStep() {
  Clock* clock = g_gameClock.load();
  return clock ? clock->GetLastStep() : 0.0;
}

}  // namespace tesk
