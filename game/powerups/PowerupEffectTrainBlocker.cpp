/*
 * Tracks one shared train-blocker run in static state: the active flag set by TryActivate, and the
 * balls-left count that every new instance refills. Only the first live instance subscribes to
 * ball destruction and counts down; an instance made while another lives refills the count and
 * finishes at once. The last instance destroyed posts the expiry and clears the active flag.
 */
#include "game/powerups/PowerupEffectTrainBlocker.h"

#include <boost/bind/bind.hpp>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"

namespace tesk {

PowerupLiveCount PowerupEffectTrainBlocker::s_live;
bool PowerupEffectTrainBlocker::s_active = false;
int PowerupEffectTrainBlocker::s_ballsLeft = 0;
int PowerupEffectTrainBlocker::s_startingBalls = 0;

PowerupEffectTrainBlocker::PowerupEffectTrainBlocker(int ballCount, Players player)
    : PowerupEffect("TrainBlocker", 0.0) {
  SetPlayer(player);
  // Resetting both makes CanSpawnAnother false again until the next ball is destroyed.
  s_ballsLeft = s_startingBalls = ballCount;
  EventSystem::Get().FireEvent("TrainBlockerStopBlinking");
  // Checked before Add, so it reflects only instances that already existed.
  const bool running = s_live.Total() != 0;
  s_live.Add(player);
  // A count of nothing ends at once rather than counting below zero.
  if (running || ballCount <= 0) {
    // The running effect goes on with the refilled count.
    m_finished = true;
    return;
  }
  EventSystem::Get().RegisterHandler(
      "OnPowerupTrainBlockerDestroyedBall",
      boost::bind(&PowerupEffectTrainBlocker::SetBlinkRate, this, boost::placeholders::_1));
}

PowerupEffectTrainBlocker::~PowerupEffectTrainBlocker() {
  s_live.Remove(GetPlayer());
  if (s_live.Total() != 0) return;
  EventSystem::Get().FireEvent("OnPowerupTrainBlockerExpire");
  s_active = false;
}

bool PowerupEffectTrainBlocker::TryActivate() {
  if (s_active) return false;
  s_active = true;
  return true;
}

void PowerupEffectTrainBlocker::SetBlinkRate(const NamedParams&) {
  if (m_finished) return;
  --s_ballsLeft;
  if (s_ballsLeft <= 0) {
    m_finished = true;
    return;
  }
  // Ten or more balls left posts no blink rate.
  if (s_ballsLeft >= 10) return;
  NamedParams params;
  // Example: 8 left gives 0.3 s on and 0.8 s off; 4 left gives 0.2 s on and 0.4 s off.
  params.Set("BlinkOnTime", s_ballsLeft >= 6 ? 0.3 : s_ballsLeft / 20.0);
  params.Set("BlinkOffTime", s_ballsLeft / 10.0);
  EventSystem::Get().FireEvent("SetTrainBlockerBlinkRate", &params);
}

}  // namespace tesk
