#pragma once
// Where the campaign map sits on the canvas: the visible part of the
// 910 x 512 virtual canvas (the render window's, the whole canvas without
// one) and the top-left corner of the game's screen box, where the map's
// picture starts.
#include "engine/core/math/AABB2d.h"

namespace tesk {

AABB2d GetVisibleCanvasRect();
Vector2 GetPlayAreaOrigin();

}  // namespace tesk
