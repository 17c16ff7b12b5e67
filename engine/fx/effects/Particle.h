#pragma once
// Particle: one living particle of a particle effect instance: its age and
// lifespan, motion, look (colour, scale, frame sequence or text) and the
// share of its emitter's movement it follows. A particle of a sub-effect type
// owns an emitter that plays the nested effect where the particle is.
#include <memory>

#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/fx/effects/EffectBudget.h"

namespace tesk {

class AnimSequence;
class EffectEmitter;
class ParticleEffectInstance;
class PlatformRenderer;

class Particle {
 public:
  Particle();
  ~Particle();
  Particle(const Particle&) = delete;
  Particle& operator=(const Particle&) = delete;

  // Ages and moves by dt under the acceleration; refreshes the curves.
  void Update(double dt, const Vector2& acceleration);
  void Draw(PlatformRenderer& renderer);
  void DrawText(PlatformRenderer& renderer);
  bool HitTest(const Vector2& point) const;
  void OnEmitterMove(const Vector2& oldPosition, const Vector2& newPosition);
  void OnEmitterRotate(double oldRotation, double newRotation);
  bool IsDead() const { return !(age < lifespan); }

  double age = 0.0;
  double lifespan = 3.0;
  float moveWithEmitter = 0.0f;
  Vector2 position;
  Vector2 velocity;
  float rotation = 0.0f;
  float rotationalSpeed = 0.0f;
  Vector2 scale{1.0f, 1.0f};
  Rgba colour = Rgba::kWhite;
  int textIndex = -1;
  AnimSequence* sequence = nullptr;
  ParticleEffectInstance* owner = nullptr;
  std::unique_ptr<EffectEmitter> subEffect;
  // This particle's place in its effect tree's and the game's counts.
  EffectLease lease;
};

// (x cos a - y sin a, y cos a + x sin a), in 32-bit floats.
Vector2 RotateVector(const Vector2& v, float angle);

}  // namespace tesk
