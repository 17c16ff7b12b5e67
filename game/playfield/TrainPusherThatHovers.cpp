/*
 * Gives the hovering pusher its animation, fixed radius and angle offset.
 */
#include "game/playfield/TrainPusherThatHovers.h"

namespace tesk {

TrainPusherThatHovers::TrainPusherThatHovers() {
  SetAnimation(kAnimation);
  m_radius = 16.0f;
  SetAngleOffset(1.0f);
}

}  // namespace tesk
