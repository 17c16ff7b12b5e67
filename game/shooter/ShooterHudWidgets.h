#pragma once
// The shooter's two heads-up display widget kinds, as screen files name them:
// "PowerupDurationDisplay" (how long the running powerups last) and
// "PuzzleAmmoQueue" (the balls left to fire in a puzzle level). The game
// registers both kinds with the screen reader (game/flow/GameWidgets.h),
// which makes them with their default constructors.
//
// For now they are plain widgets (a position, size, colour, text and the
// other keys every widget reads); the displays themselves come with the
// powerups and the puzzle mode.
//
//   widget PuzzleAmmoQueue Ammo { mins 20 440 size 200 40 }

#include "engine/ui/UIWidget.h"

namespace tesk {

class UIPowerupDurationDisplay : public UIWidget {
 public:
  UIPowerupDurationDisplay();
  ~UIPowerupDurationDisplay() override;
  const char* GetTypeName() const override { return "PowerupDurationDisplay"; }
};

class UIPuzzleAmmoQueue : public UIWidget {
 public:
  UIPuzzleAmmoQueue();
  ~UIPuzzleAmmoQueue() override;
  const char* GetTypeName() const override { return "PuzzleAmmoQueue"; }
};

}  // namespace tesk
