/*
 * Runs the effects played on one emitter. PlayEffect looks up a definition through the effect
 * system and makes an EffectInstance; Update moves and turns the emitter and advances each effect;
 * Draw draws them. While Update walks m_effects, m_updating diverts changes so the walk never sees
 * the list reshaped. New and adopted effects wait in m_pending, and killed ones move to m_killed,
 * leaving null places; FinishWalk settles all three. Each emitter starts its own EffectTree and
 * stays registered with the effect system for its lifetime.
 */
#include "engine/fx/effects/EffectEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/console/GameVar.h"
#include "engine/fx/effects/EffectDefinition.h"
#include "engine/fx/effects/EffectInstance.h"
#include "engine/fx/effects/EffectSystem.h"
#include "engine/render/PlatformRenderer.h"

namespace tesk {

// Each emitter begins as the top of its own tree; JoinTree later swaps in a parent tree for a
// sub-effect emitter.
EffectEmitter::EffectEmitter(const Vector2& position, double rotation)
    : m_position(position), m_rotation(rotation), m_tree(std::make_shared<EffectTree>()) {
  if (EffectSystem* system = GetEffectSystem()) system->RegisterEmitter(this);
}

EffectEmitter::~EffectEmitter() {
  if (EffectSystem* system = GetEffectSystem()) system->UnregisterEmitter(this);
}

void EffectEmitter::PlayEffect(const std::string& name, const NamedParams* variables) {
  if (name.empty()) return;
  EffectSystem* system = GetEffectSystem();
  const EffectDefinition* definition = system ? system->FindEffectDefinition(name) : nullptr;
  if (!definition) {
    LogSystem::Get().LogColored(Rgba(255, 0, 0, 255), "Unknown effect definition '%s'\n", name.c_str());
    return;
  }
  // m_pending is counted too, so effects played during an update cannot push past kMaxEffects:
  // with 64 held, the 65th is refused.
  if (GetEffectCount() >= kMaxEffects) {
    // The flag is only ever set, so an emitter logs its first refusal and no later ones.
    if (!m_refusalReported) {
      m_refusalReported = true;
      LogSystem::Get().LogColored(Rgba(255, 0, 0, 255),
                                  "Effect '%s' not played: the emitter plays %zu effects already.\n", name.c_str(),
                                  kMaxEffects);
    }
    return;
  }
  LogSystem::Get().LogLevel(kLogLevelTrace, "Playing effect \"%s\"\n", name.c_str());
  auto instance = std::make_unique<EffectInstance>(this, definition, variables);
  TESK_ASSERT(instance, "EffectEmitter", "%s", "");
  (m_updating ? m_pending : m_effects).push_back(std::move(instance));
}

// Move-assigning into m_lease gives back the lease held before, so the emitter is counted once,
// against the new tree.
void EffectEmitter::JoinTree(std::shared_ptr<EffectTree> tree, EffectLease lease) {
  m_tree = std::move(tree);
  m_lease = std::move(lease);
}

void EffectEmitter::Update(double dt) {
  // The negated tests also turn away NaN rates and steps. A nested call from a signal handler
  // returns without doing anything.
  if (m_paused || !(m_rateMultiplier > 0.0) || !(dt > 0.0) || m_updating) return;
  // Everything runs on scaled time: dt 0.02 at rate 0.5 advances effects, movement and turning by
  // 0.01 seconds.
  const double sdt = dt * m_rateMultiplier;
  // Moving through MoveBy notifies the effects, so particles that follow the emitter shift with
  // it.
  MoveBy(m_velocity * static_cast<float>(sdt));
  const double oldRotation = m_rotation;
  m_rotation = oldRotation + m_angularSpeed * sdt;
  NotifyRotated(oldRotation, m_rotation);

  m_updating = true;
  // The walk goes by index and reads the size on each pass. Places emptied by KillEffect or
  // AdoptEffects during the walk are skipped.
  for (std::size_t i = 0; i < m_effects.size(); ++i) {
    EffectInstance* effect = m_effects[i].get();
    if (!effect) continue;
    const bool finished = effect->Update(this, sdt);
    // A handler may have killed or handed the effect on meanwhile.
    if (finished && m_effects[i].get() == effect) m_effects[i].reset();
  }
  FinishWalk();
}

void EffectEmitter::FinishWalk() {
  // Cleared first, so calls made from here on act on the lists directly.
  m_updating = false;
  m_effects.erase(std::remove(m_effects.begin(), m_effects.end(), nullptr), m_effects.end());
  for (auto& effect : m_pending) m_effects.push_back(std::move(effect));
  m_pending.clear();
  // Killed effects are destroyed only now, after the walk, because a handler may kill the very
  // effect whose Update is still running.
  m_killed.clear();
}

void EffectEmitter::Draw() {
  for (auto& effect : m_effects) {
    if (effect) effect->Draw();
  }
  // Only m_effects is drawn; m_pending is empty outside an update.
  if (PlatformRenderer* renderer = GetRenderer()) {
    renderer->SetBlendFactors(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
  }
  if (DebugEffects) DrawDebug();
}

void EffectEmitter::DrawDebug() {
  PlatformRenderer* renderer = GetRenderer();
  if (!renderer) return;
  renderer->DrawCircle2d(m_position, 3.0f, Rgba(0, 128, 0, 255), 32);
  renderer->DrawCircle2d(m_position, 10.0f, Rgba(255, 0, 255, 255), 32);
  // Rotation 0 draws the pointer toward negative y, ending at (0, -15) from the position.
  const double angle = m_rotation - 3.14159265358979323846 / 2.0;
  const Vector2 end = m_position + Vector2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))) * 15.0f;
  renderer->DrawVector2d(m_position, end, Rgba(0, 0, 0, 255), Rgba(255, 255, 255, 255), 3.0f);
}

void EffectEmitter::SetPosition(const Vector2& position) {
  const Vector2 old = m_position;
  m_position = position;
  NotifyMoved(old, position);
}

void EffectEmitter::MoveBy(const Vector2& offset) { SetPosition(m_position + offset); }

void EffectEmitter::SetRotation(double rotation) {
  const double old = m_rotation;
  m_rotation = rotation;
  NotifyRotated(old, rotation);
}

void EffectEmitter::RotateBy(double angle) { SetRotation(m_rotation + angle); }

// Only m_effects hears of moves; pending effects have not run yet.
void EffectEmitter::NotifyMoved(const Vector2& oldPosition, const Vector2& newPosition) {
  for (auto& effect : m_effects) {
    if (effect) effect->OnEmitterMove(oldPosition, newPosition);
  }
}

void EffectEmitter::NotifyRotated(double oldRotation, double newRotation) {
  for (auto& effect : m_effects) {
    if (effect) effect->OnEmitterRotate(oldRotation, newRotation);
  }
}

void EffectEmitter::StopEffects() {
  for (auto* list : {&m_effects, &m_pending}) {
    for (auto& effect : *list) {
      if (!effect) continue;
      // Turning spawning off also stops new particles in the current cycle, which StopEmitting
      // alone does not.
      effect->DisableSpawning();
      effect->StopEmitting();
    }
  }
}

void EffectEmitter::StopEmitting() {
  for (auto* list : {&m_effects, &m_pending}) {
    for (auto& effect : *list) {
      if (effect) effect->StopEmitting();
    }
  }
}

void EffectEmitter::KillEffect(const std::string& name) {
  auto matches = [&](const std::unique_ptr<EffectInstance>& effect) {
    return effect && CompareNoCase(effect->GetDefinition()->GetName(), name) == 0;
  };
  // Pending effects are not being walked, so they are erased at once. Every effect with that name,
  // compared without case, is killed.
  std::erase_if(m_pending, matches);
  if (m_updating) {
    // The walk keeps its places; the effects die when it ends.
    for (auto& effect : m_effects) {
      if (matches(effect)) m_killed.push_back(std::move(effect));
    }
    return;
  }
  std::erase_if(m_effects, matches);
}

void EffectEmitter::KillAllEffects() {
  m_pending.clear();
  if (m_updating) {
    for (auto& effect : m_effects) {
      if (effect) m_killed.push_back(std::move(effect));
    }
    return;
  }
  m_effects.clear();
}

void EffectEmitter::AdoptEffects(EffectEmitter& other) {
  // An emitter adopting its own effects would empty and refill itself, so it returns instead.
  if (&other == this) return;
  std::vector<std::unique_ptr<EffectInstance>> taken;
  for (auto* list : {&other.m_effects, &other.m_pending}) {
    for (auto& effect : *list) {
      if (effect) taken.push_back(std::move(effect));
    }
  }
  // A list being walked keeps its (now empty) places until the walk ends.
  if (!other.m_updating) other.m_effects.clear();
  other.m_pending.clear();
  for (auto& effect : taken) {
    // The components now report to this emitter and follow its moves.
    effect->SetEmitter(this);
    (m_updating ? m_pending : m_effects).push_back(std::move(effect));
  }
}

std::size_t EffectEmitter::GetEffectCount() const {
  std::size_t count = m_pending.size();
  // Null places left by a walk are not counted; pending entries always are.
  for (const auto& effect : m_effects) count += effect ? 1 : 0;
  return count;
}

std::size_t EffectEmitter::CountComponents() const {
  std::size_t count = 0;
  for (auto* list : {&m_effects, &m_pending}) {
    for (const auto& effect : *list) count += effect ? effect->GetComponents().size() : 0;
  }
  return count;
}

std::size_t EffectEmitter::CountParticles() const {
  std::size_t count = 0;
  for (auto* list : {&m_effects, &m_pending}) {
    for (const auto& effect : *list) count += effect ? effect->CountParticles() : 0;
  }
  return count;
}

}  // namespace tesk
