#include "game/shooter/ShooterHudWidgets.h"

namespace tesk {

UIPowerupDurationDisplay::UIPowerupDurationDisplay() = default;
UIPowerupDurationDisplay::~UIPowerupDurationDisplay() = default;

UIPuzzleAmmoQueue::UIPuzzleAmmoQueue() = default;
UIPuzzleAmmoQueue::~UIPuzzleAmmoQueue() = default;

}  // namespace tesk
