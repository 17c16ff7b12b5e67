#pragma once
// ParticleEffectInstance: one played particle effect component. It keeps the
// instance's clock and cycles (a repeating effect starts a new cycle, with
// new random draws, every "RepeatTime"), spawns particles from the spawn
// events, applies the latest acceleration that has begun, fires the signal
// events as named events, advances, draws and removes its particles, and
// answers finished once it spawns no more and its last particle has died.
// Random values come from the game's 15-bit generator in a fixed order, so a
// seeded run repeats exactly.
#include <memory>
#include <vector>

#include "engine/core/UnicodeString.h"
#include "engine/core/math/Rgba.h"
#include "engine/fx/effects/EffectBudget.h"
#include "engine/fx/effects/EffectComponentInstance.h"
#include "engine/fx/effects/Particle.h"
#include "engine/fx/effects/ParticleTimeline.h"

namespace tesk {

class NamedParams;
class ParticleEffectDefinition;
struct ParticleTypeDescriptor;

class ParticleEffectInstance : public EffectComponentInstance {
 public:
  struct SpawnEventState {
    float delay = 0.0f;
    float duration = 0.0f;
    int count = 0;
    float carry = 0.0f;
    const SpawnParticlesEvent* event = nullptr;
  };
  struct TimedDynamics {
    float time;
    const DynamicsEvent* event;
  };
  struct TimedSignal {
    float time;
    const SignalEvent* event;
  };

  // Most particles one spawn event gives in one cycle.
  static constexpr int kMaxSpawnCount = 10000;
  // Most cycles one update runs; time beyond them is dropped.
  static constexpr int kMaxCyclesPerUpdate = 1000;

  ParticleEffectInstance(EffectEmitter* emitter, const ParticleEffectDefinition* definition,
                         const NamedParams* variables);
  ~ParticleEffectInstance() override;

  bool Update(EffectEmitter* emitter, double dt) override;
  void Draw() override;
  void OnEmitterMove(const Vector2& oldPosition, const Vector2& newPosition) override;
  void OnEmitterRotate(double oldRotation, double newRotation) override;
  void StopEmitting() override { repeatTime = 0.0; }
  Particle* FindParticleAt(const Vector2& point) override;
  void RemoveParticle(Particle* particle) override;
  void SetEmitter(EffectEmitter* emitter) override { m_emitter = emitter; }
  std::size_t GetParticleCount() const override { return m_particles.size(); }

  bool IsEmitting() const { return repeatTime > 0.0; }
  bool IsFinished() const;
  void ResetTimeline();
  void ResolveVariables(const NamedParams* variables);
  void AdvanceTimeline(EffectEmitter* emitter, double from, double to);
  void RunSpawnEvent(EffectEmitter* emitter, SpawnEventState& state, double from, double to);
  void SpawnParticle(EffectEmitter* emitter, const SpawnParticlesEvent& event, int number);
  Rgba GetColorAt(float age) const;
  Vector2 GetAccelerationAt() const;

  EffectEmitter* GetEmitter() const { return m_emitter; }
  const ParticleEffectDefinition* GetDefinition() const { return m_definition; }
  const UnicodeString& GetText(int index) const;
  const std::vector<std::unique_ptr<Particle>>& GetParticles() const { return m_particles; }
  const std::vector<SpawnEventState>& GetSpawnStates() const { return m_spawnStates; }

  double initialRotation = 0.0;
  Vector2 initialPosition;
  double repeatTime = 0.0;

 private:
  EffectEmitter* m_emitter;
  const ParticleEffectDefinition* m_definition;
  std::vector<UnicodeString> m_texts;
  std::vector<std::unique_ptr<Particle>> m_particles;
  std::vector<SpawnEventState> m_spawnStates;
  std::vector<TimedDynamics> m_dynamics;
  std::vector<TimedSignal> m_signals;
  std::vector<RgbKey> m_rgbKeys;
  // The tree whose counts this instance's particles take part in: its
  // first emitter's, kept when the effect is handed on.
  std::shared_ptr<EffectTree> m_tree;
  bool m_advancing = false;
};

}  // namespace tesk
