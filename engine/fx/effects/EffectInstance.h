#pragma once
// EffectInstance: one played effect, the running copy of an effect
// definition with one component instance per component. Made by
// EffectEmitter::PlayEffect and owned by its emitter until it finishes, is
// killed, or is adopted by another emitter.
#include <memory>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "engine/fx/effects/EffectComponentInstance.h"

namespace tesk {

class EffectDefinition;
class EffectEmitter;
class NamedParams;

class EffectInstance {
 public:
  EffectInstance(EffectEmitter* emitter, const EffectDefinition* definition, const NamedParams* variables);
  ~EffectInstance();
  EffectInstance(const EffectInstance&) = delete;
  EffectInstance& operator=(const EffectInstance&) = delete;

  // Updates every component; true when all of them have finished.
  bool Update(EffectEmitter* emitter, double dt);
  void Draw();
  void OnEmitterMove(const Vector2& oldPosition, const Vector2& newPosition);
  void OnEmitterRotate(double oldRotation, double newRotation);
  void StopEmitting();
  void DisableSpawning();
  void SetEmitter(EffectEmitter* emitter);

  const EffectDefinition* GetDefinition() const { return m_definition; }
  const std::vector<std::unique_ptr<EffectComponentInstance>>& GetComponents() const { return m_components; }
  std::size_t CountParticles() const;

 private:
  const EffectDefinition* m_definition;
  std::vector<std::unique_ptr<EffectComponentInstance>> m_components;
};

}  // namespace tesk
