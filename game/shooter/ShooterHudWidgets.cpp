#include "game/shooter/ShooterHudWidgets.h"

namespace tesk {

UIPuzzleAmmoQueue::UIPuzzleAmmoQueue() = default;
UIPuzzleAmmoQueue::~UIPuzzleAmmoQueue() = default;

}  // namespace tesk
