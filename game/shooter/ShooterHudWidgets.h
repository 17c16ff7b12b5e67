#pragma once
// The shooter's heads-up display widget kind "PuzzleAmmoQueue" (the balls
// left to fire in a puzzle level), as screen files name it. The game
// registers it with the screen reader (game/flow/GameWidgets.h), which makes
// it with its default constructor. The rings of the running powerups are
// the powerups' own kind (game/powerups/UIPowerupDurationDisplay.h).
//
// For now it is a plain widget (a position, size, colour, text and the
// other keys every widget reads); the queue itself comes with the puzzle
// mode.
//
//   widget PuzzleAmmoQueue Ammo { mins 20 440 size 200 40 }

#include "engine/ui/UIWidget.h"

namespace tesk {

class UIPuzzleAmmoQueue : public UIWidget {
 public:
  UIPuzzleAmmoQueue();
  ~UIPuzzleAmmoQueue() override;
  const char* GetTypeName() const override { return "PuzzleAmmoQueue"; }
};

}  // namespace tesk
