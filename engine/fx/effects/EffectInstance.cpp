/*
 * Forwards each call on a played effect to its component instances, which are made in the
 * definition's component order. The effect finishes only when every component reports finished.
 */
#include "engine/fx/effects/EffectInstance.h"

#include "engine/fx/effects/EffectDefinition.h"

namespace tesk {

EffectInstance::EffectInstance(EffectEmitter* emitter, const EffectDefinition* definition,
                               const NamedParams* variables)
    : m_definition(definition) {
  for (const auto& component : definition->GetComponents()) {
    // The variables reach each component only while this constructor runs; the instance does not
    // keep them.
    m_components.push_back(component->CreateInstance(emitter, variables));
  }
}

EffectInstance::~EffectInstance() = default;

bool EffectInstance::Update(EffectEmitter* emitter, double dt) {
  bool finished = true;
  for (auto& component : m_components) {
    // There is no early exit: every component advances on each update, even after one reports it
    // is still running.
    if (!component->Update(emitter, dt)) finished = false;
  }
  return finished;
}

void EffectInstance::Draw() {
  for (auto& component : m_components) component->Draw();
}

void EffectInstance::OnEmitterMove(const Vector2& oldPosition, const Vector2& newPosition) {
  for (auto& component : m_components) component->OnEmitterMove(oldPosition, newPosition);
}

void EffectInstance::OnEmitterRotate(double oldRotation, double newRotation) {
  for (auto& component : m_components) component->OnEmitterRotate(oldRotation, newRotation);
}

void EffectInstance::StopEmitting() {
  for (auto& component : m_components) component->StopEmitting();
}

void EffectInstance::DisableSpawning() {
  // Sets the flag directly. StopEmitting is a separate call, and EffectEmitter::StopEffects makes
  // both.
  for (auto& component : m_components) component->spawning = false;
}

void EffectInstance::SetEmitter(EffectEmitter* emitter) {
  for (auto& component : m_components) component->SetEmitter(emitter);
}

std::size_t EffectInstance::CountParticles() const {
  std::size_t count = 0;
  for (const auto& component : m_components) count += component->GetParticleCount();
  return count;
}

}  // namespace tesk
