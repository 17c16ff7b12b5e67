#pragma once
// EffectComponentInstance: the running copy of one component of a played
// effect, with the instance's clock (seconds since the current cycle began)
// and its spawning flag. EffectInstance holds one per component; the only
// kind is ParticleEffectInstance.
#include <cstddef>

#include "engine/core/math/Vector2.h"

namespace tesk {

class EffectEmitter;
class Particle;

class EffectComponentInstance {
 public:
  virtual ~EffectComponentInstance() = default;

  // Advances by dt seconds; true when the component has finished.
  virtual bool Update(EffectEmitter* emitter, double dt) { return true; }
  virtual void Draw() {}
  virtual void OnEmitterMove(const Vector2& oldPosition, const Vector2& newPosition) {}
  virtual void OnEmitterRotate(double oldRotation, double newRotation) {}
  // Ends repeating; the current cycle still spawns what it owes.
  virtual void StopEmitting() {}
  // The newest particle covering the point, or null.
  virtual Particle* FindParticleAt(const Vector2& point) { return nullptr; }
  virtual void RemoveParticle(Particle* particle) {}
  // The emitter that runs this component now (after an adoption).
  virtual void SetEmitter(EffectEmitter* emitter) {}
  virtual std::size_t GetParticleCount() const { return 0; }

  double time = 0.0;
  bool spawning = true;
};

}  // namespace tesk
