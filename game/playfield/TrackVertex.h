#pragma once
// TrackVertex: one vertex of the track file, shared by every section that
// names it (a section's last vertex is usually the next one's first, so one
// speed serves both). The Track owns all vertices; sections only point at
// them. Points are canvas coordinates (y already negated by the reader); z
// is a depth used only for the draw scale.

#include "engine/core/math/Vector3.h"

namespace tesk {

struct TrackVertex {
  Vector3 point;
  // The track speed at this vertex, before the track's multipliers.
  float speed = 0.0f;
  // Set only when the gameplay data gave the speed ("StartSpeed"/"EndSpeed").
  bool speedSetExplicitly = false;

  const Vector3& GetPoint() const { return point; }
  // A vertex has a speed when it was given explicitly or is not 0.
  bool HasSpeed() const { return speedSetExplicitly || speed != 0.0f; }
};

}  // namespace tesk
