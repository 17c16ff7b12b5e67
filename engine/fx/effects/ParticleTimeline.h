#pragma once
// The records of a particle effect's two timelines. Emitter events run on a
// played instance's cycle time: when particles are spawned and how, when an
// acceleration starts to act on them, when named events are fired into the
// game. Particle events are keyed curves over a particle's age (0 at birth,
// 1 at the end of its life): colour, alpha, scale and the share of the
// emitter's movement it follows. All of them keep file order.
//
//   Vector2 scale = EvaluateScaleCurve(definition.scaleKeys, 0.5f);
#include <string>
#include <vector>

#include "engine/core/NamedParams.h"
#include "engine/core/math/FloatInterval.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"

namespace tesk {

class ParseBuffer;

// Angles are stored in radians (degrees in the file).
struct SpawnParticlesEvent {
  FloatInterval delay;
  FloatInterval duration;
  FloatInterval count{1.0f};
  FloatInterval speed;
  FloatInterval direction;
  FloatInterval orientation;
  FloatInterval rotationalSpeed;
  FloatInterval offsetX;
  FloatInterval offsetY;
};

struct DynamicsEvent {
  static constexpr int kAbsoluteAcceleration = 1;
  int kind = kAbsoluteAcceleration;
  FloatInterval delay;
  Vector2 acceleration;
};

struct SignalEvent {
  FloatInterval delay;
  std::string eventName;
  NamedParams params;
};

struct RgbKey {
  float age = 0.0f;
  Rgba colour = Rgba::kWhite;
  std::string variable;  // empty for a literal colour
};
struct AlphaKey {
  float age = 0.0f;
  unsigned char alpha = 255;
};
struct ScaleKey {
  float age = 0.0f;
  Vector2 scale{1.0f, 1.0f};
};
struct MoveWithEmitterKey {
  float age = 0.0f;
  float fraction = 0.0f;
};

// Curve evaluation: before the first key the first key's value, after the
// last the last one's, between two keys a linear blend (keys are expected in
// increasing age and are not sorted).
Rgba EvaluateRgbCurve(const std::vector<RgbKey>& keys, float age);
// The colour with its alpha replaced by the alpha curve when that has keys.
Rgba ApplyAlphaCurve(Rgba colour, const std::vector<AlphaKey>& keys, float age);
Vector2 EvaluateScaleCurve(const std::vector<ScaleKey>& keys, float age);
float EvaluateMoveWithEmitterCurve(const std::vector<MoveWithEmitterKey>& keys, float age);

// Degrees to radians as effect files convert them.
constexpr float kEffectDegreesToRadians = 0.017453292f;

// A value from the interval: min + rand / 32767 x (max - min).
float DrawFromInterval(const FloatInterval& interval);

}  // namespace tesk
