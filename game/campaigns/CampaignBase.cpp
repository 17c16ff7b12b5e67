/*
 * Reads the game clock through one atomic pointer. Until SetCampaignGameClock supplies a clock,
 * the frame step and game time answer 0 and only the window focus decides pausing.
 */
#include "game/campaigns/CampaignBase.h"

#include <atomic>

#include "engine/core/app/Application.h"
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

double GetCampaignGameTime() {
  Clock* clock = g_gameClock.load();
  return clock ? clock->GetTotalTime() : 0.0;
}

bool IsCampaignGamePaused() {
  Clock* clock = g_gameClock.load();
  const Application* application = GetApplication();
  const bool focused = !application || application->HasFocus();
  // Paused when the window lacks focus or the clock is paused; with no application, focus is
  // assumed.
  return !focused || (clock && clock->IsPaused());
}

}  // namespace tesk
