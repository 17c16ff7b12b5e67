#pragma once
// SceneViewport: the part of the canvas the level's play field is drawn in —
// its origin and its height in canvas units. The map's background fills the
// viewport's height. Set by the scenes; main thread only.
//
//   GetSceneViewport().height = 512.0f;

#include "engine/core/math/Vector2.h"

namespace tesk {

struct SceneViewport {
  Vector2 origin{0.0f, 0.0f};
  float height = 512.0f;
};

SceneViewport& GetSceneViewport();

}  // namespace tesk
