#include "game/campaignmap/CampaignMapViewArea.h"

#include "engine/platform/window/GameRenderWindow.h"
#include "game/scenes/SceneLinks.h"

namespace tesk {

AABB2d GetVisibleCanvasRect() {
  if (GameRenderWindow* window = GetRenderWindow()) return window->GetVisibleRect();
  return AABB2d(0.0f, 0.0f, 910.0f, 512.0f);
}

Vector2 GetPlayAreaOrigin() { return GetSceneLinks().GetPlayfieldRect().mins; }

}  // namespace tesk
