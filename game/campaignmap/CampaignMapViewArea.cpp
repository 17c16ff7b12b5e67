#include "game/campaignmap/CampaignMapViewArea.h"

#include "engine/platform/window/GameRenderWindow.h"

namespace tesk {

AABB2d GetVisibleCanvasRect() {
  if (GameRenderWindow* window = GetRenderWindow()) return window->GetVisibleRect();
  return AABB2d(0.0f, 0.0f, 910.0f, 512.0f);
}

// The game's own screen box, fixed: not the play-field view that the last
// level left behind (its rectangle grows by margins above and below and
// would shift the map after every level).
Vector2 GetPlayAreaOrigin() { return Vector2(0.0f, 0.0f); }

}  // namespace tesk
