#pragma once
// EffectEmitter: the point (with a rotation) on which a game object plays
// effects. It owns the effects played on it, advances and draws them when
// its owner says so, and deletes them when they are over.
//
//   EffectEmitter emitter(Vector2(100, 200), 0.0);
//   NamedParams variables;
//   variables.Set("Tint", Rgba(255, 0, 0, 255));
//   emitter.PlayEffect("ball_burst", &variables);
//   ...every frame:  emitter.SetPosition(where); emitter.Update(dt); emitter.Draw();
//
// Particles that follow their emitter move and turn with it. A handler of an
// effect's signal event may play, kill or adopt effects on the emitter being
// updated: such changes take effect when that update has walked its effects
// (a killed effect is not updated again; a new one is first updated by the
// next update). Emitters register with the effect system while they exist;
// all other use belongs to one thread at a time.
//
// An emitter holds at most kMaxEffects effects; its tree (the emitters its
// effects' particles play sub-effects on) counts live particles and
// sub-effect emitters against the limits of EffectBudget.h, so that no
// effect file, nor an effect started again by its own signal event, can
// multiply without bound.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "engine/fx/effects/EffectBudget.h"

namespace tesk {

class EffectInstance;
class NamedParams;

class EffectEmitter {
 public:
  // Deepest nesting of sub-effects (particles that play effects).
  static constexpr int kMaxNestingDepth = 8;
  // Most effects one emitter plays at once; more are refused (logged once).
  static constexpr std::size_t kMaxEffects = 64;

  explicit EffectEmitter(const Vector2& position = Vector2(), double rotation = 0.0);
  ~EffectEmitter();
  EffectEmitter(const EffectEmitter&) = delete;
  EffectEmitter& operator=(const EffectEmitter&) = delete;

  // Plays the effect of that name (case ignored); variables (may be null)
  // are read during the call only. An unknown name is logged; an emitter
  // that plays kMaxEffects already refuses it.
  void PlayEffect(const std::string& name, const NamedParams* variables = nullptr);
  void Update(double dt);
  // Draws the effects, then restores the usual alpha blending.
  void Draw();

  void SetPosition(const Vector2& position);
  void MoveBy(const Vector2& offset);
  void SetRotation(double rotation);
  void RotateBy(double angle);
  void SetRateMultiplier(double rate) { m_rateMultiplier = rate; }
  void SetVelocity(const Vector2& velocity) { m_velocity = velocity; }
  void SetAngularSpeed(double speed) { m_angularSpeed = speed; }
  void SetPaused(bool paused) { m_paused = paused; }

  // No more spawning or repeating; the live particles run out.
  void StopEffects();
  // No more repeating; the current cycles still spawn what they owe.
  void StopEmitting();
  void KillEffect(const std::string& name);
  void KillAllEffects();
  // Takes over the other emitter's effects (after this one's), which from
  // then on follow this emitter.
  void AdoptEffects(EffectEmitter& other);

  std::size_t GetEffectCount() const;
  std::size_t CountComponents() const;
  std::size_t CountParticles() const;
  // The effects in play order (holes of effects removed during an update
  // are null until it ends).
  const std::vector<std::unique_ptr<EffectInstance>>& GetEffects() const { return m_effects; }

  const Vector2& GetPosition() const { return m_position; }
  double GetRotation() const { return m_rotation; }
  const Vector2& GetVelocity() const { return m_velocity; }
  double GetAngularSpeed() const { return m_angularSpeed; }
  double GetRateMultiplier() const { return m_rateMultiplier; }
  bool IsPaused() const { return m_paused; }
  int GetNestingDepth() const { return m_nestingDepth; }
  void SetNestingDepth(int depth) { m_nestingDepth = depth; }
  // The counts of the tree this emitter belongs to.
  const std::shared_ptr<EffectTree>& GetTree() const { return m_tree; }
  // Makes this emitter a sub-effect emitter of that tree, counted by the
  // lease it holds from then on.
  void JoinTree(std::shared_ptr<EffectTree> tree, EffectLease lease);

 private:
  void NotifyMoved(const Vector2& oldPosition, const Vector2& newPosition);
  void NotifyRotated(double oldRotation, double newRotation);
  void DrawDebug();
  void FinishWalk();

  std::vector<std::unique_ptr<EffectInstance>> m_effects;
  Vector2 m_position;
  Vector2 m_velocity;
  double m_rotation = 0.0;
  double m_angularSpeed = 0.0;
  double m_rateMultiplier = 1.0;
  bool m_paused = false;
  int m_nestingDepth = 0;
  std::shared_ptr<EffectTree> m_tree;
  EffectLease m_lease;
  bool m_refusalReported = false;
  // While Update walks m_effects: effects played or adopted meanwhile wait
  // in m_pending, killed ones in m_killed until the walk ends.
  bool m_updating = false;
  std::vector<std::unique_ptr<EffectInstance>> m_pending;
  std::vector<std::unique_ptr<EffectInstance>> m_killed;
};

}  // namespace tesk
