/*
 * Runs one played particle effect component. The constructor draws the first cycle's random values
 * through ResetTimeline, then resolves the caller's variables into this instance's own colour keys
 * and into one text per particle type. Update cuts the elapsed time into cycles and hands each
 * slice to AdvanceTimeline, which runs the spawn events, fires the signal events and steps the
 * particles. Each spawned particle holds a lease from the shared effect tree, and it may carry a
 * nested emitter, a text index or an animation sequence. m_particles owns every particle; while
 * m_advancing is set, RemoveParticle only marks a particle for removal.
 */
#include "engine/fx/effects/ParticleEffectInstance.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/data/LocalizedString.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/fx/effects/EffectDefinition.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/effects/ParticleEffectDefinition.h"
#include "engine/render/PlatformRenderer.h"

namespace tesk {

// Without an emitter, the instance gets a tree of its own, so its leases are still taken from a
// tree.
ParticleEffectInstance::ParticleEffectInstance(EffectEmitter* emitter, const ParticleEffectDefinition* definition,
                                               const NamedParams* variables)
    : m_emitter(emitter),
      m_definition(definition),
      m_tree(emitter ? emitter->GetTree() : std::make_shared<EffectTree>()) {
  if (emitter) {
    initialRotation = emitter->GetRotation();
    initialPosition = emitter->GetPosition();
  }
  // The keys are copied so that each instance can resolve its own variables without changing the
  // definition that every instance shares.
  ResetTimeline();
  m_rgbKeys = definition->rgbKeys;
  ResolveVariables(variables);
}

ParticleEffectInstance::~ParticleEffectInstance() = default;

// Draws one cycle's random values in a fixed order: delay, duration and count for each spawn
// event, then each dynamics delay, then each signal delay, and the repeat time last. Changing this
// order changes what a seeded run produces. The spawn states are rebuilt, so each cycle starts
// with a zero carry.
void ParticleEffectInstance::ResetTimeline() {
  m_spawnStates.clear();
  for (const SpawnParticlesEvent& event : m_definition->spawnEvents) {
    SpawnEventState state;
    state.delay = DrawFromInterval(event.delay);
    state.duration = DrawFromInterval(event.duration);
    // The count rounds to nearest: a draw of 3.5 gives floor(4.0) = 4, and a draw of 3.49 gives 3.
    const float count = std::floor(DrawFromInterval(event.count) + 0.5f);
    // A count beyond what memory allows is cut to the most one event gives.
    state.count = std::isnan(count) ? 0 : static_cast<int>(std::clamp(count, 0.0f, float(kMaxSpawnCount)));
    state.event = &event;
    m_spawnStates.push_back(state);
  }
  m_dynamics.clear();
  for (const DynamicsEvent& event : m_definition->dynamicsEvents) {
    m_dynamics.push_back({DrawFromInterval(event.delay), &event});
  }
  m_signals.clear();
  for (const SignalEvent& event : m_definition->signalEvents) {
    m_signals.push_back({DrawFromInterval(event.delay), &event});
  }
  repeatTime = DrawFromInterval(m_definition->repeatTime);
  // A cycle shorter than the shortest allowed one is lengthened to it, so
  // that a long update cannot run an endless number of cycles.
  if (repeatTime > 0.0 && repeatTime < ParticleEffectDefinition::kMinRepeatTime) {
    repeatTime = ParticleEffectDefinition::kMinRepeatTime;
  }
  // A negative or NaN draw turns repetition off, so the instance runs a single cycle.
  if (!(repeatTime > 0.0)) repeatTime = 0.0;
}

// Builds one text per particle type, left empty for types that are not text, so a type's index in
// the definition is also its index into m_texts. A text type takes the caller's value when the
// params hold its variable name, and otherwise keeps its declared text.
void ParticleEffectInstance::ResolveVariables(const NamedParams* variables) {
  m_texts.clear();
  for (const ParticleTypeDescriptor& type : m_definition->particleTypes) {
    UnicodeString text;
    if (type.kind == kParticleTypeTextString && type.text) {
      text = type.text->text;
      LocalizedString given;
      if (variables && !type.text->variableName.empty() &&
          variables->Get(type.text->variableName, &given) == NamedParams::kFound) {
        text = given;
      }
    }
    m_texts.push_back(std::move(text));
  }
  if (!variables) return;
  // Only keys that name a variable are handed to the params; without params, every key keeps the
  // definition's colour.
  for (RgbKey& key : m_rgbKeys) {
    if (!key.variable.empty()) variables->Get(key.variable, &key.colour);
  }
}

const UnicodeString& ParticleEffectInstance::GetText(int index) const {
  static const UnicodeString kNone;
  // An index below zero or past the list reads a shared empty string.
  return index >= 0 && static_cast<std::size_t>(index) < m_texts.size() ? m_texts[index] : kNone;
}

// Splits dt at each cycle end. Example: with repeatTime 1, time 0.9 and dt 0.3, it advances from
// 0.9 to 1, draws a new cycle, then advances from 0 to 0.2 of that cycle, provided the new repeat
// time is above 0.2. A zero or negative dt advances nothing and only reports whether the instance
// has finished.
bool ParticleEffectInstance::Update(EffectEmitter* emitter, double dt) {
  if (dt > 0.0) {
    double from = time;
    double left = dt;
    for (int cycles = 0; left > 0.0; ++cycles) {
      time = from + left;
      if (IsEmitting() && repeatTime <= time) {
        const double cycleEnd = repeatTime;
        time = cycleEnd;
        AdvanceTimeline(emitter, from, cycleEnd);
        ResetTimeline();
        left -= cycleEnd - from;
        from = 0.0;
        // After kMaxCyclesPerUpdate cycles, the rest of dt is dropped and the clock restarts at 0
        // of the freshly drawn cycle.
        if (cycles + 1 >= kMaxCyclesPerUpdate) {
          time = 0.0;
          break;
        }
        continue;
      }
      AdvanceTimeline(emitter, from, time);
      break;
    }
  }
  return m_particles.empty() && IsFinished();
}

// Not spawning means finished at once. A repeating instance is never finished until StopEmitting
// zeroes repeatTime. Otherwise it is finished once the clock has passed the end of every spawn
// window, which is at once when there are no spawn events.
bool ParticleEffectInstance::IsFinished() const {
  if (!spawning) return true;
  if (repeatTime > 0.0) return false;
  for (const SpawnEventState& state : m_spawnStates) {
    if (time <= static_cast<double>(state.delay) + static_cast<double>(state.duration)) return false;
  }
  return true;
}

void ParticleEffectInstance::AdvanceTimeline(EffectEmitter* emitter, double from, double to) {
  if (spawning) {
    for (SpawnEventState& state : m_spawnStates) RunSpawnEvent(emitter, state, from, to);
  }
  // The half-open range [from, to) fires a signal whose time falls on a slice boundary exactly
  // once, in the slice it starts. Handlers get a copy of the params, so nothing they do reaches
  // the definition's params.
  for (const TimedSignal& signal : m_signals) {
    if (from <= signal.time && signal.time < to) {
      NamedParams params = signal.event->params;
      EventSystem::Get().FireEvent(signal.event->eventName, &params);
    }
  }
  // One acceleration is used for the whole step. It is read at the member time, which Update has
  // already set to the step's end.
  const Vector2 acceleration = GetAccelerationAt();
  const double step = to - from;
  // While this flag is set, RemoveParticle only zeroes a lifespan, which keeps this loop's
  // iterators valid; the sweep below then drops those particles together with the dead ones.
  m_advancing = true;
  for (auto& particle : m_particles) {
    if (particle) particle->Update(step, acceleration);
  }
  m_advancing = false;
  m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                   [](const std::unique_ptr<Particle>& p) { return !p || p->IsDead(); }),
                    m_particles.end());
}

// Spawns the share of state.count that falls within [from, to]. When the whole window [delay,
// delay + duration] lies inside the step, all of them come at once. A zero duration always takes
// that branch, so the rate below never divides by zero.
void ParticleEffectInstance::RunSpawnEvent(EffectEmitter* emitter, SpawnEventState& state, double from, double to) {
  const int n = state.count;
  if (n < 1) return;
  const float delay = state.delay;
  const float end = state.delay + state.duration;
  if (static_cast<float>(to) < delay || static_cast<float>(from) > end) return;
  if (delay >= static_cast<float>(from) && static_cast<float>(to) >= end) {
    SpawnParticle(emitter, *state.event, n);
    return;
  }
  // Otherwise particles come at count / duration per second, and the fraction left over carries
  // into the next step. Example: 20 particles over 2 s with 0.016 s steps gives 0.16 per step, so
  // the seventh step reaches 1.12, spawns 1 particle and keeps 0.12.
  const float due = static_cast<float>(to - from) / (state.duration / static_cast<float>(n)) + state.carry;
  const float whole = std::floor(due);
  state.carry = due - whole;
  if (!(whole > 0.0f)) return;
  SpawnParticle(emitter, *state.event, static_cast<int>(std::min(whole, float(kMaxSpawnCount))));
}

void ParticleEffectInstance::SpawnParticle(EffectEmitter* emitter, const SpawnParticlesEvent& event, int number) {
  const ParticleEffectDefinition& def = *m_definition;
  const double emitterRotation = emitter ? emitter->GetRotation() : initialRotation;
  const Vector2 emitterPosition = emitter ? emitter->GetPosition() : initialPosition;
  // r is the rotation that spawn directions are measured from: the initial rotation when the
  // component spawns from the initial emission point, otherwise the emitter's current rotation.
  const double r = def.spawnFromInitialEmissionPoint ? initialRotation : emitterRotation;
  const char* effectName = def.GetOwner() ? def.GetOwner()->GetName().c_str() : def.GetName().c_str();
  for (int i = 0; i < number; ++i) {
    // Each particle needs a lease from the tree; once a lease is refused, the rest of this call's
    // particles are not spawned.
    EffectLease lease = EffectLease::Take(m_tree, EffectLease::kParticle, effectName);
    if (!lease) break;
    // The per-particle random draws go in this order: direction, speed, lifespan, orientation,
    // rotational speed, offset Y, then offset X, all before the type is picked. This order is part
    // of what a seeded run repeats.
    const float direction = DrawFromInterval(event.direction) + static_cast<float>(r);
    const float speed = DrawFromInterval(event.speed);
    auto particle = std::make_unique<Particle>();
    Particle& p = *particle;
    p.owner = this;
    p.lease = std::move(lease);
    p.lifespan = DrawFromInterval(def.particleLifespan);
    if (def.spawnFromInitialEmissionPoint) {
      p.rotation = DrawFromInterval(event.orientation) + static_cast<float>(r);
      p.position = initialPosition;
    } else {
      p.rotation = static_cast<float>(emitterRotation + r) + DrawFromInterval(event.orientation);
      p.position = emitterPosition;
    }
    p.rotationalSpeed = DrawFromInterval(event.rotationalSpeed);
    // The curves are read at age 0, so a new particle starts with each curve's first key, or with
    // the curve's default when it has no keys.
    p.moveWithEmitter = def.GetMoveWithEmitterAt(0.0f);
    p.scale = def.GetScaleAt(0.0f);
    p.colour = GetColorAt(0.0f);
    const float offsetY = DrawFromInterval(event.offsetY);
    const float offsetX = DrawFromInterval(event.offsetX);
    p.position += Vector2(offsetX, offsetY);
    // Angles are in radians, and direction 0 moves along +x.
    p.velocity = Vector2(std::cos(direction), std::sin(direction)) * speed;

    // When no type has a chance, the particle is still added, with no image, text or sub-effect.
    if (const ParticleTypeDescriptor* type = def.PickParticleType()) {
      switch (type->kind) {
        case kParticleTypeSubEffect: {
          // The nested emitter sits one level below the spawning one. Beyond kMaxNestingDepth, or
          // when the tree refuses the emitter lease, the particle gets no sub-effect but is still
          // kept.
          const int depth = (emitter ? emitter->GetNestingDepth() : 0) + 1;
          EffectLease emitterLease;
          if (depth <= EffectEmitter::kMaxNestingDepth) {
            emitterLease = EffectLease::Take(m_tree, EffectLease::kEmitter, effectName);
          }
          if (emitterLease) {
            p.subEffect = std::make_unique<EffectEmitter>(p.position, p.rotation);
            p.subEffect->JoinTree(m_tree, std::move(emitterLease));
            p.subEffect->SetNestingDepth(depth);
            p.subEffect->PlayEffect(type->name, nullptr);
          }
          break;
        }
        case kParticleTypeTextString:
          // The pointer difference gives the type's index, which ResolveVariables made the index
          // of its text.
          p.textIndex = static_cast<int>(type - def.particleTypes.data());
          break;
        default:
          // Image sequences, and any other kind, are looked up by name; without an anim system the
          // particle has no sequence.
          if (AnimSystem* anims = GetAnimSystem()) p.sequence = anims->FindSequence(type->name);
          break;
      }
    }
    m_particles.push_back(std::move(particle));
  }
}

Rgba ParticleEffectInstance::GetColorAt(float age) const {
  return ApplyAlphaCurve(EvaluateRgbCurve(m_rgbKeys, age), m_definition->alphaKeys, age);
}

// Scans the dynamics events in file order and keeps the last absolute acceleration whose time has
// come. The scan stops at the first event still to come, so an event listed after it is skipped
// even if its drawn time is earlier. Example: with delays drawn as 0.5 and 1.5 and time 1.0, the
// first event's acceleration applies; before 0.5 the result is a default-constructed Vector2.
Vector2 ParticleEffectInstance::GetAccelerationAt() const {
  Vector2 acceleration;
  for (const TimedDynamics& entry : m_dynamics) {
    if (entry.event->kind != DynamicsEvent::kAbsoluteAcceleration) continue;
    if (static_cast<double>(entry.time) > time) break;
    acceleration = entry.event->acceleration;
  }
  return acceleration;
}

void ParticleEffectInstance::Draw() {
  PlatformRenderer* renderer = GetRenderer();
  if (!renderer) return;
  BlendFactor source, destination;
  // One blend state serves every particle of this component and is set before any of them is
  // drawn.
  GetParticleBlendFactors(m_definition->blendMode, source, destination);
  renderer->SetBlendFactors(source, destination);
  for (auto& particle : m_particles) particle->Draw(*renderer);
}

void ParticleEffectInstance::OnEmitterMove(const Vector2& oldPosition, const Vector2& newPosition) {
  for (auto& particle : m_particles) particle->OnEmitterMove(oldPosition, newPosition);
}

void ParticleEffectInstance::OnEmitterRotate(double oldRotation, double newRotation) {
  for (auto& particle : m_particles) particle->OnEmitterRotate(oldRotation, newRotation);
}

Particle* ParticleEffectInstance::FindParticleAt(const Vector2& point) {
  // The search runs from the back, the reverse of draw order, so the particle drawn last is found
  // first.
  for (auto it = m_particles.rbegin(); it != m_particles.rend(); ++it) {
    if (*it && (*it)->HitTest(point)) return it->get();
  }
  return nullptr;
}

void ParticleEffectInstance::RemoveParticle(Particle* particle) {
  auto it = std::find_if(m_particles.begin(), m_particles.end(),
                         [&](const std::unique_ptr<Particle>& p) { return p.get() == particle; });
  if (it == m_particles.end()) return;
  if (m_advancing) {
    // Asked while the particles are being advanced (by an event handler):
    // it ends with this step.
    (*it)->lifespan = 0.0;
    return;
  }
  // Outside an advance, the particle and its lease are destroyed at once.
  m_particles.erase(it);
}

}  // namespace tesk
