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

  // How far a picture particle free of its emitter may drift, turn or grow
  // (its corners, in the coordinates it is drawn in) and how far a channel of
  // its colour may change before it is drawn again where it now is; until
  // then it is drawn as last time. A slow particle (the map's drifting
  // clouds) then hands the renderer the same quad for several frames, which
  // a renderer that draws again only what changed skips, and the picture
  // stays within a few levels (of 255) of the exact one.
  static constexpr float kHeldCornerShift = 1.0f;
  static constexpr int kHeldColourStep = 2;

 private:
  struct DrawnLook {
    bool valid = false;
    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale;
    Rgba colour;
  };
  // Whether the look last drawn, for a picture of this size, is still close
  // enough to the particle's own to be drawn again.
  bool DrawnLookHolds(const Vector2& size) const;

  DrawnLook m_drawn;
};

// (x cos a - y sin a, y cos a + x sin a), in 32-bit floats.
Vector2 RotateVector(const Vector2& v, float angle);

}  // namespace tesk
